// The benchmarks' bed for a level: the demo data in a working folder, the recording renderer and
// everything a level uses (render objects, animations, game data, physics, weapons).
#pragma once

#include "DemoData.h"
#include "../tests/Support/RecordingRenderer.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "Level/Level.h"
#include "Render/Animation.h"
#include "Render/RenderObjectManager.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

class LevelBed {
public:
    LevelBed() : m_bed({0, -60, 40}, {0, 0, 1})
    {
        CopyDemoDataBesideProgram();
        m_physics = MakeManaged<CPPhysics>();
        m_weapons = MakeManaged<CPWeaponsSystem>();
    }
    ~LevelBed()
    {
        DeleteLevel();
        m_weapons = nullptr;
        m_physics = nullptr;
        CPManagedObject::CollectGarbage();
    }

    bool Started() const { return m_bed.Started(); }
    // Starts the level and drops the shots its start spawns (the time bonus beside the car,
    // which would expire in the middle of a run and spawn its first effect there), so that the
    // frames measure what the benchmark itself puts in the level.
    static void StartWithoutShots(CPLevel& level)
    {
        level.Start();
        if (CPWeaponsSystem::Instance)
            CPWeaponsSystem::Instance->ClearShots();
    }
    // The renderer's frame: draws what the level queued and empties the light list.
    void RendererFrame()
    {
        m_bed.Renderer().Update();
        m_bed.ForgetRecords();
    }

private:
    TempWorkingFolder m_folder;  // first made, last gone
    RecordingRenderer m_bed;
    CPRenderObjectManager m_manager;
    CPAnimationCache m_animations;
    CPGameData m_gameData;
    CPPtr<CPPhysics> m_physics;
    CPPtr<CPWeaponsSystem> m_weapons;
};
