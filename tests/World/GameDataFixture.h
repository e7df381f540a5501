// A game-data store over a fresh working folder: the tests write the data files they need under
// Data/ and call the store's loaders. The log is captured so file-reader messages stay quiet.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Log.h"
#include "Support/TempWorkingFolder.h"
#include "World/GameData.h"

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
    }
    void TearDown() override { CPLog::SetSink(nullptr); }

    static void PutData(const std::string& name, const std::string& contents)
    {
        TempWorkingFolder::PutFile("Data/" + name, contents);
    }

    TempWorkingFolder folder;
    std::vector<std::string> log;
    CPGameData data;
};
