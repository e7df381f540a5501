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
    bool Logged(const std::string& line) const
    {
        for (const std::string& message : log)
            if (message == line)
                return true;
        return false;
    }

    CPPtr<AI_Task> ai;
};
