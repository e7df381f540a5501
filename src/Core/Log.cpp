/*
 * Formats printf-style messages and hands them to one process-wide sink; while none is installed
 * they are dropped before any formatting. LogDXError looks up the name and description of a result
 * code and prints them at error level. CheckDXResult goes through it for failures alone.
 */
#include "Core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
CPLog::Sink& CurrentSink()
{
    static CPLog::Sink sink;
    return sink;
}

std::string FormatMessage(const char* format, va_list args)
{
    va_list copy;
    // The measuring pass uses up the argument list it is given, so it runs on a copy and leaves
    // args intact for the second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    // One extra byte for the terminator vsnprintf writes, which the returned string leaves out.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}
}  // namespace

CPLog* CPLog::Instance()
{
    static CPLog log;
    return &log;
}

void CPLog::Print(CPLog*, int level, const char* format, ...)
{
    const Sink& sink = CurrentSink();
    if (!sink || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);
    sink(level, message);
}

void CPLog::SetSink(Sink sink) { CurrentSink() = std::move(sink); }

void LogDXError(const char* file, HResult result, const Platform::ResultTable& results, int line)
{
    const Platform::ResultText& text = results.Find(result);
    CPLog::Print(CPLog::Instance(), CPLog::kError, "DXError if %s on line %d\n%s\n%s\n", file ? file : "", line,
                 text.name, text.description);
}

bool CheckDXResult(const char* file, HResult result, const Platform::ResultTable& results, int line)
{
    if (Succeeded(result))
        return true;
    LogDXError(file, result, results, line);
    return false;
}
