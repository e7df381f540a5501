// The mouse from the scripted devices through the input task to the screens: which window is
// under the mouse, how buttons change their looks, and the "mouse_move", "window" and "button"
// commands the scripts get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Application.h"
#include "Input/InterfaceMouse.h"
#include "Input/NInput.h"
#include "InterfaceFixture.h"
#include "Platform/Input/Scripted/ScriptedInput.h"
#include "Platform/ScopedBackend.h"
#include "Render/RenderObject.h"

namespace {

using Commands = std::vector<std::string>;

// Texture columns of the looks in the 64 x 16 sheet: a plain window at 0, a button's normal,
// over and pressed looks at 16, 32 and 48.
constexpr float kNormal = 0.25f, kOver = 0.5f, kPressed = 0.75f;

// A window "back" under everything, a window "top", a button "ok" over it, a second button
// "later" overlapping "ok" and reaching out of "back", a hidden window and a button "locked".
// Every window lies half a pixel up and left of its layout place.
const char* const kScreen =
    "window\nback 0,0,300,200,0,0,16,16\n"
    "window\ntop 100,0,100,100,0,0,16,16\n"
    "button\nok 150,50,100,50,16,0,16,16\nok 150,50,100,50,32,0,16,16\nok 150,50,100,50,48,0,16,16\n"
    "button\nlater 200,50,150,50,16,0,16,16\nlater 200,50,150,50,32,0,16,16\nlater 200,50,150,50,48,0,16,16\n"
    "window\nhidden 250,150,50,50,0,0,16,16,false\n"
    "button\nlocked 0,150,50,50,16,0,16,16\nlocked 0,150,50,50,32,0,16,16\nlocked 0,150,50,50,48,0,16,16\n";

class MouseRoutingTest : public InterfaceFixture {
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        CPApplication::Active = true;
        CPConfig::mouse = 0;
        TempWorkingFolder::PutFile("Actions.cfg", "");
        input = MakeManaged<CNInput>();
        ASSERT_TRUE(input->Start());
        InstallInterfaceMouseRouting();
        PutDemoCursor();
    }
    void TearDown() override
    {
        SetInterfaceMouseHandlers({});
        input = nullptr;
        InterfaceFixture::TearDown();
    }

    // The screen of kScreen with a cursor, active, the commands of its loading dropped.
    CPInterface& ActiveScreen(bool withCursor = true)
    {
        PutScreen("route", Head() + kScreen + (withCursor ? "cursor\narrow cursor.rdf\n" : ""));
        CPInterface& screen = LoadScreen("route");
        Activate(screen);
        Taken();
        return screen;
    }

    // The pointer moved to (x, y) by the devices, in one frame of the input task.
    void MoveTo(int x, int y)
    {
        int fromX = 0, fromY = 0;
        input->GetMousePosition(fromX, fromY);
        devices.Move(x - fromX, y - fromY);
        input->Update();
    }
    void Button(int button, bool down)
    {
        devices.SetButton(button, down);
        input->Update();
    }
    void Click(int button)
    {
        Button(button, true);
        Button(button, false);
    }

    // The left texture coordinate of each drawn quad, in drawing order.
    static std::vector<float> DrawnLooks(CPInterface& screen)
    {
        std::vector<float> looks;
        const auto& vertices = screen.GetRenderObject()->Vertices();
        for (std::size_t i = 0; i < vertices.size(); i += 4)
            looks.push_back(vertices[i].tex0.x);
        return looks;
    }
    // The look drawn for the button (the third and fourth quads are ok and later).
    static float LookOf(CPInterface& screen, int quad) { return DrawnLooks(screen).at(static_cast<std::size_t>(quad)); }
    static std::string Hover(CPInterface& screen)
    {
        return screen.HoverWindow() ? screen.HoverWindow()->Name() : "(none)";
    }

    Platform::ScriptedInput devices;
    Platform::ScopedBackend<Platform::InputBackend> useDevices{&devices};
    CPPtr<CNInput> input;
};

