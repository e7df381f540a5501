#include "ScriptApi/InterfaceFunctions.h"

#include <cmath>
#include <string>

#include <lua.hpp>

#include "Interface/Interface.h"
#include "Core/Utilities.h"
#include "Level/Level.h"
#include "Render/Camera.h"
#include "Scene/RayQuery.h"
#include "ScriptApi/ScriptArgs.h"
#include "World/GameData.h"

namespace {
constexpr int kActivePriority = 450;
constexpr float kRayLength = 100000.0f;
// Shop windows are placed on the pixel centres.
constexpr float kShopOffset = 0.5f;

CPInterface* ArgInterface(lua_State* state, int index) { return ArgObject<CPInterface>(state, index); }

float NumberAt(lua_State* state, int index) { return static_cast<float>(ArgNumber(state, index)); }

// The window of that name on the screen at argument 1, named at argument 2; empty without either.
CPPtr<CPWindow> ArgWindow(lua_State* state)
{
    CPInterface* screen = ArgInterface(state, 1);
    return screen ? screen->FindWindow(ArgString(state, 2)) : CPPtr<CPWindow>();
}

void PlaceWindow(lua_State* state, float offset)
{
    const float x = NumberAt(state, 3) - offset, y = NumberAt(state, 4) - offset;
    if (CPPtr<CPWindow> window = ArgWindow(state))
        window->SetPosition(x, y);
}

std::string StringTableText(const std::string& key)
{
    return CPGameData::Instance ? CPGameData::Instance->GetString(key) : std::string();
}

int PushRayMiss(lua_State* state)
{
    lua_pushboolean(state, 0);
    PushHandle(state, nullptr);
    lua_pushnumber(state, 0);
    lua_pushnumber(state, 0);
    lua_pushnumber(state, 0);
    return 5;
}

// The eye and the unit direction through the screen point of the camera; false when its matrix
// cannot be inverted.
bool ScreenRay(const CPPerspectiveCamera& camera, float sx, float sy, SPVector3& eye, SPVector3& direction)
{
    SPMatrix inverse;
    if (!MatrixInverse(camera.ViewProjection(), inverse))
        return false;
    const SPVector4 far = Vec4Transform({2 * sx - 1, 1 - 2 * sy, 1, 1}, inverse);
    if (far.w == 0)
        return false;
    eye = camera.Eye();
    direction = Vec3Normalize({far.x / far.w - eye.x, far.y / far.w - eye.y, far.z / far.w - eye.z});
    return true;
}
}  // namespace

