// The bed of one enemy's steps on the demo level: spawned enemies standing on its ground, the
// player vehicle placed by hand, the bleeding and gib keys recorded, and what the level scripts
// hear.
#pragma once

#include <string>
#include <vector>

#include "AiFixture.h"
#include "Core/Obb.h"
#include "Scene/RayQuery.h"
#include "Support/RecordingShot.h"

class EnemyFixture : public AiFixture {
protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        level = &DemoLevel();
        // The demo's ground tiles take no rays: a slab named as they are stands in for them.
        level->AddEnemyObject(Slab("land", {0, 0, -0.5f}, {60, 60, 0.5f}));
        for (const char* key : {"blood1", "oil1", "gib1", "gib2"})
            weapons->AddPrototype(key, MakeManaged<RecordingShot>(key, &launches));
    }

    // An object with one collision box of the half extents, centred at `at`.
    static CPPtr<CPGameObject> Slab(const char* name, const SPVector3& at, const SPVector3& half)
    {
        CPPtr<CPGameObject> slab = MakeManaged<CPGameObject>(name);
        const CPObb box(SPVector4(0, 0, 0, 1), SPVector4(half.x, half.y, half.z, 0));
        slab->SetBoundingBox(box);
        slab->Boxes().push_back(box);
        slab->SetPosition(at);
        slab->UpdateTransform();
        return slab;
    }
    // An enemy of the kind standing at (x, y), in the state, its step's bookkeeping in step
    // with its body.
    AI_Entity& SpawnInState(const char* kind, float x, float y, std::uint32_t state = AI_Entity::kPursuit)
    {
        AI_Entity& enemy = Spawn(kind, x, y);
        enemy.EnterState(state);
        Place(enemy, enemy.model->GetPosition());
        return enemy;
    }
    // The player vehicle at `at`, heading along +x at `speed`.
    void PlacePlayer(const SPVector3& at, float speed)
    {
        SimpleVehicle& player = *ai->PlayerVehicle();
        player.origin = at;
        player.forward = {1, 0, 0};
        player.SetSpeed(speed);
        player.SetMaxSpeed(speed);
    }
    CPPhysicData& Physics(const AI_Entity& enemy) { return *PhysicDataOf(*enemy.model); }
    // The commands the level scripts got, with their parameter text, in order; the queue is emptied.
    std::vector<std::string> LevelHeard()
    {
        std::vector<std::string> heard;
        for (const SPScriptCommand& command : listeners[1]->Commands()) {
            std::string line = command.command;
            for (std::size_t i = 0; i < command.parameters.size(); ++i)
                line += (i == 0 ? " " : ",") + command.parameters[i];
            heard.push_back(line);
        }
        listeners[1]->Commands().clear();
        return heard;
    }
    std::vector<std::string> LaunchedKeys() const
    {
        std::vector<std::string> keys;
        for (const SPLaunch& launch : launches)
            keys.push_back(launch.key);
        return keys;
    }

    CPLevel* level = nullptr;
    std::vector<SPLaunch> launches;
};
