// Commands sent, fetched and read by scripts; objects loaded, found, referenced, shown, placed,
// drawn and activated through the script functions; and the working folder as the limit of what
// a description name reaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Core/Log.h"
#include "ScriptApiFixture.h"

namespace {
// Drives the script functions from the caller's Lua state and checks their effect on the C++
// objects, chiefly on reference counts. Log lines are collected because a refused Release raises
// no error and shows itself only there.
class CommandAndObjectFunctionsTest : public ScriptApiFixture {
protected:
    // The game object a global of the caller's state names.
    CPGameObject* ObjectOf(const char* global) { return GlobalObject<CPGameObject>(global); }
    // Runs a script of that source for one frame: it loads a box, takes one more reference and
    // sends the caller the box's handle, which the caller fetches here.
    CPGameObject* RunHolder(CPPtr<CPLuaScript>& holder, const std::string& ending)
    {
        TempWorkingFolder::PutFile("Data/Scripts/holder.lua",
                                   "local box = LoadRenderObject('box.rdf', 20) AddRef(box) "
                                   "SendCommandByName('caller', 'held', PointerToString(box)) " + ending);
        holder = MakeManaged<CPLuaScript>("holder", "level");
        holder->Load("holder");
        holder->Start();
        // One update is enough for the script to load the box, send its command and reach the
        // given ending.
        holder->Update();
        // Without a command the holder failed before it could send, and the null returned here
        // makes the calling test stop.
        if (Call("SetNextCommand(globalObject)") != "true")
            return nullptr;
        // The parameter text is turned back into an address and checked against the live objects.
        // A box with no references left is still found while it is pending, before garbage is
        // collected, so tests can ask it for IsPending.
        return dynamic_cast<CPGameObject*>(HandleFromText(Call("GetCurrentParams(globalObject)").c_str()));
    }
    int RefusalsLogged() const
    {
        int refusals = 0;
        for (const std::string& line : log)
            refusals += line.find("Release of a reference it does not hold refused") != std::string::npos;
        return refusals;
    }
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it is removed before the fixture goes away.
        CPLog::SetSink({});
        ScriptApiFixture::TearDown();
    }
    std::vector<std::string> log;
};
}  // namespace

TEST_F(CommandAndObjectFunctionsTest, CommandsAreFetchedOldestFirstWithTheirParameters)
{
    // The first two commands reach the caller, by name and by category. The third is addressed to
    // a name with a capital letter and is dropped without an error.
    ASSERT_EQ(Run("SendCommandByName('caller', 'first', 'a, \"b,c\" ,d')"
                  "SendCommandByCategory('interface', 'second', '')"
                  "SendCommandByName('Caller', 'lost', 'x')"),
              "");
    EXPECT_EQ(Call("SetNextCommand(globalObject)"), "true");
    EXPECT_EQ(Call("GetCurrentCommand(globalObject)"), "first");
    // Parameters are split at commas outside quotes and trimmed, so the text sent becomes a, then
    // b,c, then d.
    EXPECT_EQ(Call("GetCurrentParams(globalObject)"), "a|b,c|d");
    EXPECT_EQ(Call("SetNextCommand(globalObject)"), "true");
    // select counts the values: an empty parameter text gives none at all, not one empty string.
    EXPECT_EQ(Call("GetCurrentCommand(globalObject), select('#', GetCurrentParams(globalObject))"), "second|0");
    EXPECT_EQ(Call("SetNextCommand(globalObject)"), "false") << "a name in capitals reaches nobody";
    // A fetch that finds nothing also clears the current command, so second does not linger.
    EXPECT_EQ(Call("GetCurrentCommand(globalObject)"), "");
}

TEST_F(CommandAndObjectFunctionsTest, AnObjectsScriptGetsTheCommandsSentToTheObject)
{
    CPPtr<CPGameObject> carrier = MakeManaged<CPGameObject>("carrier");
    // From here a command sent to the object lands in the caller's queue, which is why the caller
    // can fetch it below.
    carrier->SetScript(caller);
    SetHandle("carrier", carrier.Get());
    ASSERT_EQ(Run("SendCommandByObject(carrier, 'hit', '2.5')"), "");
    EXPECT_EQ(Call("SetNextCommand(globalObject), GetCurrentCommand(globalObject), GetCurrentParams(globalObject)"),
              "true|hit|2.5");
}

