/*
 * Builds the shared parts in the kOdeAnimated category, then turns their body kinematic.
 */
#include "Platform/Physics/Ode/OdeAnimatedBody.h"

namespace Platform {

OdeAnimatedBody::OdeAnimatedBody(dWorldID world, dSpaceID space, OdeBudget& budget)
    : m_parts(world, space, budget, kOdeAnimated, this)
{
    dBodySetKinematic(m_parts.Body());
}

}  // namespace Platform
