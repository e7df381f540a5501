// The type words of weapons.dat and the shot classes they build.
#pragma once

#include <string>

#include "Vehicles/Shot.h"

// Builds a new, not yet set up object of a class, named by its key.
using ShotMaker = CPPtr<CPShot> (*)(const std::string& key);

struct SPShotClass {
    const char* typeWord;
    ShotMaker make;
};

// The class of the type word (compared exactly); null for a word weapons.dat does not use.
const SPShotClass* FindShotClass(const std::string& typeWord);
