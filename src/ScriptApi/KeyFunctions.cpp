#include "ScriptApi/KeyFunctions.h"

#include <string>
#include <vector>

#include <lua.hpp>

#include "Core/GlobalTimer.h"
#include "Input/NInput.h"
#include "ScriptApi/ScriptArgs.h"
#include "World/GameData.h"

namespace {
// "undefined", "Space" and "Enter" are shown with their string-table texts; a text the table
// lacks is empty and leaves an empty entry behind.
std::string DisplayForm(const std::string& text)
{
    const char* key = text == "undefined" ? "undefined" : text == "Space" ? "space" : text == "Enter" ? "enter" : nullptr;
    if (!key)
        return text;
    return CPGameData::Instance ? CPGameData::Instance->GetString(key) : std::string();
}

void PushTable(lua_State* state, const std::vector<std::string>& texts)
{
    lua_createtable(state, static_cast<int>(texts.size()), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        PushText(state, texts[i]);
        lua_rawseti(state, -2, static_cast<int>(i + 1));
    }
}
}  // namespace

namespace ScriptApi {

// The count is that of distinct actions; the tables follow Actions.cfg line by line, so an
// action named on two lines is listed twice.
int GetActionNames(lua_State* state)
{
    std::vector<std::string> keys;
    std::vector<std::string> labels;
    std::size_t count = 0;
    if (CNInput* input = CNInput::Instance) {
        count = input->ActionTable().size();
        for (const std::string& action : input->ActionOrder()) {
            const auto entry = input->ActionTable().find(action);
            if (entry == input->ActionTable().end())
                continue;
            keys.push_back(DisplayForm(entry->second.keyName));
            labels.push_back(DisplayForm(entry->second.label));
        }
    }
    lua_pushnumber(state, static_cast<lua_Number>(count));
    PushTable(state, keys);
    PushTable(state, labels);
    return 3;
}

// The first text is the label of the action that gets the key.
int SetAction(lua_State* state)
{
    const char* label = ArgString(state, 1);
    const char* keyName = ArgString(state, 2);
    if (CNInput::Instance)
        CNInput::Instance->SetAction(label, keyName);
    return 0;
}

int SetAssignKey(lua_State* state)
{
    if (CNInput::Instance)
        CNInput::Instance->StartKeyAssign();
    return 0;
}

int SaveActions(lua_State* state)
{
    if (CNInput::Instance)
        CNInput::Instance->SaveActions();
    return 0;
}

int SetActions(lua_State* state)
{
    const bool on = ArgBoolean(state, 1);
    if (CNInput::Instance)
        CNInput::Instance->SetActionsEnabled(on);
    CPGlobalTimer::DeltaTime = 0.0f;
    return 0;
}

}  // namespace ScriptApi