TEST_F(MouseRoutingTest, TheHoverWindowIsTheLastEligibleOneUnderTheMouse)
{
    CPInterface& screen = ActiveScreen();
    screen.FindWindow("locked")->SetEnabled(false);
    const struct {
        int x, y;
        const char* hover;
    } moves[] = {
        {10, 10, "back"},    {120, 10, "top"},     {200, 99, "later"},  {175, 75, "ok"},
        {260, 160, "back"},  {10, 160, "back"},    // under the hidden window and the disabled button
        {301, 10, "(none)"},
    };
    for (const auto& move : moves) {
        MoveTo(move.x, move.y);
        EXPECT_EQ(Hover(screen), move.hover) << move.x << ", " << move.y;
    }
    const CPWindow& top = *screen.FindWindow("top");
    EXPECT_TRUE(top.HitTest(99.5f, -0.5f) && top.HitTest(199.5f, 99.5f)) << "edges are inside";
    EXPECT_FALSE(top.HitTest(199.6f, 50) || top.HitTest(150, -0.6f));
    const CPGameObject& cursor = *screen.CurrentCursor();
    EXPECT_FLOAT_EQ(cursor.GetPosition().x, 301);
    EXPECT_FLOAT_EQ(cursor.WorldMatrix()[3][1], 10) << "the cursor follows the mouse";
}

TEST_F(MouseRoutingTest, ButtonsChangeTheirLooksUnderTheMouse)
{
    CPInterface& screen = ActiveScreen();
    MoveTo(160, 60);
    EXPECT_FLOAT_EQ(LookOf(screen, 2), kOver);
    MoveTo(225, 75);  // into "later", which overlaps "ok"
    EXPECT_EQ(Hover(screen), "later");
    EXPECT_FLOAT_EQ(LookOf(screen, 3), kOver);
    EXPECT_FLOAT_EQ(LookOf(screen, 2), kOver) << "ok was replaced without notice";
    Button(0, true);
    EXPECT_FLOAT_EQ(LookOf(screen, 3), kPressed);
    MoveTo(226, 75);
    EXPECT_FLOAT_EQ(LookOf(screen, 3), kOver) << "every move sets the look under the mouse again";
    Button(0, false);
    EXPECT_EQ(Taken(), (Commands{"mouse_move 0.156250,0.078125", "mouse_move 0.219727,0.097656",
                                 "mouse_move 0.220703,0.097656", "button later"}));

    MoveTo(400, 300);  // from the button onto empty space
    EXPECT_EQ(DrawnLooks(screen), (std::vector<float>{0, 0, kOver, kNormal, kNormal}));
    EXPECT_EQ(Hover(screen), "(none)");
}

TEST_F(MouseRoutingTest, LeavingAPlainWindowRebuildsNothing)
{
    CPInterface& screen = ActiveScreen();
    MoveTo(10, 10);
    screen.FindWindow("hidden")->SetVisible(true);  // shows only after the next rebuild
    MoveTo(400, 300);
    EXPECT_EQ(DrawnLooks(screen).size(), 5u);
    MoveTo(160, 60);
    EXPECT_EQ(DrawnLooks(screen).size(), 6u) << "entering a button rebuilds";
}

TEST_F(MouseRoutingTest, PressesAndReleasesGoToTheHoverWindow)
{
    CPInterface& screen = ActiveScreen();
    MoveTo(400, 300);
    Button(0, true);  // outside every element
    MoveTo(160, 60);
    Button(0, false);
    EXPECT_EQ(Taken().back(), "button ok");
    EXPECT_FLOAT_EQ(LookOf(screen, 2), kOver);

    Button(0, true);
    MoveTo(160, 60);  // no motion: the pressed look stays
    EXPECT_FLOAT_EQ(LookOf(screen, 2), kPressed);

    Click(1);  // the right button over a button does nothing
    EXPECT_EQ(Taken(), Commands{});
    Button(0, false);
    Taken();

    MoveTo(20, 30);
    Taken();
    for (const int button : {1, 2, 0}) {
        Click(button);
        EXPECT_EQ(Taken(), Commands{"window back,20.000000,30.000000"}) << "button " << button;
    }
}

