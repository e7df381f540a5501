// The demo's sounds, synthesised at build time as 16-bit mono WAVE files: the menu's click (a
// short decaying 1.2 kHz blip) in Data\Sounds and the menu music (an eight-note arpeggio of soft
// tones, four seconds, looped by the game) in Data\Music.
#pragma once

#include "Platform/Result.h"

// Writes Data\Sounds\click.wav and Data\Music\menu.wav; HR_FAIL when one cannot be written.
HResult WriteDemoSounds();
