// The single diagnostic channel. Print discards every message, so the player never sees one and
// no log file is written; tests install a capture sink to read what would have been said.
#pragma once

#include <functional>
#include <source_location>
#include <string>

#include "Platform/ResultText.h"

class CPLog {
public:
    // The level numbers messages carry.
    enum Level : int {
        kError = 0,     // failures, and the reports at exit
        kProgress = 3,  // the progress of loading and unloading
    };

    using Sink = std::function<void(int level, const std::string& message)>;

    // The log, created on the first call.
    static CPLog* Instance();

    // A printf-style message with a level number. Without a sink it returns at once.
    static void Print(CPLog* log, int level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Tests only: receive every formatted message. An empty sink restores silence.
    static void SetSink(Sink sink);

    CPLog(const CPLog&) = delete;
    CPLog& operator=(const CPLog&) = delete;

private:
    CPLog() = default;
};

// Logs a failed platform call the way the engine reports failed device calls:
// "DXError if <file> on line <line>\n<name>\n<description>\n", the name and description from the
// platform piece's result table. The line is the caller's unless the report has a fixed one.
void LogDXError(const char* file, HResult result, const Platform::ResultTable& results,
                int line = static_cast<int>(std::source_location::current().line()));
// Logs the DXError line when the result is a failure; true when it succeeded.
bool CheckDXResult(const char* file, HResult result, const Platform::ResultTable& results,
                   int line = static_cast<int>(std::source_location::current().line()));
