// The demo's bitmap font "menu": DejaVu Sans Bold (Debian's fonts-dejavu-core) rendered with
// FreeType into a sheet of 16 x 10 character cells, the printable ASCII characters and the
// Cyrillic letters of code page 1251. Writes the sheet Data\Textures\menu.tga (white, the
// coverage in the alpha) and the metrics Data\Fonts\menu.fnt; Data\Fonts\fonts.dat lists it.
#pragma once

#include "Platform/Result.h"

// HR_FAIL when the font file cannot be read or a file cannot be written.
HResult WriteDemoFont();
