/*
 * Passes each pointer event from the input hooks on to the live screens. A move goes first to the
 * "interface" scripts as a pair of screen fractions and then to the screens; presses and releases
 * go to the screens alone. All three share one walk over CPInterface::InterfaceList, from the last
 * constructed screen to the first.
 */
#include "Interface/MouseRouting.h"

#include <cstdio>

#include "Core/Config.h"
#include "Input/InterfaceMouse.h"
#include "Interface/Interface.h"
#include "Script/ScriptManager.h"

namespace {
constexpr const char* kInterfaceCategory = "interface";
constexpr const char* kMouseMoveCommand = "mouse_move";

// Each screen in turn, newest first; by index, so that a screen that goes meanwhile is not missed
// or visited twice.
template <class Call>
void ForEachScreenNewestFirst(Call call)
{
    for (std::size_t i = CPInterface::InterfaceList.size(); i-- > 0;) {
        // A call may shorten the list: if it falls from 3 to 1 while index 2 is served, index 1 is
        // passed over and index 0 still gets its call.
        if (i < CPInterface::InterfaceList.size())
            call(*CPInterface::InterfaceList[i]);
    }
}
}  // namespace

void InstallInterfaceMouseRouting()
{
    SetInterfaceMouseHandlers({RouteInterfaceMouseDown, RouteInterfaceMouseUp, RouteInterfaceMouseMove});
}

void RouteInterfaceMouseMove(float x, float y)
{
    if (CPScriptManager::Instance) {
        char fractions[96];
        // On a 1024 x 768 screen the pointer at (512, 192) is sent as "0.500000,0.250000".
        std::snprintf(fractions, sizeof fractions, "%f,%f",
                      static_cast<double>(x / static_cast<float>(CPConfig::screenWidth)),
                      static_cast<double>(y / static_cast<float>(CPConfig::screenHeight)));
        CPScriptManager::Instance->SendCommandByCategory(kInterfaceCategory, kMouseMoveCommand, fractions);
    }
    ForEachScreenNewestFirst([x, y](CPInterface& screen) { screen.OnMouseMove(x, y); });
}

void RouteInterfaceMouseDown(int button, float x, float y)
{
    ForEachScreenNewestFirst([=](CPInterface& screen) { screen.OnMouseDown(button, x, y); });
}

void RouteInterfaceMouseUp(int button, float x, float y)
{
    ForEachScreenNewestFirst([=](CPInterface& screen) { screen.OnMouseUp(button, x, y); });
}
