// The benchmarks' stand-in for a shot whose class is not what they measure: it counts its
// launches and is finished at its first update.
#pragma once

#include "Vehicles/Shot.h"

class CountedShot : public CPShot {
public:
    using CPShot::CPShot;
    CPPtr<CPShot> Clone() const override { return MakeManaged<CountedShot>(GetName()); }
    bool Update() override { return false; }
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override
    {
        CPShot::Launch(position, direction, value, owner, extra);
        ++launches;
    }
    static inline long launches = 0;
};
