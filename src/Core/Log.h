// The single diagnostic channel. Print discards every message, so the player never sees one and
// no log file is written; tests install a capture sink to read what would have been said.
#pragma once

#include <functional>
#include <string>

class CPLog {
public:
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
// "DXError if <call> on line <line>\n<name>\n<description>\n".
void LogDXError(const char* call, int line, const char* errorName, const char* description);
