// The type words of weapons.dat and the shot classes they build. A word whose class is not built
// yet is known but makes nothing, so its lines are kept and a request for its keys is refused
// with a log line rather than passing unseen.
#pragma once

#include <string>

#include "Vehicles/Shot.h"

// Builds a new, not yet set up object of a class, named by its key.
using ShotMaker = CPPtr<CPShot> (*)(const std::string& key);

struct SPShotClass {
    const char* typeWord;
    ShotMaker make;  // null until the class exists
};

// The class of the type word (compared exactly); null for a word weapons.dat does not use.
const SPShotClass* FindShotClass(const std::string& typeWord);
