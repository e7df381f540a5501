// The SDL keyboard and mouse driven by events posted with SDL_PushEvent on the offscreen driver
// and drained by the window layer's pump, as the main loop drains them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstring>
#include <memory>

#include "Platform/Input/Sdl/SdlInputBackend.h"
#include "Platform/SdlEvents.h"
#include "Platform/Window.h"

using Platform::InputDeviceKind;

namespace {

// Each test starts with both devices acquired and tied to no window. The Push helpers only queue
// an event; the devices learn of it when PumpSdlEvents runs, so a test pushes, pumps and then
// reads.
class InputSdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL counts the initialisations of a subsystem; TearDown gives this one back.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(Platform::SdlInputBackend().CreateSystem(system), HR_OK);
        ASSERT_EQ(system->CreateDevice(InputDeviceKind::Keyboard, keyboard), HR_OK);
        ASSERT_EQ(system->CreateDevice(InputDeviceKind::Mouse, mouse), HR_OK);
        // The level is set before Acquire, the order DirectInput asks for. With a null window the
        // device follows no particular window's focus, which the focus loss test relies on.
        ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, Platform::kCoopNonExclusive | Platform::kCoopForeground), HR_OK);
        ASSERT_EQ(mouse->SetCooperativeLevel(nullptr, Platform::kCoopExclusive | Platform::kCoopForeground), HR_OK);
        ASSERT_EQ(keyboard->Acquire(), HR_OK);
        ASSERT_EQ(mouse->Acquire(), HR_OK);  // even where the driver has no relative mode
    }

    void TearDown() override
    {
        // The devices go before the system that made them, and the windows before the video
        // subsystem they belong to. Tests that have already reset these pointers are fine, as
        // resetting an empty one does nothing.
        mouse.reset();
        keyboard.reset();
        system.reset();
        Platform::Window::DestroyAll();
        // TearDown also runs after a failed SetUp, when video may never have started.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Only the scancode names the key; the keysym's virtual key code stays zero, so the driver has
    // to translate from the scancode.
    static void PushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
    // Only the relative motion is filled in; the absolute position stays zero and cannot help the
    // driver.
    static void PushMotion(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = x;
        event.motion.yrel = y;
        SDL_PushEvent(&event);
    }
    static void PushButton(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
    // SDL marks a wheel whose direction is reversed as flipped; the sign of `y` then has to be
    // turned around by whoever reads the event.
    static void PushWheel(int y, bool flipped)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = y;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
    }
    static void PushFocusLost(Uint32 windowId)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        event.window.windowID = windowId;
        SDL_PushEvent(&event);
    }

    // The buffer is filled with 0x55 first, so a test can tell a read that wrote nothing from one
    // that wrote zeros.
    std::array<std::uint8_t, 256> ReadKeys(HResult expected = HR_OK)
    {
        std::array<std::uint8_t, 256> keys;
        keys.fill(0x55);
        EXPECT_EQ(keyboard->GetDeviceState(keys.size(), keys.data()), expected);
        return keys;
    }
    // A successful read uses up the motion and the wheel gathered so far: a second read without
    // new events finds zeros there. Call it once and keep the result when several fields are
    // checked.
    Platform::MouseState ReadMouse(HResult expected = HR_OK)
    {
        Platform::MouseState state;
        EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), expected);
        return state;
    }

    // Declared first and so destroyed last, after the devices created from it.
    std::unique_ptr<Platform::InputSystem> system;
    std::unique_ptr<Platform::InputDevice> keyboard;
    std::unique_ptr<Platform::InputDevice> mouse;
};

}  // namespace

