// An X server of its own for one test: Xvfb on a free display number that it picks itself, with
// no network listener, ended when the test ends. Tests skip when Xvfb is not installed.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Support/ChildProcess.h"

class XvfbServer {
public:
    static constexpr const char* kProgram = "/usr/bin/Xvfb";

    static bool Installed() { return access(kProgram, X_OK) == 0; }

    // Starts the server with one screen of the given size ("800x600x24") and waits until it
    // says which display it serves.
    explicit XvfbServer(const std::string& screen)
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        m_server = ChildProcess::Spawn(kProgram, {"-displayfd", std::to_string(pipe[1]), "-screen", "0", screen,
                                                  "-nolisten", "tcp"},
                                       {}, {});
        close(pipe[1]);
        std::string number;
        char c = 0;
        while (m_server.Started() && read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipe[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XvfbServer()
    {
        if (m_server.Signal(SIGTERM))
            m_server.WaitForExit(std::chrono::seconds(10));
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Up() const { return !m_display.empty(); }
    // The display's name, as DISPLAY takes it.
    const std::string& Display() const { return m_display; }

private:
    std::string m_display;
    ChildProcess::Process m_server;
};
