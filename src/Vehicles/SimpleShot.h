// CPSimpleShot: a mesh shown from its launch until the level stops ("simple" lines). It turns to
// its launch direction and plays its sound, but it does not move, test or hit anything, and
// since it never finishes, every launch of its key is a new clone.
#pragma once

#include <string>
#include <vector>

#include "Vehicles/Shot.h"

class CPSimpleShot : public CPShot {
public:

    explicit CPSimpleShot(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPSimpleShot)); }

    CPPtr<CPShot> Clone() const override;
    bool Update() override { return true; }
    // Items: the mesh description (".rdf" name); four unused items; the sound.
    bool Setup(const std::vector<std::string>& items) override;
};
