// An X server of its own for one test: Xvfb on a display number of the test process, with no
// network listener, ended when the test ends. Tests skip when Xvfb is not installed.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "Support/ChildProcess.h"

class XvfbServer {
public:
    static constexpr const char* kProgram = "/usr/bin/Xvfb";

    static bool Installed() { return access(kProgram, X_OK) == 0; }

    // Starts the server with one screen of the given size ("800x600x24") and waits for it.
    explicit XvfbServer(const std::string& screen)
    {
        const int number = 90 + getpid() % 100;
        m_display = ":" + std::to_string(number);
        m_server = ChildProcess::Spawn(kProgram, {m_display, "-screen", "0", screen, "-nolisten", "tcp"}, {}, {});
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int tries = 0; tries < 500 && m_server > 0 && access(socket.c_str(), F_OK) != 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_up = m_server > 0 && access(socket.c_str(), F_OK) == 0;
    }
    ~XvfbServer()
    {
        if (m_server <= 0)
            return;
        kill(m_server, SIGTERM);
        ChildProcess::WaitForExit(m_server, std::chrono::seconds(10));
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Up() const { return m_up; }
    // The display's name, as DISPLAY takes it.
    const std::string& Display() const { return m_display; }

private:
    std::string m_display;
    pid_t m_server = -1;
    bool m_up = false;
};
