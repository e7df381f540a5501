// The interface functions on a small screen of two windows, a button, a text item and two cursors
// created by the calling script: windows shown, hidden, moved and read back, buttons locked under
// the mouse, texts and string-table texts written, cursors switched, and every function quiet for
// handles that are not screens.
#include <gtest/gtest.h>

#include <string>

#include "Interface/Interface.h"
#include "ScriptApiFixture.h"

namespace {
// Calls the interface functions as a script would and then looks at the same screen from C++ to
// see what changed. The text below is the screen's definition; SetUp writes it to a file, has the
// calling script create the screen from it and adds a second handle, obj, to an object that is no
// screen. The script owns the screen, while the tests use a plain pointer that stays good until
// TearDown releases it. Many checks are tables of calls with their expected results, run in order
// on one screen, so a row can depend on those before it.
constexpr const char* kScreen =
    "caller\r\ninterface.tga,256,256\r\nlight,off\r\n\r\n"
    "window\r\npanel 10,20,100,50,0,0,128,128\r\n"
    "button\r\nok 30,40,60,20,0,0,8,8\r\nok 30,40,60,20,0,8,8,8\r\nok 30,40,60,20,0,16,8,8\r\n"
    "text\r\nlabel menu,5,6,Hello\r\n"
    "cursor\r\narrow box.rdf\r\ncursor\r\nhand box.rdf\r\n";

class InterfaceFunctionsTest : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        // The file has to be there before the screen is created; the name test finds test1024.int.
        TempWorkingFolder::PutFile("Data/Interface/test1024.int", kScreen);
        screen = CreateScreen("screen", "test");
        ASSERT_NE(screen, nullptr);
        object = CPRenderObjectManager::Instance->Load("box.rdf", 20);
        SetHandle("obj", object.Get());
    }
    void TearDown() override
    {
        // The script's reference is the only one, so it is the script that gives the screen up.
        Run("Release(screen)");
        object = nullptr;
        ScriptApiFixture::TearDown();
    }

    // Not an owner: a counted pointer here would raise the reference count that one of the tests
    // expects to be 1.
    CPInterface* screen = nullptr;
    // A real managed object of another type, for checking that a valid handle alone is not enough.
    CPPtr<CPGameObject> object;
};

struct FunctionCase {
    const char* call;
    const char* results;  // joined by "|"; null: an argument error
};

}  // namespace

// Only the script's global holds the screen after creation, so the count is 1; the screen's name
// is the one asked for, without the 1024 of the file.
TEST_F(InterfaceFunctionsTest, TheHandleCarriesTheScriptsReference)
{
    EXPECT_EQ(screen->RefCount(), 1);
    EXPECT_EQ(screen->Name(), "test");
    EXPECT_EQ(Call("PointerToString(screen) ~= '0'"), "true");
}

TEST_F(InterfaceFunctionsTest, WindowsAreShownHiddenAndMovedByName)
{
    // The rows run in order, and the reads see the moves made above them. The shop variant takes
    // half a pixel off each coordinate, so 7, 8 reads back as 6.5, 7.5. Names are case-sensitive:
    // 'Panel' finds nothing and gives 0, 0, as a missing name does.
    const FunctionCase cases[] = {
        {"SetWindowVisible(screen, 'panel', false)", ""},
        {"SetWindowPosition(screen, 'ok', 200, 300.5)", ""},
        {"GetWindowPosition(screen, 'ok')", "200|300.5"},
        {"SetWindowPositionShop(screen, 'panel', 7, 8)", ""},
        {"GetWindowPosition(screen, 'panel')", "6.5|7.5"},
        {"GetWindowPosition(screen, 'Panel')", "0|0"},
        {"GetWindowPosition(screen)", "0|0"},
        {"SetWindowPosition(screen, 'nothing', 1, 2)", ""},
    };
    for (const FunctionCase& c : cases)
        EXPECT_EQ(Call(c.call), c.results) << c.call;
    EXPECT_FALSE(screen->FindWindow("panel")->IsVisible());
    EXPECT_EQ(Call("SetWindowVisible(screen, 'panel', 0)"), "");
    EXPECT_TRUE(screen->FindWindow("panel")->IsVisible()) << "0 is true to the scripts";
    EXPECT_FALSE(screen->FindWindow("nothing")) << "a lookup creates no window";
}

