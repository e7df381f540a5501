// The scripts' video functions: PlayVideo starts a file of Data\Video in the video player, which
// shows it in the texture "video" and tells the interface scripts "video_end" at its end;
// StopVideo stops it. Nothing is reported to the script.
#pragma once

struct lua_State;

namespace ScriptApi {
// PlayVideo(file name: checked string).
int PlayVideo(lua_State* state);
// StopVideo().
int StopVideo(lua_State* state);
}  // namespace ScriptApi
