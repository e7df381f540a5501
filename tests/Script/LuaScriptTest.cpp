/*
 * Small Lua bodies are run frame by frame, and the numbers, flags and log messages they leave
 * behind are compared with the expected ones. The fixture writes a body to a file and loads it; a
 * test then starts the script, steps it with RunFrame and reads its globals through Global. A
 * resume that hands back a number keeps a script going, while another result marks it done. A
 * resume that fails with a string error also marks it killed, and the following RunFrame takes it
 * out of the kernel.
 */
#include "Script/LuaScript.h"

#include <cmath>

#include "Core/Random.h"
#include "Platform/CodePage.h"
#include "Script/ScriptHandle.h"
#include "ScriptFixture.h"
#include "Support/Fuzz.h"

namespace {
// "Error!" in code page 1251, as the run-time and compile failures are logged.
const std::string kError = "\xCE\xF8\xE8\xE1\xEA\xE0!\n";

// One script body with the state it must be in after a number of frames. The pairs of similar
// bodies mark the borders: yielding 7 goes on but yielding the string "7" ends the script, and an
// error carrying a table ends it without the kill and the log entry that a string brings.
struct BodyCase {
    const char* label;
    const char* body;
    // Enough frames for the stop to happen too. For "return of 7", frame 1 hands back a number and
    // so looks like a yield, frame 2 fails on the dead coroutine, and frame 3 stops the killed
    // script.
    int frames;
    // The value is -1 when the body never ran, since Global gives that for a global that is not a
    // number.
    double expectedFrames;  // the script's "frames" counter afterwards
    bool done;
    bool killed;
    // With null, the test demands that no run-time error heading was logged at level 0 at all.
    const char* loggedError;  // a part of the level-0 run-time error, or null for none
};

// Each body counts its resumes in "frames".
const BodyCase kBodies[] = {
    {"loop with Update", "frames = 0 while true do frames = frames + 1 Update() end", 5, 5, false, false, nullptr},
    {"return", "frames = (frames or 0) + 1 return", 5, 1, true, false, nullptr},
    {"return of 7", "frames = (frames or 0) + 1 return 7", 5, 1, true, true, "cannot resume dead coroutine"},
    {"error with a string", "frames = 1 Update() frames = 2 error('boom')", 5, 2, true, true, "boom"},
    {"error with a table", "frames = 1 error({})", 5, 1, true, false, nullptr},
    {"yield of 7", "frames = 0 while true do frames = frames + 1 coroutine.yield(7) end", 5, 5, false, false, nullptr},
    {"yield of 7.5", "frames = 0 while true do frames = frames + 1 coroutine.yield(7.5) end", 5, 5, false, false, nullptr},
    {"yield of \"7\"", "frames = 0 while true do frames = frames + 1 coroutine.yield('7') end", 5, 1, true, false, nullptr},
    {"yield of \"x\"", "frames = 0 while true do frames = frames + 1 coroutine.yield('x') end", 5, 1, true, false, nullptr},
    {"yield of nothing", "frames = 0 while true do frames = frames + 1 coroutine.yield() end", 5, 1, true, false, nullptr},
    {"compile error", "frames = = 1", 3, -1, true, true, "attempt to call"},
};
}  // namespace

class LuaScriptTest : public ScriptFixture {};

