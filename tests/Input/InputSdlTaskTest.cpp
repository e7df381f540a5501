// The input task on the SDL keyboard and mouse, fed with events posted by SDL_PushEvent and
// drained by the window layer's pump, as in the game's main loop.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Input/InputFixture.h"
#include "Platform/SdlEvents.h"

namespace {
void Push(const SDL_Event& event) { SDL_PushEvent(const_cast<SDL_Event*>(&event)); }

void PushKey(SDL_Scancode scancode, bool down, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat ? 1 : 0;
    Push(event);
}

void PushButton(std::uint8_t button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    Push(event);
}

void PushFocusLoss()
{
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
}
}  // namespace

class InputSdlTaskTest : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        Platform::InputBackend::Install(nullptr);  // the real backend, not the scripted devices
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        InputFixture::TearDown();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The kinds of the interface's calls since the last look.
    static std::vector<std::string> TakenInterfaceCalls()
    {
        std::vector<std::string> kinds;
        for (const InterfaceCall& call : g_interfaceCalls)
            kinds.push_back(call.kind);
        g_interfaceCalls.clear();
        return kinds;
    }
    // One main-loop iteration: the pump, then the task.
    void Frame()
    {
        Platform::PumpSdlEvents();
        input->Update();
    }
};

TEST_F(InputSdlTaskTest, KeysButtonsAndMotionBecomeCommands)
{
    StartWith("fire;Fire;LCtrl\n");
    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_UP, true);
    PushButton(SDL_BUTTON_RIGHT, true);
    for (int i = 0; i < 500; ++i) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = 1;
        motion.motion.yrel = 1;
        Push(motion);
    }
    Frame();
    EXPECT_EQ(Taken(listener), (Commands{"key_action mouse1,1", "key_action fire,1", "key_action up,1"}));
    int x = 0, y = 0;
    input->GetMousePosition(x, y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 479);
    ASSERT_EQ(g_interfaceCalls.size(), 2u);
    EXPECT_EQ(g_interfaceCalls[0].kind, "down");
    EXPECT_EQ(g_interfaceCalls[1].kind, "move");

    PushKey(SDL_SCANCODE_LCTRL, false);
    Frame();
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,0"}));
    EXPECT_EQ(Taken(mainScript), (Commands{"any_key"}));
}

TEST_F(InputSdlTaskTest, FocusLossReleasesHeldKeysOnlyAfterTheLostFrame)
{
    StartWith("fire;Fire;LCtrl\n");
    PushKey(SDL_SCANCODE_LCTRL, true);
    Frame();
    Taken(listener);

    PushFocusLoss();
    Frame();  // the lost read changes no key
    EXPECT_TRUE(Taken(listener).empty());
    Frame();  // taken back: the key was let go with the focus
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,0"}));
}

namespace {
// A press and its release between two frames (a touchpad tap, a fast click, a quick key tap):
// the next frame sees the press, the one after it the release.
struct TapCase {
    const char* what;
    void (*push)(bool down);
    std::vector<std::string> pressed;    // the listener's commands in the tap's frame
    std::vector<std::string> released;   // and in the next one
    std::vector<std::string> mainHears;  // what "main" hears in the next one
    std::vector<std::string> interfacePressed, interfaceReleased;
};

const TapCase kTapCases[] = {
    {"left button", [](bool down) { PushButton(SDL_BUTTON_LEFT, down); }, {"key_action mouse0,1"},
     {"key_action mouse0,0"}, {}, {"down"}, {"up"}},
    {"bound key", [](bool down) { PushKey(SDL_SCANCODE_LCTRL, down); }, {"key_action fire,1"},
     {"key_action fire,0"}, {"any_key"}, {}, {}},
};
}  // namespace

TEST_F(InputSdlTaskTest, ATapWithinOneFrameIsDownOneFrameAndUpTheNext)
{
    StartWith("fire;Fire;LCtrl\n");
    for (const TapCase& tap : kTapCases) {
        SCOPED_TRACE(tap.what);
        tap.push(true);
        tap.push(false);
        Frame();
        EXPECT_EQ(Taken(listener), tap.pressed);
        EXPECT_TRUE(Taken(mainScript).empty());
        EXPECT_EQ(TakenInterfaceCalls(), tap.interfacePressed);
        Frame();
        EXPECT_EQ(Taken(listener), tap.released);
        EXPECT_EQ(Taken(mainScript), tap.mainHears);
        EXPECT_EQ(TakenInterfaceCalls(), tap.interfaceReleased);
        Frame();
        EXPECT_TRUE(Taken(listener).empty());
    }
}

// The window's key repeats are no new presses: a held key that is let go in a frame of repeats
// is up in that frame.
TEST_F(InputSdlTaskTest, AHeldKeyGivesOneCommandEachWayThroughItsRepeats)
{
    StartWith("fire;Fire;LCtrl\n");
    PushKey(SDL_SCANCODE_LCTRL, true);
    Frame();
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,1"}));
    for (int frame = 0; frame < 3; ++frame) {
        PushKey(SDL_SCANCODE_LCTRL, true, true);
        Frame();
    }
    PushKey(SDL_SCANCODE_LCTRL, true, true);
    PushKey(SDL_SCANCODE_LCTRL, false);
    Frame();
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,0"}));
    EXPECT_EQ(Taken(mainScript), (Commands{"any_key"}));
    Frame();
    EXPECT_TRUE(Taken(listener).empty());
}

// What was tapped before the focus went belongs to the desktop: it does not come back with it.
TEST_F(InputSdlTaskTest, TapsBeforeAFocusLossAreDroppedWithIt)
{
    StartWith("fire;Fire;LCtrl\n");
    Frame();
    for (const TapCase& tap : kTapCases) {
        tap.push(true);
        tap.push(false);
    }
    PushFocusLoss();
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(Taken(listener).empty());
    EXPECT_TRUE(Taken(mainScript).empty());
    EXPECT_TRUE(g_interfaceCalls.empty());
}
