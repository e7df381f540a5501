// The player car's test bed: a working folder with the item tables the test writes, the game data,
// the sound system on OpenAL Soft's loopback with the motor and weapon sounds, a script manager
// whose scripts "gamemenu", "main" and "level" keep what they are told, a weapons system whose
// keys record every launch, a physics world with a flat ground, and a car built in code: the demo
// jeep's body from the built data with its wheels and physics car, a turret per weapon key with
// its barrel and four flares, and the two bumpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/Audio.h"
#include "Support/CarScene.h"
#include "Support/RecordingShot.h"
#include "Support/TempWorkingFolder.h"
#include "Support/WaveBytes.h"
#include "Vehicles/Car.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

class PlayerCarFixture : public ::testing::Test {
protected:
    static constexpr const char* kKeys[] = {"trasser11", "trasser12", "trasser13", "srocket1", "rocket1", "plazma",
                                            "gauss1",    "mine1",     "player_death", "super"};
    static constexpr const char* kTurrets[] = {"lgun", "hmgun", "rlauncher", "plasma", "shotgun", "firethrower", "odd"};

    void SetUp() override
    {
        Platform::SoundOutput::Install(&m_loopback);
        for (const char* name : {"low.wav", "med.wav", "high.wav", "change.wav", "undo.wav", "fire_gun_flame.wav"})
            PutSineWave(std::string("Data/Sounds/") + name, 441.0, 22050, 0.5);
        TempWorkingFolder::PutFile("Data/Sounds/Sounds.dat",
                                   "motor_low;low.wav;2d\r\nmotor_med;med.wav;2d\r\nmotor_high;high.wav;2d\r\n"
                                   "change_weapon;change.wav;2d\r\nundo_weapon;undo.wav;2d\r\n");
        m_audio = std::make_unique<CNAudio>();
        m_audio->Init(nullptr);
        m_kernel = std::make_unique<CPKernel>();
        m_scripts = std::make_unique<CPScriptManager>();
        for (auto [name, category] : {std::pair{"gamemenu", "interface"}, {"main", "main"}, {"level", "level"}}) {
            CPPtr<CPLuaScript> listener = MakeManaged<CPLuaScript>(name, category);
            listener->Start();
            m_scripts->AddScript(listener);
            listeners.push_back(listener);
        }
        weapons = MakeManaged<CPWeaponsSystem>();
        for (const char* key : kKeys)
            weapons->AddPrototype(key, MakeManaged<RecordingShot>(key, &launches));
        physics = MakeManaged<CPPhysics>();
        ground = MakeManaged<CPGameObject>("terrain");
        ground->UpdateTransform();
        physics->AddTerrainSource(GroundQuad(*ground, 100));
        physics->Init();
        CPGlobalTimer::DeltaTime = 0.0f;
        PutTables(Tables());
    }
    void TearDown() override
    {
        car = nullptr;
        weapons = nullptr;
        physics = nullptr;
        ground = nullptr;
        listeners.clear();
        CPManagedObject::CollectGarbage();
        m_scripts.reset();
        m_kernel.reset();
        m_gameData.reset();
        // The sounds go before the device they play on.
        m_audio->ClearSounds();
        m_audio->Cache()->UnloadAll();
        CPManagedObject::CollectGarbage();
        m_audio.reset();
        g_DamageFactor = 1.0f;
        CPGlobalTimer::DeltaTime = 0.0f;
        Platform::SoundOutput::Install(nullptr);
    }

    // The item tables, each a line or more of its file; then the game data reads them.
    struct Tables {
        std::string weapons = "lgun;n;1;1;0;0;7;2;4;10;0;d;1\r\n";
        std::string mines, equipment, armor, engines;
        Tables& Weapons(std::string lines) { weapons = std::move(lines); return *this; }
        Tables& Mines(std::string lines) { mines = std::move(lines); return *this; }
        Tables& Equipment(std::string lines) { equipment = std::move(lines); return *this; }
        Tables& Armor(std::string lines) { armor = std::move(lines); return *this; }
        Tables& Engines(std::string lines) { engines = std::move(lines); return *this; }
    };
    void PutTables(const Tables& tables)
    {
        TempWorkingFolder::PutFile("Data/w_info.dat", tables.weapons);
        TempWorkingFolder::PutFile("Data/m_info.dat", tables.mines);
        TempWorkingFolder::PutFile("Data/e_info.dat", tables.equipment);
        TempWorkingFolder::PutFile("Data/a_info.dat", tables.armor);
        TempWorkingFolder::PutFile("Data/d_info.dat", tables.engines);
        m_gameData.reset();
        m_gameData = std::make_unique<CPGameData>();
        m_gameData->Load();
    }