TEST_F(MouseRoutingTest, WithoutACursorNothingIsHoveredButMovesAreSentAnyway)
{
    SetScreen(800, 600);
    CPInterface& screen = ActiveScreen(false);
    MoveTo(160, 60);
    Click(0);
    EXPECT_EQ(Hover(screen), "(none)");
    EXPECT_FLOAT_EQ(LookOf(screen, 2), kNormal);
    MoveTo(400, 300);
    EXPECT_EQ(Taken(), (Commands{"mouse_move 0.200000,0.100000", "mouse_move 0.500000,0.500000"}));
    EXPECT_FLOAT_EQ(screen.MouseX(), 400);

    screen.Deactivate();
    Taken();
    MoveTo(401, 300);
    EXPECT_EQ(Taken(), Commands{"mouse_move 0.501250,0.500000"}) << "also when no screen is active";
}

// A screen switched off keeps its hover window but answers no clicks: the page shown over it has
// them, also where a button of the screen beneath lies. Switched on again it answers at once.
TEST_F(MouseRoutingTest, AnInactiveScreenAnswersNoButtonsButAHiddenHoverWindowStillGetsThem)
{
    CPInterface& screen = ActiveScreen();
    MoveTo(175, 75);
    Button(0, true);
    Button(0, false);
    ASSERT_EQ(Taken().back(), "button ok");
    screen.Deactivate();
    Taken();
    Button(0, true);
    EXPECT_FLOAT_EQ(LookOf(screen, 2), kOver) << "the press changed no look";
    Button(0, false);
    EXPECT_EQ(Taken(), Commands{}) << "deactivated";
    MoveTo(20, 30);
    EXPECT_EQ(Hover(screen), "ok") << "an inactive screen keeps its hover window";
    Activate(screen);
    Taken();
    Click(0);
    EXPECT_EQ(Taken(), Commands{"window back,20.000000,30.000000"}) << "active again";

    MoveTo(175, 75);
    CPPtr<CPWindow> ok = screen.FindWindow("ok");
    ok->SetVisible(false);
    Button(0, true);
    EXPECT_EQ(dynamic_cast<CPButton&>(*ok).GetState(), CPButton::kPressed) << "hidden but still hovered";
    Button(0, false);
    Taken();
    MoveTo(400, 300);
    EXPECT_EQ(Hover(screen), "(none)");
}

TEST_F(MouseRoutingTest, ADisabledButtonShowsNormalAtOnceAndStaysHoveredUntilLeft)
{
    CPInterface& screen = ActiveScreen();
    MoveTo(320, 75);  // on "later" only
    ASSERT_FLOAT_EQ(LookOf(screen, 3), kOver);
    screen.FindWindow("later")->SetEnabled(false);
    EXPECT_FLOAT_EQ(LookOf(screen, 3), kNormal);
    EXPECT_EQ(Hover(screen), "later");
    Taken();
    Click(0);
    EXPECT_EQ(Taken(), Commands{"button later"});
    MoveTo(321, 75);
    EXPECT_EQ(Hover(screen), "later") << "a move that stays inside keeps it";
    MoveTo(360, 75);
    EXPECT_EQ(Hover(screen), "(none)");
    MoveTo(320, 75);
    EXPECT_EQ(Hover(screen), "(none)") << "the search passes a disabled button over";
}

TEST_F(MouseRoutingTest, AMovedButtonIsDrawnThereButHitWhereItWasRead)
{
    CPInterface& screen = ActiveScreen();
    screen.FindWindow("locked")->SetPosition(600, 400);
    screen.UpdateBuffers();
    EXPECT_FLOAT_EQ(screen.GetRenderObject()->Vertices()[16].position.x, 600);
    MoveTo(610, 410);
    EXPECT_EQ(Hover(screen), "(none)");
    MoveTo(10, 160);
    EXPECT_EQ(Hover(screen), "locked");
}

TEST_F(MouseRoutingTest, ActivationRoutesTheCurrentPositionToEveryScreen)
{
    MoveTo(175, 75);
    PutScreen("route", Head() + kScreen + "cursor\narrow cursor.rdf\n");
    CPInterface& older = LoadScreen("route");
    CPInterface& newer = LoadScreen("route");
    Taken();
    Activate(newer);
    EXPECT_EQ(Hover(newer), "ok");
    EXPECT_EQ(Hover(older), "(none)") << "the older screen is not active";
    EXPECT_FLOAT_EQ(older.MouseX(), 175) << "but it stores the position";
    const Commands taken = Taken();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], "mouse_move 0.170898,0.097656") << "the move goes out before the screen's own activation";
    EXPECT_EQ(taken[1].rfind("add_object ", 0), 0u);
}

}  // namespace
