// The level's test bed: the render-object loader's bed with the demo data of the build, the
// level's physics and weapons system, the game data, and scripts "gamemenu" (categories "main"
// and "level") and "jeep" whose queues show what the level tells them. Level files are written
// into the working folder per test, or the demo's level is used.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/FileWriter.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Level/Level.h"
#include "Render/DescriptionFixture.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

// The fields of a level file, written in the order the reader takes them.
class LevelBytes {
public:
    LevelBytes& Int(std::int32_t value) { m_writer.WriteInt(value); return *this; }
    LevelBytes& Float(float value) { m_writer.Write(&value, 4); return *this; }
    LevelBytes& String(const std::string& text) { m_writer.WriteString(text); return *this; }
    // Header of a level `half` x 2 wide, without lights.
    LevelBytes& Header(float half) { return Float(0).Float(0).Float(half).Float(half).Int(0); }
    LevelBytes& Record(const std::string& name, float x, float y, float z = 0)
    {
        String(name);
        for (float value : {x, y, z, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
            Float(value);
        return *this;
    }
    std::string Bytes() const { return {m_writer.Buffer().begin(), m_writer.Buffer().end()}; }

private:
    CPFileWriter m_writer{"unused", false};
};

class LevelFixture : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        CopyDemoData();
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        physics = MakeManaged<CPPhysics>();
        weapons = MakeManaged<CPWeaponsSystem>();
        gameData = std::make_unique<CPGameData>();
        for (const char* name : {"gamemenu", "jeep"}) {
            CPPtr<CPLuaScript> listener =
                MakeManaged<CPLuaScript>(name, std::vector<std::string>{"main", "level"});
            listener->Start();
            m_scripts->AddScript(listener);
            listeners.push_back(listener);
        }
        CPGlobalTimer::DeltaTime = 1.0f / 60;
    }
    void TearDown() override
    {
        DeleteLevel();
        listeners.clear();
        gameData.reset();
        weapons = nullptr;
        physics = nullptr;
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        CPLog::SetSink({});
        DescriptionFixture::TearDown();
    }

    static void PutLevel(const std::string& name, const std::string& bytes)
    {
        TempWorkingFolder::PutFile("Data/Levels/" + name + ".lvl", bytes);
    }
    CPLevel& LoadLevel(const std::string& name, bool expected = true)
    {
        CPLevel& level = NewLevel();
        EXPECT_EQ(level.Load(name), expected) << name;
        return level;
    }
    // The commands a listener got, word by word, in order, but for the money the car reports every
    // frame; its queue is emptied.
    std::vector<std::string> Heard(const char* name)
    {
        std::vector<std::string> words;
        for (const CPPtr<CPLuaScript>& listener : listeners)
            if (listener->Name() == name) {
                for (const SPScriptCommand& command : listener->Commands())
                    if (command.command != "change_money")
                        words.push_back(command.command);
                listener->Commands().clear();
            }
        return words;
    }
    // One frame of the level's tasks, as the kernel would run them.
    void Frame(CPLevel& level)
    {
        level.SubmitLight();
        level.UpdateRules();
    }

    std::vector<std::string> log;
    CPPtr<CPPhysics> physics;
    CPPtr<CPWeaponsSystem> weapons;
    std::unique_ptr<CPGameData> gameData;
    std::vector<CPPtr<CPLuaScript>> listeners;
};
