#include "ScriptApi/SettingsFunctions.h"

#include <cmath>

#include <lua.hpp>

#include "Core/Config.h"
#include "Core/Volume.h"
#include "Render/PRender.h"
#include "Sound/Audio.h"
#include "ScriptApi/ScriptArgs.h"
#include "World/GameData.h"

namespace {
constexpr float kLeastBrightness = 0.05f;

float g_brightness = ScriptApi::kInitialBrightness;

int PushNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}

// Through the sound system, which stores and applies it; without one only the setting changes.
int SetVolume(lua_State* state, void (CNAudio::*apply)(float), float& setting)
{
    const float volume = static_cast<float>(ArgNumber(state, 1));
    if (CNAudio::Instance)
        (CNAudio::Instance->*apply)(volume);
    else
        setting = ClampVolume(volume);
    return 0;
}
}  // namespace

namespace ScriptApi {

void ResetBrightness() { g_brightness = kInitialBrightness; }

int GetSoundVolume(lua_State* state) { return PushNumber(state, CPConfig::soundVolume); }

int GetMusicVolume(lua_State* state) { return PushNumber(state, CPConfig::musicVolume); }

// The sound system keeps volumes within 0 to 1, so config.cfg never holds one the curve mirrors.
int SetSoundVolume(lua_State* state) { return SetVolume(state, &CNAudio::SetSoundVolume, CPConfig::soundVolume); }

int SetMusicVolume(lua_State* state) { return SetVolume(state, &CNAudio::SetMusicVolume, CPConfig::musicVolume); }

int GetMouse(lua_State* state) { return PushNumber(state, CPConfig::mouse); }

// A value that is not a finite number would be written to config.cfg; it changes nothing.
int SetMouse(lua_State* state)
{
    const float mouse = static_cast<float>(ArgNumber(state, 1));
    if (std::isfinite(mouse))
        CPConfig::mouse = mouse;
    return 0;
}

int GetBrightness(lua_State* state) { return PushNumber(state, g_brightness); }

int SetBrightness(lua_State* state)
{
    const float value = static_cast<float>(ArgNumber(state, 1));
    g_brightness = value >= kLeastBrightness ? value : kLeastBrightness;
    if (!std::isfinite(g_brightness))
        g_brightness = kLeastBrightness;
    if (CPRender::Instance)
        CPRender::Instance->SetBrightness(g_brightness);
    return 0;
}

int GetScreenSize(lua_State* state)
{
    lua_pushnumber(state, CPConfig::screenWidth);
    lua_pushnumber(state, CPConfig::screenHeight);
    return 2;
}

int GetCurrentResolution(lua_State* state) { return PushNumber(state, CPConfig::screenWidth); }

int SetDifficult(lua_State* state)
{
    const bool difficult = ArgBoolean(state, 1);
    if (!CPGameData::Instance)
        return 0;
    CPGameData::Instance->SetDifficultFlag(difficult);
    CPGameData::Instance->LoadCoefficients();
    return 0;
}

int GetDifficult(lua_State* state)
{
    return PushNumber(state, CPGameData::Instance && CPGameData::Instance->Difficult() ? 1 : 0);
}

int GetDifficulty(lua_State* state)
{
    lua_pushboolean(state, 1);
    return 1;
}

// The value goes to the bloom setting, which the renderer reads when it starts.
int SetDifficulty(lua_State* state)
{
    CPConfig::bloom = ArgInteger(state, 1);
    return 0;
}

}  // namespace ScriptApi
