/*
 * Holds the shared AI host pointer, null until one is installed.
 */
#include "Level/AiHost.h"

CPAiHost* CPAiHost::Instance = nullptr;