TEST_F(InterfaceFunctionsTest, ALockedButtonUnderTheMouseLosesTheHover)
{
    const CPPtr<CPWindow> ok = screen->FindWindow("ok");
    screen->Activate(450);
    // The middle is taken from the window itself, so the mouse is over the button wherever the
    // screen placed it.
    screen->OnMouseMove(ok->X() + ok->Width() / 2, ok->Y() + ok->Height() / 2);
    // The hover has to be there first, or its absence after the lock would prove nothing.
    ASSERT_EQ(screen->HoverWindow(), screen->FindWindow("ok"));
    EXPECT_EQ(Call("LockButton(screen, 'ok')"), "");
    EXPECT_FALSE(screen->FindWindow("ok")->IsEnabled());
    EXPECT_FALSE(screen->HoverWindow());
    // The cast holds because the definition declares ok as a button. Locking also puts its state
    // back to normal, so it does not keep the look of a button under the mouse.
    EXPECT_EQ(static_cast<CPButton*>(screen->FindWindow("ok").Get())->GetState(), CPButton::kNormal);
    EXPECT_EQ(Call("UnlockButton(screen, 'ok')"), "");
    EXPECT_TRUE(screen->FindWindow("ok")->IsEnabled());
    EXPECT_EQ(Call("LockButton(screen, 'none')"), "");
}

TEST_F(InterfaceFunctionsTest, TextsAndStringTableTexts)
{
    // The percent sign has to arrive unchanged, which shows that the text is not used as a format
    // string.
    EXPECT_EQ(Call("SetText(screen, 'label', 'Sound 50%')"), "");
    EXPECT_EQ(screen->TextItems().at("label").text, "Sound 50%");
    EXPECT_EQ(Call("SetTextString(screen, 'label', 'space')"), "");
    EXPECT_EQ(screen->TextItems().at("label").text, "Probel");
    // The item does not exist, yet the key is still looked up, so fresh_key gets its entry in the
    // string table; the last check shows that no item was created.
    EXPECT_EQ(Call("SetTextString(screen, 'missing', 'fresh_key')"), "");
    // A key the table does not know replaces the old text with an empty one instead of leaving it.
    EXPECT_EQ(Call("SetTextString(screen, 'label', 'other_key')"), "");
    EXPECT_EQ(screen->TextItems().at("label").text, "");
    EXPECT_EQ(Call("GetString('enter')"), "Vvod");
    EXPECT_EQ(Call("GetString('fresh_key')"), "") << "the unknown key left an empty entry";
    EXPECT_EQ(screen->TextItems().count("missing"), 0u);
}

TEST_F(InterfaceFunctionsTest, ABorrowedCursorGivenBackStaysTheScreens)
{
    // A plain pointer on purpose: a counted one would keep the cursor alive and hide a reference
    // lost through the script.
    CPGameObject* arrow = screen->Cursors().at("arrow").Get();
    SetHandle("cursor", arrow);
    ASSERT_EQ(Call("SetCursor(screen, 'arrow')"), "");
    // Read after SetCursor, so a reference taken by making the cursor current is already in the
    // number.
    const int held = arrow->RefCount();
    ASSERT_EQ(Run("for i = 1, 4 do Release(cursor) end"), "");
    CPManagedObject::CollectGarbage();
    // Asks by address whether the object still exists, and stops the test if not, because the next
    // line reads through the pointer.
    ASSERT_TRUE(CPManagedObject::IsManaged(arrow));
    EXPECT_EQ(arrow->RefCount(), held);
    EXPECT_EQ(Call("UpdateInterface(screen)"), "") << "the screen draws its cursor";
}

