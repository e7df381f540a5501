// The input task on the SDL keyboard and mouse, fed with events posted by SDL_PushEvent and
// drained by the window layer's pump, as in the game's main loop.
#include <SDL.h>

#include "Input/InputFixture.h"
#include "Platform/SdlEvents.h"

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

    static void Push(const SDL_Event& event) { SDL_PushEvent(const_cast<SDL_Event*>(&event)); }
    static void PushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        Push(event);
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
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    Push(button);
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

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    Frame();  // the lost read changes no key
    EXPECT_TRUE(Taken(listener).empty());
    Frame();  // taken back: the key was let go with the focus
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,0"}));
}
