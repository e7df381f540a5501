// The demo's player car and what it needs beside its description (demo/Data/Meshes/jeep.rdf):
// the jeep model (a p3d mesh: a box body on the wheels "fr", "lf", "rr" and "lr", a fixed turret
// base, the hidden weapon nodes "mgun", "hmgun" with its spinning barrel "stvol" and "shotgun"
// whose muzzle flares the description adds, and the hidden bumpers "bumper1" and
// "bumper_thorn"), the tracer, laser-sight and cartridge-case textures, and the engine, weapon
// and shot sounds, synthesised as 16-bit mono WAVE files.
#pragma once

#include "Platform/Result.h"

// HR_FAIL when a file cannot be written.
HResult WriteDemoCar();
