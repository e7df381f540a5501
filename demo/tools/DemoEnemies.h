// The demo's second enemy kind "scout", written into Data\Meshes\scout.p3d: a low, fast sled
// with a fin, one rigid box for the physics. Its description, and the walker's enemy data (ai.dat,
// the description files of Data\Ai and enemies.dat), are text sources in demo/Data.
#pragma once

#include "Platform/Result.h"

// HR_FAIL when the file cannot be written.
HResult WriteDemoEnemies();