TEST_F(InputSdlTest, KeyEventsSetTheStateByKeyCode)
{
    PushKey(SDL_SCANCODE_W, true);
    PushKey(SDL_SCANCODE_RCTRL, true);
    PushKey(SDL_SCANCODE_LGUI, true);  // no key code: not reported
    Platform::PumpSdlEvents();
    std::array<std::uint8_t, 256> keys = ReadKeys();
    // Counting the whole array shows that the third key set no entry anywhere, which checking the
    // two expected entries could not.
    int down = 0;
    for (const std::uint8_t key : keys)
        down += key == Platform::kKeyDown;
    EXPECT_EQ(down, 2);
    EXPECT_EQ(keys[0x11], Platform::kKeyDown);
    EXPECT_EQ(keys[0x9D], Platform::kKeyDown);

    // The last event for a key decides: W goes up, down, down and ends down, while the right Ctrl
    // ends up.
    PushKey(SDL_SCANCODE_W, false);
    PushKey(SDL_SCANCODE_W, true);  // repeats and re-presses keep it down
    PushKey(SDL_SCANCODE_W, true);
    PushKey(SDL_SCANCODE_RCTRL, false);
    Platform::PumpSdlEvents();
    keys = ReadKeys();
    EXPECT_EQ(keys[0x11], Platform::kKeyDown);
    EXPECT_EQ(keys[0x9D], 0);
}

TEST_F(InputSdlTest, MotionWithinAFrameIsOneReadOfItsSumAndLeavesNoQueue)
{
    for (int i = 0; i < 20000; ++i) {
        PushMotion(1, -2);
        if (i % 1000 == 999)  // the queue holds fewer events than that; the loop drains it as it goes
            Platform::PumpSdlEvents();
    }
    Platform::PumpSdlEvents();
    // With a null array this counts the waiting events and leaves them in the queue. Motion the
    // pump passed over would show up here.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
    Platform::Message message;
    EXPECT_FALSE(Platform::PeekMessage(message));  // motion becomes no window message

    Platform::MouseState state = ReadMouse();
    // 20000 events of (1, -2) add up to (20000, -40000), although they were drained in batches of
    // 1000: the sum runs from read to read, not from pump to pump.
    EXPECT_EQ(state.x, 20000);
    EXPECT_EQ(state.y, -40000);
    state = ReadMouse();
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 0);
}

TEST_F(InputSdlTest, ButtonsAndWheelInTheDirectInputLayout)
{
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_MIDDLE, true);
    // Pressed and released before a single read. Reporting only the final state would lose a quick
    // click, so the press is kept until it has been read once.
    PushButton(SDL_BUTTON_MIDDLE, false);
    PushButton(SDL_BUTTON_X2, true);  // beyond the four buttons of the state
    PushWheel(2, false);
    // A flipped event counts with its sign reversed: 2 - 1 = 1 notch, which the state gives as
    // 120.
    PushWheel(1, true);
    Platform::PumpSdlEvents();
    Platform::MouseState state = ReadMouse();
    EXPECT_EQ(state.buttons[0], Platform::kKeyDown);
    EXPECT_EQ(state.buttons[1], Platform::kKeyDown);
    EXPECT_EQ(state.buttons[2], Platform::kKeyDown) << "a click since the last read shows once";
    // X2 is the fifth button, so it must not end up in the fourth entry.
    EXPECT_EQ(state.buttons[3], 0);
    EXPECT_EQ(state.wheel, 120);

    state = ReadMouse();  // buttons stand, the wheel was handed over
    EXPECT_EQ(state.buttons[0], Platform::kKeyDown);
    EXPECT_EQ(state.buttons[2], 0);
    EXPECT_EQ(state.wheel, 0);
}

