// The AI's test bed: the level's bed (the demo data of the build, physics, weapons, game data and
// listening scripts) with the AI task installed as the level's AI host, and a log capture.
#pragma once

#include <string>
#include <vector>

#include "AI/Task.h"
#include "Level/LevelFixture.h"

class AiFixture : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        ai = MakeManaged<AI_Task>();
    }
    void TearDown() override
    {
        DeleteLevel();
        ai = nullptr;
        LevelFixture::TearDown();
    }

    // The demo level loaded, with the kinds of its ai.dat.
    CPLevel& DemoLevel() { return LoadLevel("demo"); }
    // The enemies spawned so far, in spawn order.
    const std::vector<CPPtr<AI_Entity>>& Enemies() { return ai->EntityList().Entities(); }
    // An enemy of the kind spawned at (x, y) that has made its first decision: pursuit.
    AI_Entity& Spawn(const char* kind, float x, float y)
    {
        ai->AddEnemy(kind, x, y);
        AI_Entity& enemy = *Enemies().back();
        enemy.Think();
        return enemy;
    }
    // The enemy's body, its own position and its vehicle all at the point, as after a step there.
    static void Place(AI_Entity& enemy, const SPVector3& at)
    {
        Place(*enemy.model, at);
        enemy.position = at;
        enemy.vehicle->origin = at;
    }
    static void Place(CPGameObject& object, const SPVector3& at)
    {
        object.SetPosition(at);
        object.UpdateTransform();
    }
    // The description file and ai.dat line of a kind written for one test; the level loaded after
    // this reads them.
    static void PutKind(const std::string& line, const std::string& descriptionFile, const std::string& description)
    {
        TempWorkingFolder::PutFile("Data/ai.dat", line + "\n");
        TempWorkingFolder::PutFile("Data/Ai/" + descriptionFile, description);
    }
    bool Logged(const std::string& line) const
    {
        for (const std::string& message : log)
            if (message == line)
                return true;
        return false;
    }

    CPPtr<AI_Task> ai;
};
