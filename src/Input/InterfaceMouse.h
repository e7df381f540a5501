// The interface's mouse routing as the input task calls it: presses and releases of buttons 0
// (left), 1 (right) and 2 (middle) and moves of the pointer, in screen pixels. The interface
// screens plug their handlers in when they exist; until then the calls reach nobody.
#pragma once

struct SPInterfaceMouseHandlers {
    void (*mouseDown)(int button, float x, float y) = nullptr;
    void (*mouseUp)(int button, float x, float y) = nullptr;
    void (*mouseMove)(float x, float y) = nullptr;
};

// Installs the handlers; empty handlers disconnect the interface again.
void SetInterfaceMouseHandlers(const SPInterfaceMouseHandlers& handlers);

void InterfaceMouseDown(int button, float x, float y);
void InterfaceMouseUp(int button, float x, float y);
void InterfaceMouseMove(float x, float y);