TEST_F(InputSdlTest, UnacquiredDevicesReadNothingAndMotionBeforeAcquisitionIsDropped)
{
    // SetUp has already acquired the mouse. A repeated Acquire or Unacquire answers HR_FALSE,
    // which tells that nothing changed.
    EXPECT_EQ(mouse->Acquire(), HR_FALSE);
    EXPECT_EQ(mouse->Unacquire(), HR_OK);
    EXPECT_EQ(mouse->Unacquire(), HR_FALSE);
    EXPECT_EQ(keyboard->Unacquire(), HR_OK);
    PushMotion(5, 5);
    PushKey(SDL_SCANCODE_A, true);
    Platform::PumpSdlEvents();
    ReadMouse(Platform::HR_NOT_ACQUIRED);
    const std::array<std::uint8_t, 256> untouched = ReadKeys(Platform::HR_NOT_ACQUIRED);
    EXPECT_EQ(untouched[0], 0x55);

    EXPECT_EQ(mouse->Acquire(), HR_OK);
    EXPECT_EQ(keyboard->Acquire(), HR_OK);
    // The two devices differ here. Motion is a change, and what happened while the mouse was not
    // acquired is dropped; a key is a state, so A, still held, shows as down after Acquire.
    EXPECT_EQ(ReadMouse().x, 0);
    EXPECT_EQ(ReadKeys()[0x1E], Platform::kKeyDown);  // keys held meanwhile are down

    // A buffer length that is not that of the full state is refused, even though both devices are
    // acquired.
    std::uint8_t small[16];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(small), small), HR_INVALID_ARG);
    EXPECT_EQ(mouse->GetDeviceState(8, small), HR_INVALID_ARG);
    // Exclusive and non-exclusive contradict each other, so the pair is refused as an argument.
    EXPECT_EQ(mouse->SetCooperativeLevel(nullptr, Platform::kCoopExclusive | Platform::kCoopNonExclusive), HR_INVALID_ARG);
}

TEST_F(InputSdlTest, FocusLossLosesTheDevicesOnceAndReleasesEverything)
{
    PushKey(SDL_SCANCODE_SPACE, true);
    PushButton(SDL_BUTTON_LEFT, true);
    Platform::PumpSdlEvents();
    ASSERT_EQ(ReadKeys()[0x39], Platform::kKeyDown);

    // This test creates no window; for devices tied to none, a focus loss counts whatever its
    // window id.
    PushFocusLost(1);
    Platform::PumpSdlEvents();
    // The first read after the loss says that the input was lost, the next only that the device is
    // not acquired. Swapping the reads would change the results.
    ReadKeys(Platform::HR_INPUT_LOST);
    ReadMouse(Platform::HR_INPUT_LOST);
    ReadKeys(Platform::HR_NOT_ACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), HR_OK);
    ASSERT_EQ(mouse->Acquire(), HR_OK);
    // No release was ever pushed for the space bar or the left button, so the focus loss itself
    // must have cleared them. Unacquire, by contrast, leaves a held key down.
    EXPECT_EQ(ReadKeys()[0x39], 0);
    EXPECT_EQ(ReadMouse().buttons[0], 0);
}

TEST_F(InputSdlTest, OnlyTheCooperativeWindowsFocusCounts)
{
    HResult result = HR_FAIL;
    Platform::Window* window = Platform::Window::Create({"Kestrava", 64, 64, true, nullptr}, result);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
    // The level is changed on an unacquired device, so the keyboard is given up first and taken
    // again afterwards. The mouse keeps its null window.
    keyboard->Unacquire();
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, Platform::kCoopNonExclusive | Platform::kCoopForeground), HR_OK);
    keyboard->Acquire();

    // An id that is not the keyboard's window: the loss must pass it by, and the read still
    // succeeds.
    PushFocusLost(id + 1);
    Platform::PumpSdlEvents();
    ReadKeys(HR_OK);
    PushFocusLost(id);
    Platform::PumpSdlEvents();
    ReadKeys(Platform::HR_INPUT_LOST);
}

TEST_F(InputSdlTest, ReleasedSystemStopsObserving)
{
    // Devices first, then the system, as in TearDown.
    mouse.reset();
    keyboard.reset();
    system.reset();
    PushKey(SDL_SCANCODE_A, true);
    Platform::PumpSdlEvents();  // nobody is left to see it; nothing breaks
    ASSERT_EQ(Platform::SdlInputBackend().CreateSystem(system), HR_OK);
    ASSERT_EQ(system->CreateDevice(InputDeviceKind::Keyboard, keyboard), HR_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, Platform::kCoopNonExclusive | Platform::kCoopForeground), HR_OK);
    ASSERT_EQ(keyboard->Acquire(), HR_OK);
    // The press was pumped while no system existed, and a new system starts with all keys up
    // instead of recovering it.
    EXPECT_EQ(ReadKeys()[0x1E], 0);
}
