// The input task driven by scripted device states: key edges, held keys, direction keys, actions
// switched off, key assignment, the pointer and the mouse buttons, lost and failed reads.
#include "Input/InputFixture.h"

using Platform::InputDeviceKind;

namespace {
const char* const kTaskActions =
    "fire;Fire;Space\r\n"
    "forward;Forward;W\r\n"
    "use;Use;E\r\n";
}  // namespace

class InputTaskTest : public InputFixture {};

TEST_F(InputTaskTest, HeldKeySendsOneCommandWhenItGoesDownAndOneWhenItGoesUp)
{
    // The two ways the task must react are split between listeners: the action commands go to one,
    // while the main script hears only of releases.
    StartWith(kTaskActions);
    devices.SetKey(kSpace, true);
    // Five reads see Space down, but just the first differs from the state before it. Sending by
    // state instead of by change would put five entries in the list below.
    for (int frame = 0; frame < 5; ++frame)
        input->Update();
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,1"}));
    EXPECT_TRUE(Taken(mainScript).empty());

    devices.SetKey(kSpace, false);
    input->Update();
    // The second read after the release sees no change, so neither list may hold a second entry.
    input->Update();
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,0"}));
    EXPECT_EQ(Taken(mainScript), (Commands{"any_key"}));
}

TEST_F(InputTaskTest, BoundDirectionKeySendsItsActionThenItsDirection)
{
    StartWith(kTaskActions);
    devices.SetKey(kW, true);
    input->Update();
    // W is both the key of the forward action and a direction key, so one press gives two
    // commands. The whole list is compared, which also fixes their order.
    EXPECT_EQ(Taken(listener), (Commands{"key_action forward,1", "key_action up,1"}));
    devices.SetKey(kW, false);
    input->Update();
    EXPECT_EQ(Taken(listener), (Commands{"key_action forward,0", "key_action up,0"}));
    // The release sent two commands to the listener, yet the main script is told once.
    EXPECT_EQ(Taken(mainScript), (Commands{"any_key"}));
}

TEST_F(InputTaskTest, EveryDirectionKeySendsItsDirection)
{
    // Three codes share each direction, and each of them has to send the same name on its own.
    const struct {
        int code;
        const char* direction;
    } cases[] = {{0x11, "up"},   {0x48, "up"},   {0xC8, "up"},    {0x1E, "left"},  {0x4B, "left"},  {0xCB, "left"},
                 {0x1F, "down"}, {0x50, "down"}, {0xD0, "down"},  {0x20, "right"}, {0x4D, "right"}, {0xCD, "right"}};
    StartWith("");
    for (const auto& c : cases) {
        devices.SetKey(c.code, true);
        input->Update();
        devices.SetKey(c.code, false);
        input->Update();
        const std::string name = c.direction;
        // Press and release are taken together, which empties the list, so anything a code sends
        // twice or too late shows up here or in the next pass. A failure prints the code in
        // decimal: 0x11 appears as 17.
        EXPECT_EQ(Taken(listener), (Commands{"key_action " + name + ",1", "key_action " + name + ",0"})) << c.code;
    }
}

TEST_F(InputTaskTest, DisabledActionsSilenceBoundKeysOnly)
{
    StartWith(kTaskActions);
    input->SetActionsEnabled(false);
    devices.SetKey(kSpace, true);
    devices.SetKey(kA, true);
    devices.SetButton(1, true);
    devices.TurnWheel(-120);
    input->Update();
    // Space went down too, but its action fire is switched off and is missing here. What needs no
    // binding still arrives, in the order wheel, button, direction key, although the keys were set
    // first.
    EXPECT_EQ(Taken(listener), (Commands{"key_action next_weapon,0", "key_action mouse1,1", "key_action left,1"}));

    devices.SetKey(kSpace, false);
    input->Update();
    // The release of a bound key is silenced like its press. A and button 1 are still down and
    // unchanged, so they add nothing either.
    EXPECT_TRUE(Taken(listener).empty());
    EXPECT_EQ(Taken(mainScript), (Commands{"any_key"}));  // a release still counts
}