TEST_F(LuaScriptTest, ScriptBodiesReachTheirStateAndAnErrorEndsOnlyItsOwnScript)
{
    // The witness is a healthy script that runs beside each body in turn, to show that a failure
    // elsewhere does not disturb it.
    CPPtr<CPLuaScript> witness = Loaded("witness", "frames = 0 while true do frames = frames + 1 Update() end");
    ASSERT_TRUE(witness->Start());
    // This first frame sets the witness counter to 1. Without it the first reading would be -1,
    // and five frames later the counter would be 5 where the sum below gives 4.
    RunFrame(*witness);
    for (const BodyCase& c : kBodies) {
        SCOPED_TRACE(c.label);
        // Clearing before the load keeps messages of earlier bodies out of the checks, while those
        // from loading this one still count.
        log.clear();
        CPPtr<CPLuaScript> script = Loaded("body", c.body);
        // A script that is loaded but not started already counts as done.
        EXPECT_TRUE(script->IsDone());
        ASSERT_TRUE(script->Start());
        const double witnessBefore = Global(*witness, "frames");
        for (int i = 0; i < c.frames; ++i) {
            // Both get the same number of frames, even when the body ended early; RunFrame does
            // nothing more for a script that was killed and stopped.
            RunFrame(*script);
            RunFrame(*witness);
        }
        EXPECT_EQ(Global(*script, "frames"), c.expectedFrames);
        EXPECT_EQ(script->IsDone(), c.done);
        EXPECT_EQ(script->IsKilled(), c.killed);
        EXPECT_EQ(script->IsStarted(), !c.killed) << "a killed task leaves the kernel, others stay";
        if (c.loggedError)
            EXPECT_TRUE(Logged(0, kError) && Logged(0, c.loggedError));
        else
            EXPECT_FALSE(Logged(0, kError));
        EXPECT_EQ(Global(*witness, "frames"), witnessBefore + c.frames);
        EXPECT_FALSE(witness->IsDone());
    }
}

TEST_F(LuaScriptTest, AFinishedChunkIsNeverResumedAgain)
{
    // A second run of the chunk would make the counter 2, and a call of the returned function
    // would add 10, so a value of 1 rules out both.
    CPPtr<CPLuaScript> script = Loaded("once", "frames = (frames or 0) + 1 return function() frames = frames + 10 end");
    ASSERT_TRUE(script->Start());
    RunFrames(*script, 3);
    EXPECT_EQ(Global(*script, "frames"), 1);
    // Activated again while still in the kernel: Start refuses.
    EXPECT_FALSE(script->Start());
    RunFrames(*script, 2);
    // Taken out of the kernel and activated again: the dead coroutine fails at once, unrun.
    script->Stop();
    ASSERT_TRUE(script->Start());
    RunFrames(*script, 3);
    EXPECT_EQ(Global(*script, "frames"), 1);
    EXPECT_TRUE(script->IsKilled());
    EXPECT_TRUE(Logged(0, "cannot resume dead coroutine"));
}

TEST_F(LuaScriptTest, AFailedScriptStartedAgainFailsAtOnce)
{
    // The "or 0" lets a rerun show up as 2 instead of setting the counter to 1 again.
    CPPtr<CPLuaScript> script = Loaded("fails", "frames = (frames or 0) + 1 error('first')");
    ASSERT_TRUE(script->Start());
    // The first frame raises the error and the second stops the killed script, which is why it is
    // no longer started below.
    RunFrames(*script, 2);
    ASSERT_FALSE(script->IsStarted());
    ASSERT_TRUE(script->Start());
    log.clear();
    // RunFrame does not update a killed script, so an error can be logged here only if Start took
    // the killed mark off.
    RunFrames(*script, 2);
    EXPECT_EQ(Global(*script, "frames"), 1);
    EXPECT_TRUE(script->IsKilled());
    EXPECT_TRUE(Logged(0, kError));
}

TEST_F(LuaScriptTest, AScriptThatYieldedSomethingElseGoesOnWhenStartedAgain)
{
    CPPtr<CPLuaScript> script = Loaded("pauses", "frames = 1 coroutine.yield('x') frames = 2 Update() frames = 3");
    ASSERT_TRUE(script->Start());
    // The string ends the script in the first frame, and the other two frames do not resume it.
    RunFrames(*script, 3);
    EXPECT_EQ(Global(*script, "frames"), 1);
    script->Stop();
    ASSERT_TRUE(script->Start());
    // The coroutine was suspended and not dead, so it goes on behind its yield: the counter
    // becomes 2, and Update gives the frame back before it can become 3.
    RunFrames(*script, 1);
    EXPECT_EQ(Global(*script, "frames"), 2);
    EXPECT_FALSE(script->IsDone());
}

