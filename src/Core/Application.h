// CPApplication: the game program's object and the process-wide flags that the main loop and the
// input task read. Run, with its fixed start-up and shutdown orders, is the program's own and is
// defined on top of every layer, in src/Game.
#pragma once

class CPApplication {
public:
    static CPApplication* Instance;
    // True while the window is active and not minimised; tasks run only then.
    static bool Active;
    // Set once Run has returned; activation messages are ignored from then on.
    static bool ShuttingDown;

    CPApplication();
    virtual ~CPApplication();
    CPApplication(const CPApplication&) = delete;
    CPApplication& operator=(const CPApplication&) = delete;

    // Brings the engine up, runs the main loop until it ends and takes the engine down.
    void Run();
};
