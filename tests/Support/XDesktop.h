// A desktop on a test's own X display: openbox as its window manager, and the command-line tools
// that act on it as a player's desktop would (xdotool, wmctrl). Tests skip when they are missing.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Support/ChildProcess.h"

namespace XDesktop {
constexpr const char* kWindowManager = "/usr/bin/openbox";
constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr const char* kWmctrl = "/usr/bin/wmctrl";

inline bool Installed()
{
    for (const char* program : {kWindowManager, kXdotool, kWmctrl})
        if (access(program, X_OK) != 0)
            return false;
    return true;
}

// Runs a tool on the display and gives its exit status (-1 when it did not end within ten
// seconds); what it prints goes to `output` when one is given, its errors nowhere.
inline int RunTool(const std::string& display, const char* program, std::vector<std::string> args,
                   std::string* output = nullptr)
{
    const std::filesystem::path printed = std::filesystem::temp_directory_path() /
                                          ("xdesktop-" + std::to_string(getpid()) + ".txt");
    // Their complaints while the window manager is still coming up are no test's business.
    const int status = ChildProcess::Spawn(program, std::move(args), {"DISPLAY=" + display}, {}, printed.string())
                           .WaitForExit(std::chrono::seconds(10));
    if (output) {
        std::ifstream file(printed);
        output->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(printed);
    return status;
}

// Whether the window manager has given the focus to the window of this title within the limit.
inline bool AwaitActiveWindow(const std::string& display, const std::string& title, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (std::string name; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        if (RunTool(display, kXdotool, {"getactivewindow", "getwindowname"}, &name) == 0 && name == title + "\n")
            return true;
    }
    return false;
}

// openbox with its default settings managing the display, ended with the test.
class WindowManager {
public:
    // Starts it and waits until it has taken the display over.
    explicit WindowManager(const std::string& display)
    {
        m_process = ChildProcess::Spawn(kWindowManager, {}, {"DISPLAY=" + display}, {});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_process.Running() && !m_up && std::chrono::steady_clock::now() < end) {
            m_up = RunTool(display, kWmctrl, {"-m"}) == 0;
            if (!m_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~WindowManager()
    {
        if (m_process.Signal(SIGTERM))
            m_process.WaitForExit(std::chrono::seconds(10));
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Up() const { return m_up; }

private:
    ChildProcess::Process m_process;
    bool m_up = false;
};
}  // namespace XDesktop
