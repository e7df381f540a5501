#include "ScriptApi/UtilityFunctions.h"

#include <string>
#include <vector>

#include <lua.hpp>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/ManagedObject.h"
#include "Core/Tokenizer.h"
#include "Render/PRender.h"
#include "Render/RenderNode.h"
#include "ScriptApi/ScriptArgs.h"

namespace {
void LogNodeCounter(CPLog* log, const SPNodeCounter& counter, const char* live, const char* added,
                    const char* deleted)
{
    CPLog::Print(log, CPLog::kError, live, counter.live);
    CPLog::Print(log, CPLog::kError, added, counter.added);
    CPLog::Print(log, CPLog::kError, deleted, counter.deleted);
}
}  // namespace

namespace ScriptApi {

int GetDeltaTime(lua_State* state)
{
    lua_pushnumber(state, CPGlobalTimer::DeltaTime);
    return 1;
}

int DumpObjects(lua_State* state)
{
    CPManagedObject::DumpObjects();
    CPLog* log = CPLog::Instance();
    using Kind = CPRenderNode::Kind;
    LogNodeCounter(log, CPRenderNode::AllNodes(), "Render nodes - %d\n", "Added render nodes - %d\n",
                   "Deleted render nodes - %d\n\n\n");
    LogNodeCounter(log, CPRenderNode::Nodes(Kind::Texture), "texture nodes - %d\n", "Added texture nodes - %d\n",
                   "Deleted texture nodes - %d\n\n\n");
    LogNodeCounter(log, CPRenderNode::Nodes(Kind::Effect), "effect nodes - %d\n", "Added effect nodes - %d\n",
                   "Deleted effect nodes - %d\n\n\n");
    LogNodeCounter(log, CPRenderNode::Nodes(Kind::Layer), "layer nodes - %d\n", "Added layer nodes - %d\n",
                   "Deleted layer nodes - %d\n\n\n");
    return 0;
}

// A handle that names no live object reads as empty and gives "0".
int PointerToString(lua_State* state)
{
    const std::string text = HandleToText(ArgHandle(state, 1));
    PushText(state, text);
    return 1;
}

// The text is honoured only when it names a live object; the handle is borrowed.
int StringToPointer(lua_State* state)
{
    PushHandle(state, HandleFromText(ArgCheckedString(state, 1)));
    return 1;
}

// The checked read turns a number argument into its text in place; the result is the value at
// the top of the stack, which with one argument is that argument.
int CheckString(lua_State* state)
{
    ArgCheckedString(state, 1);
    return 1;
}

int SplitString(lua_State* state)
{
    const char* text = ArgCheckedString(state, 1);
    const char* separator = ArgCheckedString(state, 2);
    std::vector<std::string> fields;
    CPTokenizer tokenizer(text, separator, true);
    for (std::string field; tokenizer.Next(field);)
        fields.push_back(field);
    return PushStrings(state, fields);
}

int SetFade(lua_State* state)
{
    if (CPRender::Instance)
        CPRender::Instance->SetFade(static_cast<float>(ArgNumber(state, 1)));
    return 0;
}

int ToInt(lua_State* state)
{
    lua_pushnumber(state, ArgInteger(state, 1));
    return 1;
}

}  // namespace ScriptApi
