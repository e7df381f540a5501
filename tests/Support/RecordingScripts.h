// Stand-ins for the programs that a program under test starts (a game, xdg-open): executable
// scripts that write each argument they got in brackets, one a line, then the folder they run
// in (physical), to a record named after them in a folder of the test's. The record appears
// whole (written aside, then moved), so a test waits for it to exist and then reads it.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Support/TempWorkingFolder.h"

class RecordingScripts {
public:
    explicit RecordingScripts(std::filesystem::path recordFolder) : m_folder(std::move(recordFolder)) {}

    // An executable script at the host path that writes the record `name`.
    void Put(const std::string& hostPath, const std::string& name) const
    {
        const std::string record = RecordPath(name);
        const std::string lines = "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; pwd -P; }";
        TempWorkingFolder::PutFile(hostPath, "#!/bin/sh\n" + lines + " > '" + record + ".part' && mv '" + record +
                                                 ".part' '" + record + "'\n");
        ASSERT_EQ(chmod(hostPath.c_str(), 0755), 0);
    }
    std::string RecordPath(const std::string& name) const { return (m_folder / (name + ".txt")).string(); }

    // The record once its script has written it; empty when it has not within the limit, which is
    // long, for a loaded machine may be slow to start a program.
    std::string Await(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(60)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!std::filesystem::exists(RecordPath(name)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return TempWorkingFolder::FileText(RecordPath(name));
    }

private:
    std::filesystem::path m_folder;
};