namespace ScriptApi {

// The name is formatted into a path below Data\Interface, so only a plain name is read.
int CreateInterface(lua_State* state)
{
    const char* name = ArgString(state, 1);
    const int base = ArgInteger(state, 2);
    CPPtr<CPInterface> screen = MakeManaged<CPInterface>();
    if (IsPlainFileName(name))
        screen->Load(name, base);
    return PushHeldHandle(state, screen.Get());
}

int ActivateInterface(lua_State* state)
{
    if (CPInterface* screen = ArgInterface(state, 1))
        screen->Activate(kActivePriority);
    return 0;
}

// A screen is drawn only in the frames it is passed here.
int UpdateInterface(lua_State* state)
{
    if (CPInterface* screen = ArgInterface(state, 1))
        screen->Queue();
    return 0;
}

int UpdateInterfaceBuffers(lua_State* state)
{
    if (CPInterface* screen = ArgInterface(state, 1))
        screen->UpdateBuffers();
    return 0;
}

int SetWindowVisible(lua_State* state)
{
    const bool visible = ArgBoolean(state, 3);
    if (CPPtr<CPWindow> window = ArgWindow(state))
        window->SetVisible(visible);
    return 0;
}

int SetWindowPosition(lua_State* state)
{
    PlaceWindow(state, 0);
    return 0;
}

int SetWindowPositionShop(lua_State* state)
{
    PlaceWindow(state, kShopOffset);
    return 0;
}

int GetWindowPosition(lua_State* state)
{
    const CPPtr<CPWindow> window = ArgWindow(state);
    lua_pushnumber(state, window ? window->X() : 0);
    lua_pushnumber(state, window ? window->Y() : 0);
    return 2;
}

// A locked button under the mouse is told the pointer left and stops being the hover window.
int LockButton(lua_State* state)
{
    CPInterface* screen = ArgInterface(state, 1);
    const CPPtr<CPWindow> window = ArgWindow(state);
    if (!window)
        return 0;
    window->SetEnabled(false);
    if (screen->HoverWindow() == window) {
        window->OnMouseOut(0, 0);
        screen->SetHoverWindow(nullptr);
    }
    return 0;
}

int UnlockButton(lua_State* state)
{
    if (CPPtr<CPWindow> window = ArgWindow(state))
        window->SetEnabled(true);
    return 0;
}

int SetText(lua_State* state)
{
    if (CPInterface* screen = ArgInterface(state, 1))
        screen->SetItemText(ArgString(state, 2), ArgString(state, 3));
    return 0;
}

// The key is looked up even when the screen lacks the item, leaving an entry for an unknown key.
int SetTextString(lua_State* state)
{
    if (CPInterface* screen = ArgInterface(state, 1)) {
        const std::string text = StringTableText(ArgString(state, 3));
        screen->SetItemText(ArgString(state, 2), text);
    }
    return 0;
}

int GetString(lua_State* state)
{
    const std::string text = StringTableText(ArgString(state, 1));
    PushText(state, text);
    return 1;
}

int SetCursor(lua_State* state)
{
    const char* name = ArgCheckedString(state, 2);
    CPInterface* screen = ArgInterface(state, 1);
    if (screen)
        screen->SwitchCursor(name);
    return 0;
}

int GetCursor(lua_State* state)
{
    const CPInterface* screen = ArgInterface(state, 1);
    const std::string name = screen ? screen->CurrentCursorName() : std::string();
    PushText(state, name);
    return 1;
}

int InitGameInterface(lua_State*) { return 0; }

// Shows or hides the window named after the active car's engine.
int EngineState(lua_State* state)
{
    CPInterface* screen = ArgInterface(state, 1);
    const bool on = ArgBoolean(state, 2);
    if (!screen || !CPGameData::Instance)
        return 0;
    const std::string& engine = CPGameData::Instance->ActiveConfig().engine;
    if (CPPtr<CPWindow> window = engine.empty() ? CPPtr<CPWindow>() : screen->FindWindow(engine))
        window->SetVisible(on);
    return 0;
}

// A ray parallel to the ground meets it nowhere: the ground point is then the eye's x and y.
int CrossInterfaceRay(lua_State* state)
{
    const float sx = NumberAt(state, 1), sy = NumberAt(state, 2);
    CPLevel* level = CPLevel::Instance;
    const CPPtr<CPCamera>& follow = level ? level->GetCamera() : CPPtr<CPCamera>();
    const CPPtr<CPPerspectiveCamera> camera = follow ? follow->GetCamera() : CPPtr<CPPerspectiveCamera>();
    SPRayQuery query;
    if (!camera || !ScreenRay(*camera, sx, sy, query.origin, query.direction))
        return PushRayMiss(state);
    query.length = kRayLength;
    const bool hit = level->CrossRayWithPlayer(query, true);
    const SPVector3& eye = query.origin;
    const SPVector3& direction = query.direction;
    const bool meetsGround = direction.z != 0 && std::isfinite(direction.z);
    lua_pushboolean(state, hit);
    PushHandle(state, hit ? query.hitOwner.Get() : nullptr);
    lua_pushnumber(state, meetsGround ? eye.x - direction.x * eye.z / direction.z : eye.x);
    lua_pushnumber(state, meetsGround ? eye.y - direction.y * eye.z / direction.z : eye.y);
    lua_pushnumber(state, 0);
    return 5;
}

}  // namespace ScriptApi
