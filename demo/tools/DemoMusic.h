// The demo's music, synthesised at build time as 16-bit mono WAVE files in Data\Music and looped
// by the game: the menu's "menu.wav", a soft arpeggio of four seconds, and the level's
// "level.wav", eight seconds of drums, bass and chords at 120 beats a minute.
#pragma once

#include "Platform/Result.h"

// Writes both tracks; HR_FAIL when one cannot be written.
HResult WriteDemoMusic();
