// What a script's standard libraries may reach: files only under the working folder, through the
// file layer; no processes; os.exit ends the game as closing the window does; no precompiled code.
#include "Script/ScriptSandbox.h"

#include <filesystem>

#include "Core/Kernel.h"
#include "Platform/Window.h"
#include "ScriptFixture.h"
#include "Support/Fuzz.h"

namespace {
// One sandbox rule as a piece of Lua. The body reports through the global ok, which the test reads
// back from the script's state once the frame has run.
struct SandboxCase {
    const char* what;
    const char* body;  // sets `ok` to 1 when the library behaved as it must
};

// The bodies follow how a library reports refusal. io.open and os.remove return nil, so nil gives
// 1; io.lines and io.output raise an error, so pcall returning false gives 1. os.execute() without
// a command asks whether a shell exists, and 0 means none. The load case needs its given flag
// because load calls the reader repeatedly until it returns nil, so the code is handed over once.
const SandboxCase kCases[] = {
    {"writes and reads a data file in any letter case",
     "local f = io.open('data\\\\Notes.TXT', 'w') f:write('kept') f:close() "
     "local g = io.open('DATA/notes.txt') ok = (g:read('*a') == 'kept') and 1 or 0 g:close()"},
    {"io.open refuses a path out of the folder", "ok = (io.open('../outside.txt', 'w') == nil) and 1 or 0"},
    {"io.open refuses an absolute path", "ok = (io.open('/tmp/kestrava-sandbox.txt', 'w') == nil) and 1 or 0"},
    {"io.lines refuses a path out of the folder", "ok = pcall(io.lines, '../outside.txt') and 0 or 1"},
    {"io.output refuses a path out of the folder", "ok = pcall(io.output, '/tmp/kestrava-sandbox.txt') and 0 or 1"},
    {"os.remove refuses a path out of the folder", "ok = (os.remove('../outside.txt') == nil) and 1 or 0"},
    {"os.rename refuses a target out of the folder",
     "io.open('Data/a.txt', 'w'):close() ok = (os.rename('data/A.txt', '../b.txt') == nil) and 1 or 0"},
    {"io.popen runs nothing", "ok = (io.popen('touch popen-ran') == nil) and 1 or 0"},
    {"os.execute runs nothing", "ok = (os.execute('touch execute-ran') ~= 0 and os.execute() == 0) and 1 or 0"},
    {"loadfile reads through the file layer",
     "local f = io.open('Data/chunk.lua', 'w') f:write('return 5') f:close() "
     "ok = (loadfile('DATA\\\\CHUNK.lua')() == 5) and 1 or 0"},
    {"loadfile and dofile refuse a path out of the folder",
     "ok = (loadfile('/etc/hostname') == nil and not pcall(dofile, '../x.lua')) and 1 or 0"},
    {"loadstring refuses precompiled code",
     "ok = (loadstring(string.dump(function() return 1 end)) == nil and loadstring('return 2')() == 2) and 1 or 0"},
    {"load refuses precompiled code",
     "local code = string.dump(function() return 1 end) local given = false "
     "ok = (load(function() if given then return nil end given = true return code end) == nil) and 1 or 0"},
};
}  // namespace

class ScriptSandboxTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The folder is made with a capital D, so cases that write data or DATA also test that
        // folder names are matched in any letter case.
        std::filesystem::create_directories("Data");
    }
};

TEST_F(ScriptSandboxTest, LibrariesReachOnlyTheGameFolderAndRunNoProcess)
{
    for (const SandboxCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Setting ok to 0 first means that a body stopped by an error before its last assignment
        // counts as a failure.
        CPPtr<CPLuaScript> script = Loaded("sandbox", std::string("ok = 0 ") + c.body);
        ASSERT_TRUE(script->Start());
        RunFrame(*script);
        EXPECT_EQ(Global(*script, "ok"), 1);
    }
    // A nil result alone does not prove that nothing happened, so the disk is checked for the
    // files that the refused calls would have left behind.
    EXPECT_FALSE(std::filesystem::exists("popen-ran"));
    EXPECT_FALSE(std::filesystem::exists("execute-ran"));
    EXPECT_FALSE(std::filesystem::exists("../outside.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/kestrava-sandbox.txt"));
}

