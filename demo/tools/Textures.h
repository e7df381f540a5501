// The demo models' small textures, written as 32-bit TGA files: solid colours, a few with a
// darker border or a checker, the leaves with holes.
#pragma once

#include "Platform/Result.h"

// Writes every texture into Data\Textures; HR_FAIL when one cannot be written.
HResult WriteDemoTextures();
