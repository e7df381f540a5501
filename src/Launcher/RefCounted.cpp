/*
 * Gives back one reference, returning the count from a local because m_count dies with the object.
 */
#include "Launcher/RefCounted.h"

int CPRefCounted::Release()
{
    const int left = --m_count;
    if (left == 0)
        delete this;
    return left;
}