TEST_F(CommandAndObjectFunctionsTest, StopScriptAndKillAllTasksSetKillFlags)
{
    // KillAllTasks works through the kernel, so the timer has to be one of its tasks to be
    // reached.
    ASSERT_TRUE(CPKernel::Instance->AddTask(timer));
    ASSERT_EQ(Run("StopScript(globalObject)"), "");
    EXPECT_TRUE(caller->IsKilled());
    EXPECT_FALSE(timer->IsKilled());
    ASSERT_EQ(Run("KillAllTasks()"), "");
    EXPECT_TRUE(timer->IsKilled());
}

TEST_F(CommandAndObjectFunctionsTest, LoadAndFindHandOutAReferenceTheOthersBorrow)
{
    ASSERT_EQ(Run("box = LoadRenderObject('box.rdf', 20) same = GetChildObject(box, 'box') child = GetChildObject(box, 'lid')"),
              "");
    CPGameObject* box = ObjectOf("box");
    CPGameObject* lid = ObjectOf("child");
    ASSERT_TRUE(box && lid);
    EXPECT_EQ(box->RefCount(), 1) << "the script's own reference";
    // The lid already has references from the engine's side, so the test compares against this
    // count and not against a fixed number.
    const int held = lid->RefCount();
    ASSERT_EQ(Run("lid = FindObject(box, 'lid') parent = GetParentObject(lid) none = FindObject(box, 'box')"), "");
    EXPECT_EQ(ObjectOf("lid"), lid);
    EXPECT_EQ(lid->RefCount(), held + 1) << "one more, the script's";
    EXPECT_EQ(ObjectOf("same"), box) << "GetChildObject looks at the object itself first";
    EXPECT_EQ(ObjectOf("parent"), box);
    EXPECT_EQ(Call("PointerToString(none)"), "0") << "FindObject never gives the object itself";
    EXPECT_EQ(Call("PointerToString(StringToPointer(PointerToString(box))) == PointerToString(box)"), "true");

    // The box goes from 1 to 2 with AddRef, back to 1, and to 0 with the last Release. The lid
    // loses the one reference FindObject gave.
    ASSERT_EQ(Run("AddRef(box) Release(box) Release(lid) Release(box)"), "");
    EXPECT_EQ(lid->RefCount(), held);
    // The object can still be read here because one without references is only pending until
    // CollectGarbage deletes it.
    EXPECT_TRUE(box->IsPending()) << "the last reference given back";
}

TEST_F(CommandAndObjectFunctionsTest, AScriptGivesBackOnlyTheReferencesItHolds)
{
    ASSERT_EQ(Run("box = LoadRenderObject('box.rdf', 20) lid = GetChildObject(box, 'lid')"), "");
    CPGameObject* box = ObjectOf("box");
    CPGameObject* lid = ObjectOf("lid");
    ASSERT_TRUE(box && lid);
    const int engineHeld = lid->RefCount();

    // GetChildObject lends its handle without a reference, so both releases are refused and the
    // count stays as it was.
    ASSERT_EQ(Run("Release(lid) Release(lid)"), "");
    EXPECT_EQ(lid->RefCount(), engineHeld) << "a borrowed handle is the engine's";
    EXPECT_EQ(RefusalsLogged(), 2);
    // The first Release matches the AddRef and is accepted; the second is refused and brings the
    // total to 3.
    ASSERT_EQ(Run("AddRef(lid) Release(lid) Release(lid)"), "");
    EXPECT_EQ(lid->RefCount(), engineHeld);
    EXPECT_EQ(RefusalsLogged(), 3) << "only the reference AddRef gave goes back";
    // Loading gave the script one reference to the box. The first Release returns it, and the
    // second is the fourth refusal.
    ASSERT_EQ(Run("Release(box) Release(box)"), "");
    EXPECT_TRUE(box->IsPending());
    EXPECT_EQ(RefusalsLogged(), 4);
}

