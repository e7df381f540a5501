/*
 * Forwards mouse calls to one shared set of function pointers; each is tested on its own, so a set
 * with some left null simply drops those calls.
 */
#include "Input/InterfaceMouse.h"

namespace {
SPInterfaceMouseHandlers g_handlers;
}  // namespace

void SetInterfaceMouseHandlers(const SPInterfaceMouseHandlers& handlers) { g_handlers = handlers; }

void InterfaceMouseDown(int button, float x, float y)
{
    if (g_handlers.mouseDown)
        g_handlers.mouseDown(button, x, y);
}

void InterfaceMouseUp(int button, float x, float y)
{
    if (g_handlers.mouseUp)
        g_handlers.mouseUp(button, x, y);
}

void InterfaceMouseMove(float x, float y)
{
    if (g_handlers.mouseMove)
        g_handlers.mouseMove(x, y);
}