TEST_F(ScriptSandboxTest, OsExitEndsTheGameAsClosingTheWindowDoes)
{
    // Messages left from earlier would satisfy the PeekMessage check below, so the queue is
    // emptied first. It is emptied again at the end to keep the quit message from later tests.
    Platform::ClearMessages();
    CPKernel kernel;
    // This script loops without end, so its kill flag has to come from the other script's os.exit.
    CPPtr<CPLuaScript> other = Loaded("other", "while true do Update() end");
    kernel.AddTask(other);
    CPPtr<CPLuaScript> script = Loaded("quitter", "before = 1 os.exit(3) after = 1");
    ASSERT_TRUE(kernel.AddTask(script));
    RunFrame(*script);

    EXPECT_EQ(Global(*script, "before"), 1);
    // The assignment to after is not reached, and Global gives -1 for a number that was not set.
    EXPECT_EQ(Global(*script, "after"), -1) << "the script ends where it asked to exit";
    EXPECT_TRUE(script->IsDone());
    EXPECT_TRUE(other->IsKilled()) << "every task is killed, so the loop ends and settings are saved";
    Platform::Message message;
    // PeekMessage shows that a message is waiting; GetMessage then returns false, which is how a
    // message loop learns that it should quit.
    ASSERT_TRUE(Platform::PeekMessage(message));
    EXPECT_FALSE(Platform::GetMessage(message)) << "the quit message is posted";
    Platform::ClearMessages();
}

TEST_F(ScriptSandboxTest, APrecompiledScriptFileIsRefusedWithALogLine)
{
    // The text opens with the signature of precompiled Lua code. The zero bytes are added by
    // count, because a string literal would be cut at the first of them.
    CPPtr<CPLuaScript> script = Loaded("compiled", std::string("\x1bLua\x51") + std::string(40, '\0'));
    // Start still succeeds: the refusal is logged, and the script is marked done and killed once
    // the frame below resumes it.
    ASSERT_TRUE(script->Start());
    RunFrame(*script);
    EXPECT_TRUE(Logged(CPLog::kError, "Precompiled script refused - Data\\Scripts\\compiled.lua"));
    EXPECT_TRUE(script->IsDone());
    EXPECT_TRUE(script->IsKilled()) << "it fails at its first resume, as a script that did not compile";
}

// Every wrapper that takes a path, given paths and modes made from any bytes: each call is answered
// or refused inside the working folder. Files are only created, never filled, so what dofile may
// find runs nothing; loadstring only compiles.
TEST_F(ScriptSandboxTest, TheFileFunctionsTakeAnyPathAndModeWithoutHarm)
{
    // The file calls sit inside pcall, so one that raises an error does not keep the rest from
    // running. mode doubles as a second path for os.rename and os.remove. The last line puts the
    // default input and output back to the standard streams, so a file chosen in one round is not
    // still the default in the next.
    const char* const kCalls =
        "local path, mode = ...\n"
        "pcall(function() local f = io.open(path, mode) if f then f:close() end end)\n"
        "pcall(io.lines, path) pcall(io.input, path) pcall(io.output, path)\n"
        "pcall(loadfile, path) pcall(dofile, path) pcall(loadstring, path)\n"
        "pcall(os.rename, path, mode) pcall(os.remove, path) pcall(os.remove, mode)\n"
        "io.input(io.stdin) io.output(io.stdout)\n";
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    // Has to follow luaL_openlibs, which would otherwise put the standard functions back over the
    // confined ones.
    ConfineScriptLibraries(state);
    SPFuzzInput input;
    input.valid = "Data/notes.txt\nw";
    input.fragments = {"../", "/", "\\", "..", "Data", "data\\", "w", "r", "a+", "rb", "w+b", ".lua", "\n"};
    input.symbols = "\n/\\.:rwab+";
    FuzzReader(input, [&](const std::vector<char>& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        // The first newline divides path from mode: "Data/notes.txt\nw" gives Data/notes.txt and
        // w. Without a newline the whole text is the path and the mode is r. Both are pushed as C
        // strings, so they end at their first zero byte.
        const std::size_t split = text.find('\n');
        ASSERT_EQ(luaL_loadstring(state, kCalls), 0);
        lua_pushstring(state, text.substr(0, split).c_str());
        lua_pushstring(state, split == std::string::npos ? "r" : text.substr(split + 1).c_str());
        // The errors of the file calls are caught inside the chunk, so a failure here means that
        // the chunk itself broke.
        EXPECT_EQ(lua_pcall(state, 2, 0, 0), 0) << lua_tostring(state, -1);
        // Drops the error message that a failed call leaves, so the stack does not grow over the
        // rounds.
        lua_settop(state, 0);
    });
    lua_close(state);
    EXPECT_FALSE(std::filesystem::exists("../notes.txt"));
}