TEST_F(CommandAndObjectFunctionsTest, WhatAScriptStillHoldsGoesBackWhenItEnds)
{
    // Three ways for a script to end: running off its last line, a Lua error, and a yield with a
    // value the engine does not expect.
    for (const char* ending : {"", "error('stopped')", "coroutine.yield('not seven')"}) {
        SCOPED_TRACE(ending);
        CPPtr<CPLuaScript> holder;
        CPGameObject* box = RunHolder(holder, ending);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(holder->IsDone());
        EXPECT_TRUE(box->IsPending()) << "both references given back";
    }

    CPPtr<CPLuaScript> holder;
    CPGameObject* box = RunHolder(holder, "while true do Update() end");
    ASSERT_NE(box, nullptr);
    // One reference comes from LoadRenderObject and one from AddRef.
    EXPECT_EQ(box->RefCount(), 2) << "a running script keeps what it holds";
    holder = nullptr;
    CPManagedObject::CollectGarbage();
    // IsManaged is given the bare address, since the box is gone and must not be dereferenced. A
    // single collection removed both the script and the box it released.
    EXPECT_FALSE(CPManagedObject::IsManaged(box)) << "a deleted script gives back what it held";
}

TEST_F(CommandAndObjectFunctionsTest, ADescriptionNameReachesNothingOutsideTheWorkingFolder)
{
    // The mesh exists inside the folder, so if the outside description were read, it would not
    // fall back to the box merely for lack of a mesh.
    PutMesh("other.msh", MeshFile({PlainPart("other", Triangle())}));
    const std::filesystem::path outside = std::filesystem::current_path().parent_path() / "outside.rdf";
    TempWorkingFolder::PutFile(outside.string(), "mesh = other.msh\n");
    const std::string relative = "../../../" + outside.filename().string();
    // The same file is named by a climbing relative path, by its absolute path and with
    // backslashes, since a check might catch one spelling and miss another.
    for (const std::string& name : {relative, outside.string(), std::string("..\\..\\..\\outside.rdf")}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Run("far = LoadRenderObject('" + name + "', 20)"), "");
        CPGameObject* far = ObjectOf("far");
        ASSERT_NE(far, nullptr) << "the fallback object";
        EXPECT_EQ(far->Name(), "box");
        Run("Release(far)");
    }
    // The file lies beside the working folder and not in it, so the test removes it itself.
    std::filesystem::remove(outside);
}

TEST_F(CommandAndObjectFunctionsTest, FlagsPlacementDrawingAndActivation)
{
    // In Lua 0 counts as true and nil as false, so the box stays visible but loses its collision.
    ASSERT_EQ(Run("box = LoadRenderObject('box.rdf', 20) SetVisible(box, 0) SetCollision(box, nil)"
                  "SetPTransformation(box, 1, 2, 3, 0, 0, 0) DrawDynamicObject(box)"),
              "");
    CPGameObject* box = ObjectOf("box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible()) << "0 is a true boolean";
    EXPECT_FALSE(box->HasCollision());
    // The translation sits in row 3 of the matrix: x = 1 in column 0 and z = 3 in column 2.
    EXPECT_FLOAT_EQ(box->WorldMatrix()[3][0], 1.0f);
    EXPECT_FLOAT_EQ(box->WorldMatrix()[3][2], 3.0f);
    EXPECT_GT(m_block->FrameGroupCount(), 0) << "drawn in this frame's dynamic block";
    ASSERT_EQ(Run("ActivateObject(box, 300)"), "");
    EXPECT_TRUE(box->IsActive());
    ASSERT_EQ(Run("DeactivateObject(box) Release(box)"), "");
    // The script has given back its reference, but the box is still pending, so its flag can be
    // read.
    EXPECT_FALSE(box->IsActive());
}