TEST_F(LuaScriptTest, LoadReportsMissingFilesAndCompileErrors)
{
    // The progress lines, written here in UTF-8, are logged in code page 1251.
    const std::string begins = Platform::Utf8ToCp1251("\nНачинается анализ скрипта - ");
    const std::string finished = Platform::Utf8ToCp1251("Анализ скрипта завершен - ");
    const std::string rule = " ------------------\n";
    CPPtr<CPLuaScript> missing = MakeManaged<CPLuaScript>();
    // A missing file gives a negative result and no state, but both progress lines are still
    // logged.
    EXPECT_LT(missing->Load("absent"), 0);
    EXPECT_EQ(missing->State(), nullptr);
    EXPECT_TRUE(Logged(3, begins + "Data\\Scripts\\absent.lua" + rule));
    EXPECT_TRUE(Logged(3, finished + "Data\\Scripts\\absent.lua" + rule));

    log.clear();
    PutScript("good", "x = 1");
    CPPtr<CPLuaScript> good = MakeManaged<CPLuaScript>();
    EXPECT_EQ(good->Load("good"), 0);
    EXPECT_TRUE(Logged(3, begins + "Data\\Scripts\\good.lua" + rule));
    EXPECT_TRUE(Logged(3, finished + "Data\\Scripts\\good.lua" + rule));
    EXPECT_NE(good->State(), nullptr);
    EXPECT_EQ(good->ClassName(), "CPLuaScript-good");

    log.clear();
    PutScript("broken", "x = = 1");
    CPPtr<CPLuaScript> broken = MakeManaged<CPLuaScript>();
    // A syntax error does not make Load fail: the result is 0, and the script breaks at its first
    // resume, as the "compile error" body shows.
    EXPECT_EQ(broken->Load("broken"), 0);
    // The syntax check names the script and the error; the real compile names the script.
    EXPECT_TRUE(Logged(0, "\xCE\xF9\xE8\xE1\xEA\xE0\nbroken - "));
    // The heading searched for above has F9 as its second byte where kError has F8, so neither
    // message can pass for the other.
    EXPECT_TRUE(Logged(0, "\n" + kError + "broken\n\n"));
}

TEST_F(LuaScriptTest, EachScriptSeesItsOwnHandleAndOnlyTheGameLibraries)
{
    // The body never yields, so one frame runs it to its end, and its globals stay readable in the
    // state. The "and 1 or 0" turns each answer into a number that Global can read.
    CPPtr<CPLuaScript> script = Loaded(
        "probe",
        "own = globalObject "
        "present = (io and os and string and math and table and coroutine and print) and 1 or 0 "
        "absent = (package == nil and debug == nil and require == nil) and 1 or 0");
    ASSERT_TRUE(script->Start());
    RunFrame(*script);
    lua_State* state = script->State();
    lua_getglobal(state, "own");
    EXPECT_EQ(ArgHandle(state, -1), script.Get());
    // Each value pushed by lua_getglobal is popped again, to leave the script's stack as it was.
    lua_pop(state, 1);
    EXPECT_EQ(Global(*script, "present"), 1);
    EXPECT_EQ(Global(*script, "absent"), 1);
    lua_getglobal(state, "Update");
    EXPECT_TRUE(lua_iscfunction(state, -1));
    lua_pop(state, 1);
}