TEST_F(InputTaskTest, KeysReleasedTogetherGiveOneAnyKey)
{
    StartWith(kTaskActions);
    devices.SetKey(kE, true);
    devices.SetKey(kSpace, true);
    input->Update();
    // Both releases fall between the same two reads. The main script's command is counted per
    // frame, not per key.
    devices.SetKey(kE, false);
    devices.SetKey(kSpace, false);
    input->Update();
    EXPECT_EQ(Taken(mainScript), (Commands{"any_key"}));
}

TEST_F(InputTaskTest, KeyAssignReportsTheFirstReleaseBeforeItsActionAndEnds)
{
    StartWith(kTaskActions);
    devices.SetKey(kE, true);  // held before the mode is armed: reports on its release
    devices.SetKey(kSpace, true);
    input->Update();
    // Throws away the two press commands, so that the later check sees the releases alone.
    Taken(listener);
    input->StartKeyAssign();
    input->Update();
    // Arming the mode reports nothing by itself, even with two keys held: it takes a change from
    // down to up.
    EXPECT_TRUE(Taken(menu).empty());

    devices.SetKey(kE, false);
    devices.SetKey(kSpace, false);
    input->Update();
    // Two keys came up in this frame, but one report uses up the mode. Space, handled second,
    // sends its action and no key_assign.
    EXPECT_EQ(Taken(menu), (Commands{"key_assign E"}));
    EXPECT_EQ(Taken(listener), (Commands{"key_action use,0", "key_action fire,0"}));
    EXPECT_FALSE(input->KeyAssignArmed());

    // A full press and release after the mode has ended must leave the menu script without a
    // command.
    devices.SetKey(kSpace, true);
    input->Update();
    devices.SetKey(kSpace, false);
    input->Update();
    EXPECT_TRUE(Taken(menu).empty());
}

TEST_F(InputTaskTest, KeyAssignNamesEveryKeyAsOneParameter)
{
    const struct {
        int code;
        const char* reported;
    } cases[] = {
        {kComma, ","},           // the separator of the parameter text
        {kSemicolon, ";"},
        {0x54, "undefined"},     // a code without a key
        {0xD3, "Del"},           // the last name
        {0xD4, "undefined"},     // beyond the names
        {0xFF, "undefined"},
    };
    StartWith("");
    for (const auto& c : cases) {
        devices.SetKey(c.code, true);
        // The press is read before the mode is armed, so the only thing left for the mode to see
        // is the release.
        input->Update();
        input->StartKeyAssign();
        devices.SetKey(c.code, false);
        input->Update();
        // Stops the test here if nothing was reported, because front() on an empty list is
        // undefined.
        ASSERT_EQ(menu->Commands().size(), 1u) << c.code;
        EXPECT_EQ(menu->Commands().front().command, "key_assign");
        // Comparing the whole vector proves that a name stays one parameter. Were the comma key's
        // name split at the separator, the vector would not hold the single entry ",".
        EXPECT_EQ(menu->Commands().front().parameters, std::vector<std::string>{c.reported}) << c.code;
        // This loop reads the list directly instead of through Taken, so it must empty it itself;
        // otherwise the next pass would count two commands.
        menu->Commands().clear();
    }
}

