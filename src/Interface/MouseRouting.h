// The routing of the mouse to the interface screens. The input task calls the interface's mouse
// hooks (Input/InterfaceMouse.h) with the pointer in screen pixels; the routing installed there
// tells the interface scripts of every move ("mouse_move" with the position as fractions of the
// screen) and hands moves, presses and releases to every screen, newest first (only the active
// ones answer presses and releases).
#pragma once

// Plugs the routing into the input task's interface hooks.
void InstallInterfaceMouseRouting();

void RouteInterfaceMouseMove(float x, float y);
// Buttons 0 (left), 1 (right) and 2 (middle).
void RouteInterfaceMouseDown(int button, float x, float y);
void RouteInterfaceMouseUp(int button, float x, float y);