    // The car of the configuration at the origin, built as the level builds it: a body and a
    // physics car, then the slot, SelectWeapon and the equipment. The physics is not stepped.
    CPPlayerCar& Build(const SPCarConfig& config)
    {
        m_gameData->SetCarConfig(config);
        m_gameData->CommitCarConfig();
        car = MakeManaged<CPPlayerCar>();
        FitDemoCarBody(*car, {0, 0, 0});
        for (const char* name : kTurrets) {
            CPPtr<CPGameObject> turret = Node(*car, name, {0, 0, 1});
            Node(*turret, "stvol", {0, 1, 0});
            const std::string flare = std::string("flare_") + name;
            for (const char* suffix : {"", "_01", "_02", "_03"})
                Node(*turret, flare + suffix, {0, -1, 0});
            turret->SetVisible(false);
        }
        for (const char* bumper : {"bumper1", "bumper_thorn"})
            Node(*car, bumper, {0, 0, 0})->SetVisible(false);
        EnterLikeTheLevel(*car, *physics);
        Heard();
        return *car;
    }
    static CPPtr<CPGameObject> Node(CPGameObject& parent, const std::string& name, const SPVector3& position)
    {
        CPPtr<CPGameObject> node = MakeManaged<CPGameObject>(name);
        node->SetPosition(position);
        parent.AddChild(node);
        return node;
    }
    static SPCarConfig Weapons(const char* first, const char* second = "", const char* third = "")
    {
        SPCarConfig config;
        config.weapon1 = first;
        config.weapon2 = second;
        config.weapon3 = third;
        return config;
    }

    // One frame of `dt` seconds: the update, then the aim.
    void Frame(float dt, const SPVector3& aim = {0, -20, 0})
    {
        CPGlobalTimer::DeltaTime = dt;
        car->Update();
        car->AimAndFire(aim, {});
    }

    // What the scripts were told since the last call, "script:command params", in order.
    std::vector<std::string> Heard()
    {
        std::vector<std::string> heard;
        for (const CPPtr<CPLuaScript>& listener : listeners) {
            for (const SPScriptCommand& command : listener->Commands()) {
                std::string line = listener->Name() + ":" + command.command;
                for (std::size_t i = 0; i < command.parameters.size(); ++i)
                    line += (i == 0 ? " " : ",") + command.parameters[i];
                heard.push_back(line);
            }
            listener->Commands().clear();
        }
        return heard;
    }
    int HeardCount(const std::string& line)
    {
        int count = 0;
        for (const std::string& heard : Heard())
            count += heard == line;
        return count;
    }
    std::vector<std::string> LaunchedKeys()
    {
        std::vector<std::string> keys;
        for (const SPLaunch& launch : launches)
            keys.push_back(launch.key);
        launches.clear();
        return keys;
    }
    CNSound& Sound(const char* name) { return *CNAudio::Instance->GetSound(name); }

    TempWorkingFolder folder;
    std::vector<SPLaunch> launches;
    std::vector<CPPtr<CPLuaScript>> listeners;
    CPPtr<CPWeaponsSystem> weapons;
    CPPtr<CPPhysics> physics;
    CPPtr<CPGameObject> ground;
    CPPtr<CPPlayerCar> car;

private:
    Platform::LoopbackSoundOutput m_loopback;
    std::unique_ptr<CNAudio> m_audio;
    std::unique_ptr<CPKernel> m_kernel;
    std::unique_ptr<CPScriptManager> m_scripts;
    std::unique_ptr<CPGameData> m_gameData;
};