TEST_F(InterfaceFunctionsTest, CursorsSwitchAndAnUnknownOneHidesThemAll)
{
    const CPPtr<CPGameObject> arrow = screen->Cursors().at("arrow");
    const CPPtr<CPGameObject> hand = screen->Cursors().at("hand");
    screen->OnMouseMove(33, 44);
    EXPECT_EQ(Call("SetCursor(screen, 'hand')"), "");
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_TRUE(hand->IsVisible());
    EXPECT_EQ(Call("GetCursor(screen)"), "hand");
    // An unknown name is still stored as the current one, but no cursor object belongs to it: the
    // old cursor is hidden and CurrentCursor is null.
    EXPECT_EQ(Call("SetCursor(screen, 'ghost')"), "");
    EXPECT_FALSE(hand->IsVisible());
    EXPECT_EQ(Call("GetCursor(screen)"), "ghost");
    EXPECT_FALSE(screen->CurrentCursor());
    EXPECT_NE(Call("SetCursor(screen)").find("bad argument"), std::string::npos);
}

TEST_F(InterfaceFunctionsTest, HandlesThatAreNoScreenAndBadNamesDoNothing)
{
    SetHandle("script", caller.Get());
    // The handles cover nil, a missing argument, managed objects of other types and a raw pointer
    // to no managed object. A name of the wrong type is an argument error even when the screen is
    // nil, as the SetCursor row with a table shows.
    const FunctionCase cases[] = {
        {"ActivateInterface(obj)", ""},
        {"UpdateInterface(script)", ""},
        {"UpdateInterface()", ""},
        {"UpdateInterfaceBuffers(junk)", ""},
        {"SetWindowVisible(obj, 'panel', false)", ""},
        {"SetWindowPosition(nil, 'panel', 1, 2)", ""},
        {"GetWindowPosition(obj, 'panel')", "0|0"},
        {"LockButton(script, 'ok')", ""},
        {"UnlockButton(nil, 'ok')", ""},
        {"SetText(obj, 'label', 'x')", ""},
        {"SetTextString(nil, 'label', 'space')", ""},
        {"GetCursor(obj)", ""},
        {"GetCursor()", ""},
        {"SetCursor(obj, 'hand')", ""},
        {"SetCursor(nil, {})", nullptr},
        {"EngineState(obj, true)", ""},
        {"EngineState(screen, false)", ""},
        {"InitGameInterface(screen)", ""},
        {"GetString()", ""},
        {"GetString({})", ""},
        {"CrossInterfaceRay(0.5, 0.5)", "false|handle:0|0|0|0"},
        {"CrossInterfaceRay()", "false|handle:0|0|0|0"},
        {"Fresh()", "true|0|0"},
        {"Fresh('../Interface/test', 0)", "true|0|0"},
        {"Fresh({}, {})", "true|0|0"},
        {"select(2, Fresh('test', 0)) > 0", "true"},
    };
    // A screen of its own, empty unless its name is a plain name of Data\Interface.
    ASSERT_EQ(Run("function Fresh(...) local s = CreateInterface(...) "
                  "local made, x, y = PointerToString(s) ~= '0', GetWindowPosition(s, 'panel') "
                  "Release(s) return made, x, y end"),
              "");
    // The address of the test itself: a pointer that is valid but names no managed object.
    lua_pushlightuserdata(caller->State(), this);
    lua_setglobal(caller->State(), "junk");
    // The helper Fresh and the global junk must exist before this loop, since the rows are only
    // text until they are called. Fresh reads the panel's position before it releases its screen:
    // 0, 0 means that nothing was loaded, while an x above 0 for 'test' shows that the panel was.
    for (const FunctionCase& c : cases) {
        const std::string results = Call(c.call);
        if (c.results)
            EXPECT_EQ(results, c.results) << c.call;
        else
            EXPECT_NE(results.find("bad argument"), std::string::npos) << c.call << ": " << results;
    }
    // The real screen must have kept its first state, since none of the refused calls was aimed at
    // it.
    EXPECT_TRUE(screen->FindWindow("panel")->IsVisible());
    EXPECT_TRUE(screen->FindWindow("ok")->IsEnabled());
    EXPECT_EQ(screen->TextItems().at("label").text, "Hello");
    // SetWindowVisible was called with false on this object, which must not have hidden it.
    EXPECT_TRUE(object->IsVisible());
}