TEST_F(LuaScriptTest, MathRandomDrawsFromTheGameGenerator)
{
    CPPtr<CPLuaScript> script = Loaded(
        "dice", "math.randomseed(1234) a = math.random() b = math.random(6) c = math.random(10, 12)");
    ASSERT_TRUE(script->Start());
    RunFrame(*script);
    // This is the fourth draw after the seed, as the script used up the first three.
    const int next = GameRand();

    GameSeedRand(1234);
    // Braced initializers are evaluated from left to right, so the fractions come in the order of
    // the script's calls.
    const double fractions[3] = {(GameRand() % kRandMax) / double(kRandMax), (GameRand() % kRandMax) / double(kRandMax),
                                 (GameRand() % kRandMax) / double(kRandMax)};
    EXPECT_EQ(Global(*script, "a"), fractions[0]);
    // The fraction stays below 1, so the result runs from 1 to 6; a fraction of 0.5 gives floor(3)
    // + 1 = 4.
    EXPECT_EQ(Global(*script, "b"), std::floor(fractions[1] * 6) + 1);
    // The range 10 to 12 holds three numbers, hence the factor 3; a fraction of 0.5 gives
    // floor(1.5) + 10 = 11.
    EXPECT_EQ(Global(*script, "c"), std::floor(fractions[2] * 3) + 10);
    EXPECT_EQ(GameRand(), next) << "scripts and engine share one sequence";
}

TEST_F(LuaScriptTest, ShutdownQueuesReleaseAllPastTheLimitAndResumesOnce)
{
    CPPtr<CPLuaScript> running = Loaded("running", "frames = 0 while true do frames = frames + 1 Update() end");
    CPPtr<CPLuaScript> idle = Loaded("idle", "frames = 0 while true do frames = frames + 1 Update() end");
    ASSERT_TRUE(running->Start());
    RunFrame(*running);
    // The loop runs one time more than kQueueLimit, which fills the queue to the last command it
    // takes; release_all then makes kQueueLimit + 2.
    for (size_t i = 0; i <= CPLuaScript::kQueueLimit; ++i)
        running->QueueCommand("tick", {});
    running->Stop();  // no longer started: sends are dropped, the shutdown command is not

    running->Shutdown();
    idle->Shutdown();
    ASSERT_EQ(running->Commands().size(), CPLuaScript::kQueueLimit + 2);
    EXPECT_EQ(running->Commands().back().command, "release_all");
    EXPECT_TRUE(running->Commands().back().parameters.empty());
    // One frame before the stop and one resume by Shutdown make 2.
    EXPECT_EQ(Global(*running, "frames"), 2);
    EXPECT_EQ(idle->Commands().size(), 1u);
    EXPECT_EQ(Global(*idle, "frames"), -1) << "a script never started never runs";
}

// Any bytes as a script file load into a state or a refusal the first resume reports; the chunk
// is not run, as a loop without Update never gives the frame back.
TEST_F(LuaScriptTest, ScriptFilesFromAnyBytesLoadOrAreRefused)
{
    // The capturing sink is replaced by an empty one, so that the messages of many loads do not
    // pile up in log.
    CPLog::SetSink([](int, const std::string&) {});
    // The fuzzing starts from a valid script and mixes in pieces that matter to the Lua loader,
    // such as the mark of a precompiled chunk and openings of long strings. The zero byte needs an
    // explicit length, as a plain literal would end at it.
    const SPFuzzInput input{"frames = 0\nwhile true do\n  frames = frames + 1 -- count\n  Update()\nend\n",
                            {"\x1bLua", "\x1bLuaQ", "end", "function", "[[", "]]", "--[[", "[==[", "\"", "\\", "..",
                             std::string(1, '\0')}};
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        PutScript("fuzz", std::string(bytes.begin(), bytes.end()));
        CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>();
        EXPECT_EQ(script->Load("fuzz"), 0);
        EXPECT_NE(script->State(), nullptr);
        // The reference must go before the collection, or the script of this run would stay alive
        // through it.
        script = nullptr;
        CPManagedObject::CollectGarbage();
    }, 750);
    // A minimum number of runs keeps the test from passing when hardly any input was tried.
    EXPECT_GT(runs, 20);
}
