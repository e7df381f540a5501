// A shot class for the tests of what spawns shots: every launch of its key is noted in a list of
// the test's, and the shot is finished at its first update.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Vehicles/Shot.h"

// One launch of a recorded key.
struct SPLaunch {
    std::string key;
    SPVector3 position;
    SPVector3 direction;
    float value = 0;
    CPGameObject* owner = nullptr;
};

// A shot that notes its launch and is finished at its first update.
class RecordingShot : public CPShot {
public:
    RecordingShot(std::string key, std::vector<SPLaunch>* launches) : CPShot(std::move(key)), m_launches(launches) {}
    CPPtr<CPShot> Clone() const override { return MakeManaged<RecordingShot>(GetName(), m_launches); }
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t) override
    {
        m_launches->push_back({GetName(), position, direction, value, owner.Get()});
    }
    bool Update() override { return false; }

private:
    std::vector<SPLaunch>* m_launches;
};
