// An X server of its own for one test: Xvfb on a free display number that it picks itself, with
// no network listener, ended when the test ends. Tests skip when Xvfb is not installed.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "Support/ChildProcess.h"

class XvfbServer {
public:
    static constexpr const char* kProgram = "/usr/bin/Xvfb";

    static bool Installed() { return access(kProgram, X_OK) == 0; }

    // Starts the server with one screen of the given size ("800x600x24") and waits until it
    // says which display it serves. Given a folder, the server keeps the screen's picture there
    // as it stands, in a file of the X window dump format (ScreenFile).
    explicit XvfbServer(const std::string& screen, const std::string& screenFolder = {})
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        std::vector<std::string> args{"-displayfd", std::to_string(pipe[1]), "-screen", "0", screen, "-nolisten", "tcp"};
        if (!screenFolder.empty()) {
            args.insert(args.end(), {"-fbdir", screenFolder});
            m_screenFile = screenFolder + "/Xvfb_screen0";
        }
        m_server = ChildProcess::Spawn(kProgram, std::move(args), {}, {});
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
    // The file of the screen's picture; empty without a screen folder.
    const std::string& ScreenFile() const { return m_screenFile; }

private:
    std::string m_display;
    std::string m_screenFile;
    ChildProcess::Process m_server;
};
