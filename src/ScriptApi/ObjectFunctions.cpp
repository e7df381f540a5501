/*
 * Script handles are resolved to live objects, and each function then acts on the object or pushes
 * a handle found through it. Results leave in two ways: PushHandle lends a handle, while
 * PushHeldHandle also gives the script a reference that it must return through Release. Functions
 * with a result push an empty handle on failure, so the script gets the same number of values
 * either way.
 */
#include "ScriptApi/ObjectFunctions.h"

#include <lua.hpp>

#include "Core/Log.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "Render/RenderObjectManager.h"
#include "Scene/GameObject.h"
#include "Script/LuaScript.h"
#include "ScriptApi/ScriptArgs.h"

namespace {
CPGameObject* ArgGameObject(lua_State* state, int index) { return ArgObject<CPGameObject>(state, index); }

constexpr const char* kUnheldRelease = "%s: Release of a reference it does not hold refused - %s\n";

// The object itself first, then its subtree depth first in child order; exact, case-sensitive.
CPGameObject* FindInSubtree(CPGameObject& object, const char* name)
{
    if (object.Name() == name)
        return &object;
    // Empty child slots are skipped. The first match wins: a grandchild under the first child is
    // found before a second child of the same name.
    for (const CPPtr<CPGameObject>& child : object.Children()) {
        if (CPGameObject* found = child ? FindInSubtree(*child, name) : nullptr)
            return found;
    }
    return nullptr;
}

// Both animation functions fill this and share PlayAnimation; they differ only in which values
// come from the script.
struct SPAnimationArgs {
    const char* name;
    float speed;
    int plays;
    int reportFrame;
    CPManagedObject* listener;
};

// Switches only when another animation plays, as both animation functions do.
void PlayAnimation(CPGameObject* object, const SPAnimationArgs& args)
{
    // Tested here so that both callers can pass the looked-up object straight on.
    if (!object)
        return;
    SPAnimationRequest request;
    request.name = args.name;
    request.speed = args.speed;
    request.plays = args.plays;
    request.reportFrame = args.reportFrame;
    request.listener = args.listener;
    object->PlayAnimation(request, false);
}
}  // namespace

namespace ScriptApi {

int AddRef(lua_State* state)
{
    if (CPManagedObject* object = ArgHandle(state, 1))
        HandToCaller(state, *object);
    return 0;
}

// Only a reference the script holds goes back: one it borrowed belongs to the engine. The object
// goes after the current loop iteration when this was its last reference.
int Release(lua_State* state)
{
    CPManagedObject* object = ArgHandle(state, 1);
    CPLuaScript* script = CPLuaScript::OfState(state);
    if (!object)
        return 0;
    // A state without a script has no record of held references, so the object is released
    // directly. Otherwise the script's own record decides: false means nothing was given back,
    // which is logged without stopping the script. The object is still alive for its class name in
    // that message.
    if (!script)
        object->Release();
    else if (!script->GiveBackReference(*object))
        CPLog::Print(CPLog::Instance(), CPLog::kError, kUnheldRelease, script->Name().c_str(),
                     object->ClassName().c_str());
    return 0;
}

int SetPTransformation(lua_State* state)
{
    CPGameObject* object = ArgGameObject(state, 1);
    if (!object)
        return 0;
    const float x = static_cast<float>(ArgNumber(state, 2));
    const float y = static_cast<float>(ArgNumber(state, 3));
    const float z = static_cast<float>(ArgNumber(state, 4));
    const float yaw = static_cast<float>(ArgNumber(state, 5));
    const float pitch = static_cast<float>(ArgNumber(state, 6));
    const float roll = static_cast<float>(ArgNumber(state, 7));
    // The rotation comes first in the product, so the object turns about its own origin and is
    // then moved; the other order would swing its position around the parent's origin. The script
    // passes the position in arguments 2 to 4 and yaw, pitch and roll in 5 to 7.
    object->SetParentMatrix(MatrixRotationYawPitchRoll(yaw, pitch, roll) * MatrixTranslation(x, y, z));
    object->UpdateTransform();
    return 0;
}

// The search starts at the object itself, so its own name returns the same object. FindObject
// differs in this and in handing over a reference.
int GetChildObject(lua_State* state)
{
    const char* name = ArgCheckedString(state, 2);
    CPGameObject* object = ArgGameObject(state, 1);
    PushHandle(state, object ? FindInSubtree(*object, name) : nullptr);
    return 1;
}

int SetVisible(lua_State* state)
{
    if (CPGameObject* object = ArgGameObject(state, 1))
        object->SetVisible(ArgBoolean(state, 2));
    return 0;
}

int SetCollision(lua_State* state)
{
    if (CPGameObject* object = ArgGameObject(state, 1))
        object->SetCollision(ArgBoolean(state, 2));
    return 0;
}

// The name is a game path below Data\Meshes, so it cannot leave the working folder.
int LoadRenderObject(lua_State* state)
{
    const char* name = ArgCheckedString(state, 1);
    // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    const int baseOrder = TruncateToInt(ArgCheckedNumber(state, 2));
    if (!CPRenderObjectManager::Instance) {
        PushHandle(state, nullptr);
        return 1;
    }
    // Load and PushHeldHandle stay in one expression, so a temporary pointer returned by Load
    // still holds the object while the script's reference is taken.
    return PushHeldHandle(state, CPRenderObjectManager::Instance->Load(name, baseOrder).Get());
}

// A dynamic object is drawn only in the frames it is passed here.
int DrawDynamicObject(lua_State* state)
{
    CPGameObject* object = ArgGameObject(state, 1);
    if (!object || !CPRender::Instance)
        return 0;
    if (const CPPtr<CPRenderBlock> block = CPRender::Instance->GetDynamicBlock())
        block->AddObjectTree(CPPtr<CPGameObject>(object));
    return 0;
}

// The script passes object, name, speed, plays, report frame and listener, in that order.
int SetAnimation(lua_State* state)
{
    const SPAnimationArgs args{ArgString(state, 2), static_cast<float>(ArgNumber(state, 3)), ArgInteger(state, 4),
                               ArgInteger(state, 5), ArgHandle(state, 6)};
    PlayAnimation(ArgGameObject(state, 1), args);
    return 0;
}

// An object without a parent gives an empty handle, the same answer as an empty argument.
int GetParentObject(lua_State* state)
{
    CPGameObject* object = ArgGameObject(state, 1);
    PushHandle(state, object ? object->GetParent().Get() : nullptr);
    return 1;
}

int ActivateObject(lua_State* state)
{
    if (CPGameObject* object = ArgGameObject(state, 1))
        object->Activate(ArgInteger(state, 2));
    return 0;
}

int DeactivateObject(lua_State* state)
{
    if (CPGameObject* object = ArgGameObject(state, 1))
        object->Deactivate();
    return 0;
}

// Equals SetAnimation with speed 1 and report frame -1, so plays and listener move up to arguments
// 3 and 4.
int StartAnimation(lua_State* state)
{
    const SPAnimationArgs args{ArgString(state, 2), 1.0f, ArgInteger(state, 3), -1, ArgHandle(state, 4)};
    PlayAnimation(ArgGameObject(state, 1), args);
    return 0;
}

// Never the object itself; the result carries one reference for the script.
int FindObject(lua_State* state)
{
    const char* name = ArgCheckedString(state, 2);
    CPGameObject* object = ArgGameObject(state, 1);
    if (!object) {
        PushHandle(state, nullptr);
        return 1;
    }
    return PushHeldHandle(state, object->FindChild(name).Get());
}

}  // namespace ScriptApi
