// The demo models' small textures, written as 32-bit TGA files: solid colours, a few with a
// darker border or a checker, the leaves with holes, the soft-edged scorch an explosion leaves
// on the ground, a shot's glow and the red light of the mine's lamp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Result.h"

// Writes every texture into Data\Textures; HR_FAIL when one cannot be written.
HResult WriteDemoTextures();

// Writes a 32-bit TGA of A8R8G8B8 pixels, top row first, at a game path; HR_FAIL when it cannot.
HResult WriteTgaImage(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