TEST_F(InputTaskTest, PointerMovesOncePerFrameBySummedMotionAndStaysOnScreen)
{
    StartWith("");
    CPConfig::screenWidth = 800;
    CPConfig::screenHeight = 600;
    // The sum is (1000, 2000), beyond both edges. The pointer stops at the last pixel, width - 1 =
    // 799 and height - 1 = 599, and the interface gets one move instead of a thousand.
    for (int i = 0; i < 1000; ++i)
        devices.Move(1, 2);
    input->Update();
    int x = 0, y = 0;
    input->GetMousePosition(x, y);
    EXPECT_EQ(x, 799);
    EXPECT_EQ(y, 599);
    ASSERT_EQ(g_interfaceCalls.size(), 1u);
    EXPECT_EQ(g_interfaceCalls[0].kind, "move");
    EXPECT_FLOAT_EQ(g_interfaceCalls[0].x, 799.0f);

    input->Update();  // no motion: no move
    EXPECT_EQ(g_interfaceCalls.size(), 1u);

    CPConfig::mouse = 1.0f;  // twice the raw distance
    // Doubled, this is (-200, -100): 799 - 200 = 599 and 599 - 100 = 499.
    devices.Move(-100, -50);
    input->Update();
    input->GetMousePosition(x, y);
    EXPECT_EQ(x, 599);
    EXPECT_EQ(y, 499);

    CPConfig::screenWidth = 100;  // the screen shrank: the pointer comes back onto it
    // There is no motion in x, yet x is still limited to the new width and drops from 599 to 99.
    // The doubled y step gives 499 + 2 = 501, which fits the unchanged height.
    devices.Move(0, 1);
    input->Update();
    input->GetMousePosition(x, y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 501);

    devices.Move(-10000, -10000);
    input->Update();
    input->GetMousePosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(InputTaskTest, ButtonsReachTheInterfaceAtTheMovedPointerBeforeTheirCommand)
{
    StartWith("");
    devices.Move(30, 40);
    devices.SetButton(0, true);
    devices.SetButton(2, true);
    input->Update();
    // Two presses and one move: the motion is reported once, however many buttons changed.
    ASSERT_EQ(g_interfaceCalls.size(), 3u);
    EXPECT_EQ(g_interfaceCalls[0].kind, "down");
    EXPECT_EQ(g_interfaceCalls[0].button, 0);
    // The press already carries this frame's motion, although the move call itself comes later. A
    // click is therefore judged where the pointer is now, not where it was a frame ago.
    EXPECT_FLOAT_EQ(g_interfaceCalls[0].x, 30.0f);
    EXPECT_FLOAT_EQ(g_interfaceCalls[0].y, 40.0f);
    // The number of commands the listener held when the interface was called. It is 0 for button 0
    // and 1 for button 2, so each button is finished, interface first and command second, before
    // the next one starts.
    EXPECT_EQ(g_interfaceCalls[0].listenerCommands, 0u);
    EXPECT_EQ(g_interfaceCalls[1].button, 2);
    EXPECT_EQ(g_interfaceCalls[1].listenerCommands, 1u);
    EXPECT_EQ(g_interfaceCalls[2].kind, "move");  // after the presses
    EXPECT_EQ(Taken(listener), (Commands{"key_action mouse0,1", "key_action mouse2,1"}));

    devices.SetButton(0, false);
    input->Update();
    // No motion this time, so the release adds a single call to the three before it.
    ASSERT_EQ(g_interfaceCalls.size(), 4u);
    EXPECT_EQ(g_interfaceCalls[3].kind, "up");
    EXPECT_EQ(g_interfaceCalls[3].button, 0);
    EXPECT_EQ(Taken(listener), (Commands{"key_action mouse0,0"}));
}

TEST_F(InputTaskTest, PressAndReleaseBetweenTwoReadsAndExtraButtonsSendNothing)
{
    StartWith("");
    // The task compares states at each read. Button 1 is up again by then and leaves no trace;
    // button 3 is still down but is not among the buttons that send commands.
    devices.SetButton(1, true);
    devices.SetButton(1, false);
    devices.SetButton(3, true);
    input->Update();
    EXPECT_TRUE(Taken(listener).empty());
    EXPECT_TRUE(g_interfaceCalls.empty());
}

TEST_F(InputTaskTest, WheelSendsOneWeaponChangePerFrame)
{
    StartWith("");
    // The sign chooses the weapon command and the distance does not count: 360 gives one command
    // just as -120 does. The last update, without a turn, gives none.
    devices.TurnWheel(360);
    input->Update();
    devices.TurnWheel(-120);
    input->Update();
    input->Update();
    EXPECT_EQ(Taken(listener), (Commands{"key_action prev_weapon,0", "key_action next_weapon,0"}));
}

TEST_F(InputTaskTest, FailedMouseReadMakesNoClickAndNoJump)
{
    StartWith("");
    devices.SetButton(1, true);  // held throughout: a failed read must not release it
    devices.Move(10, 20);
    input->Update();
    Taken(listener);
    g_interfaceCalls.clear();
    for (const HResult failure : {HR_FAIL, Platform::HR_INPUT_LOST, Platform::HR_NOT_ACQUIRED}) {
        devices.Move(50, 50);
        devices.SetButton(0, true);
        devices.TurnWheel(120);
        devices.FailNextRead(InputDeviceKind::Mouse, failure);
        input->Update();
        // Reading a failure as an empty state would release button 1, and using the new state
        // would press button 0. Either would leave a command here.
        EXPECT_TRUE(Taken(listener).empty()) << failure;
        EXPECT_TRUE(g_interfaceCalls.empty()) << failure;
        // Starts from values the pointer cannot have, so a call that fills in nothing is noticed.
        // The expected (10, 20) comes from the last good read.
        int x = -1, y = -1;
        input->GetMousePosition(x, y);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        // Lets button 0 go before the next pass, so that each failing read meets a fresh press.
        devices.SetButton(0, false);
        devices.Move(-50, -50);
        devices.TurnWheel(-120);
    }
    // Lost input is taken back at once, and the next read goes through.
    EXPECT_TRUE(devices.IsAcquired(InputDeviceKind::Mouse));
    devices.SetButton(0, true);
    input->Update();
    // Button 1 is absent because its down state outlived the failures; otherwise mouse1,1 would be
    // sent again.
    EXPECT_EQ(Taken(listener), (Commands{"key_action mouse0,1"}));
}

TEST_F(InputTaskTest, LostKeyboardChangesNoKeyThatFrame)
{
    StartWith(kTaskActions);
    devices.SetKey(kSpace, true);
    input->Update();
    Taken(listener);

    devices.SetKey(kSpace, false);
    devices.SetKey(kE, true);
    devices.LoseInput(InputDeviceKind::Keyboard);
    // This update spends its keyboard read on the loss: it takes the device back but sends
    // nothing, neither the release of Space nor the press of E.
    input->Update();
    EXPECT_TRUE(Taken(listener).empty());
    EXPECT_TRUE(Taken(mainScript).empty());
    EXPECT_TRUE(devices.IsAcquired(InputDeviceKind::Keyboard));

    input->Update();
    // Both changes arrive one frame late, since they are measured against the last good read. The
    // order follows neither the lines of the actions text, where fire is first, nor the order in
    // which the keys were set.
    EXPECT_EQ(Taken(listener), (Commands{"key_action use,1", "key_action fire,0"}));
}

TEST_F(InputTaskTest, DevicesFollowTheApplicationsActivity)
{
    StartWith("");
    CPApplication::Active = false;
    input->Reacquire();
    EXPECT_FALSE(devices.IsAcquired(InputDeviceKind::Keyboard));
    EXPECT_FALSE(devices.IsAcquired(InputDeviceKind::Mouse));
    devices.SetButton(0, true);
    input->Update();  // unacquired reads fail: nothing happens
    EXPECT_TRUE(Taken(listener).empty());

    CPApplication::Active = true;
    // A single update takes both devices back and delivers the button that went down while they
    // were away.
    input->Update();
    EXPECT_TRUE(devices.IsAcquired(InputDeviceKind::Keyboard));
    EXPECT_TRUE(devices.IsAcquired(InputDeviceKind::Mouse));
    EXPECT_EQ(Taken(listener), (Commands{"key_action mouse0,1"}));
}

TEST_F(InputTaskTest, StartOpensAForegroundKeyboardAndAnExclusiveMouse)
{
    StartWith("");
    EXPECT_EQ(devices.CooperativeFlags(InputDeviceKind::Keyboard), Platform::kCoopNonExclusive | Platform::kCoopForeground);
    EXPECT_EQ(devices.CooperativeFlags(InputDeviceKind::Mouse), Platform::kCoopExclusive | Platform::kCoopForeground);
    EXPECT_TRUE(devices.IsAcquired(InputDeviceKind::Keyboard));
    EXPECT_TRUE(devices.IsAcquired(InputDeviceKind::Mouse));
    EXPECT_EQ(CNInput::Instance, input.Get());
    EXPECT_EQ(input->Kind(), 3);
    EXPECT_EQ(input->ClassName(), "CNInput");
    // A second start is refused, and the task keeps running with what it has opened.
    EXPECT_FALSE(input->Start());  // already started

    // Dropping the reference and running the collector ends the task. The devices, the input
    // system and the Instance pointer must go with it.
    input = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(CNInput::Instance, nullptr);
    EXPECT_EQ(devices.LiveDevices(InputDeviceKind::Keyboard), 0);
    EXPECT_EQ(devices.LiveDevices(InputDeviceKind::Mouse), 0);
    EXPECT_EQ(devices.LiveSystems(), 0);
}

TEST_F(InputTaskTest, WithoutActionsFileStartOpensNoDevice)
{
    input = MakeManaged<CNInput>();
    EXPECT_FALSE(input->Start());
    // No system stays open and the log is empty, unlike after a failed device call, which leaves
    // one line.
    EXPECT_EQ(devices.LiveSystems(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(input->IsStarted());
}

TEST_F(InputTaskTest, FailedDeviceCallIsLoggedAndStartLeavesNothingOpen)
{
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one makes a
        // single call fail on the input it is handed.
        void (*fail)(Platform::ScriptedInput&);
    } cases[] = {
        {"system", [](Platform::ScriptedInput& d) { d.SetCreateSystemResult(HR_FAIL); }},
        {"keyboard", [](Platform::ScriptedInput& d) { d.SetCreateResult(InputDeviceKind::Keyboard, HR_FAIL); }},
        {"keyboard level", [](Platform::ScriptedInput& d) { d.SetCooperativeLevelResult(InputDeviceKind::Keyboard, HR_INVALID_ARG); }},
        {"keyboard acquire", [](Platform::ScriptedInput& d) { d.SetAcquireResult(InputDeviceKind::Keyboard, HR_FAIL); }},
        {"mouse", [](Platform::ScriptedInput& d) { d.SetCreateResult(InputDeviceKind::Mouse, HR_OUT_OF_MEMORY); }},
        {"mouse level", [](Platform::ScriptedInput& d) { d.SetCooperativeLevelResult(InputDeviceKind::Mouse, HR_FAIL); }},
        {"mouse acquire", [](Platform::ScriptedInput& d) { d.SetAcquireResult(InputDeviceKind::Mouse, HR_FAIL); }},
    };
    // Needed by each case: without the actions file the start would fail before the device call
    // under test, and nothing would be logged.
    TempWorkingFolder::PutFile("Actions.cfg", kTaskActions);
    for (const auto& c : cases) {
        // Each case gets its own scripted input, so no failure carries over and the live counts
        // belong to this case alone. The backend guard is declared after it and so is destroyed
        // first, before the object it points to.
        Platform::ScriptedInput failing;
        Platform::ScopedBackend<Platform::InputBackend> useFailing(&failing);
        c.fail(failing);
        log.clear();
        CPPtr<CNInput> task = MakeManaged<CNInput>();
        EXPECT_FALSE(task->Start()) << c.what;
        EXPECT_FALSE(task->IsStarted()) << c.what;
        EXPECT_EQ(failing.LiveSystems(), 0) << c.what;
        EXPECT_EQ(failing.LiveDevices(InputDeviceKind::Keyboard), 0) << c.what;
        EXPECT_EQ(failing.LiveDevices(InputDeviceKind::Mouse), 0) << c.what;
        ASSERT_EQ(log.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the line number open.
        EXPECT_EQ(log[0].rfind("DXError if NInput on line ", 0), 0u) << log[0];
        task->Update();  // nothing to poll, nothing happens
        // The task is collected while its scripted input still exists; that input ends with this
        // pass of the loop.
        task = nullptr;
        CPManagedObject::CollectGarbage();
    }
    EXPECT_TRUE(Taken(listener).empty());
}
