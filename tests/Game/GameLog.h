// Reading the game's log file (KESTRAVA_LOG): the lines of its failure reports and the managed
// objects it reported alive at the end.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace GameLog {
// Words that only the engine's reports of failures and refusals carry (the Cyrillic ones in code
// page 1251: "error" three ways, "cannot", "wrong").
inline const std::vector<std::string>& FailureWords()
{
    static const std::vector<std::string> words = {
        "DXError", "Error", "error", "ERROR", "!!!!", "not found", "cannot", "Cannot", "refused", "not spawned",
        "left out", "out of bounds", "no enemy kind", "has no", "not saved", "at once", "nothing changed",
        "MUST BE 100", "WRONG ENEMY", "AI: ", "ai.dat: ", "SimpleVehicle: ", "Playback - ", "Playback: no shot",
        "\xCE\xF8\xE8\xE1\xEA\xE0", "\xEE\xF8\xE8\xE1\xEA\xE0", "\xCE\xF9\xE8\xE1\xEA\xE0",
        "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE", "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5"};
    return words;
}

// The lines of the log that report a failure.
inline std::vector<std::string> FailureLines(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        for (const std::string& word : FailureWords())
            if (line.find(word) != std::string::npos) {
                found.push_back(line);
                break;
            }
    return found;
}

// The lines of the report of managed objects at the end of the log, without its frame.
inline std::vector<std::string> DumpLines(const std::string& log)
{
    std::vector<std::string> lines;
    const std::size_t start = log.find("Start dump memory managed objects");
    const std::size_t end = log.find("End dump memory managed objects", start);
    EXPECT_NE(end, std::string::npos) << "no report at the end of\n" << log;
    if (end == std::string::npos)
        return lines;
    std::istringstream report(log.substr(start, end - start));
    std::string line;
    std::getline(report, line);
    while (std::getline(report, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The objects the fixed shutdown order itself releases after its last collection: the music
// task, the settings' bindings, the video player and its texture, reported as deleted (and so
// never a live count of a class).
inline bool LeftByTheShutdownOrder(const std::string& line)
{
    const std::string deleted = "\xD3\xE4\xE0\xEB\xE5\xED\xED\xFB\xE9";  // "deleted" in code page 1251
    const std::string classIs = "\xEA\xEB\xE0\xF1\xF1 - ";          // "class - "
    const std::size_t at = line.find(classIs);
    if (line.rfind(deleted, 0) != 0 || at == std::string::npos)
        return false;
    const std::string name = line.substr(at + classIs.size(), line.find(", ", at) - at - classIs.size());
    return name == "CPMusic" || name == "CPDator" || name == "CPAVIPlayer" || name == "CPTexture - VIDEO";
}

}  // namespace GameLog
