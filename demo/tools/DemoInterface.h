// What the demo's interface screens are cut from and pointed at: the sheet
// Data\Textures\interface.tga (a panel, a title bar, the normal, over and pressed looks of a
// button and a shop slot) and the arrow of the mouse cursor, Data\Meshes\cursor.msh, a flat mesh
// in screen pixels with its tip at the origin. Where each piece lies in the sheet is what the
// .int files of demo/Data/Interface give.
#pragma once

#include "Platform/Result.h"

// HR_FAIL when a file cannot be written.
HResult WriteDemoInterface();
