#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "Platform/CodePage.h"
#include "Platform/Window.h"

namespace {
std::vector<Platform::Message> g_received;

std::intptr_t Record(Platform::Window* window, std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam)
{
    g_received.push_back({window, id, wParam, lParam});
    return 0;
}

// Takes every waiting message, one per call as the main loop does.
std::vector<Platform::Message> Drain()
{
    std::vector<Platform::Message> taken;
    Platform::Message message;
    while (Platform::PeekMessage(message)) {
        Platform::GetMessage(message);
        taken.push_back(message);
    }
    return taken;
}

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Platform::Window::DestroyAll();
        g_received.clear();
    }
};

// A small window whose start-up messages are taken, for tests that inject SDL events into it.
class WindowEventTest : public WindowTest {
protected:
    void SetUp() override
    {
        HResult result = HR_FAIL;
        window = Platform::Window::Create({"Kestrava", 64, 64, true, Record}, result);
        ASSERT_NE(window, nullptr);
        Drain();
        id = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
    }

    Platform::Window* window = nullptr;
    Uint32 id = 0;
};
}  // namespace

TEST_F(WindowTest, OffscreenWindowHasTheClientSize)
{
    HResult result = HR_FAIL;
    Platform::Window* window = Platform::Window::Create({"Kestrava", 320, 200, true, Record}, result);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_EQ(result, HR_OK);
    int width = 0, height = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window->NativeHandle()), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
}

TEST_F(WindowEventTest, SdlEventsBecomeWindowMessages)
{

    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;  // while still minimised
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_CLOSE;  // the window manager's close request
    SDL_PushEvent(&event);
    event.window.windowID = id + 1;  // a window of SDL's that is none of ours (the GL context's)
    SDL_PushEvent(&event);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    SDL_strlcpy(text.text.text, "a\xD0\xB6", sizeof(text.text.text));  // "a" and Cyrillic zhe
    SDL_PushEvent(&text);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;  // not a window message
    SDL_PushEvent(&motion);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    const std::vector<Platform::Message> messages = Drain();
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> seen;
    for (const auto& m : messages)
        seen.emplace_back(m.id, m.wParam);
    const std::vector<std::pair<std::uint32_t, std::uintptr_t>> expected{
        {Platform::MsgSize, Platform::SizeMinimized},
        {Platform::MsgActivate, Platform::ActivateActive | (1u << 16)},
        {Platform::MsgSize, Platform::SizeRestored},
        {Platform::MsgClose, 0},
        {Platform::MsgChar, 'a'},
        {Platform::MsgChar, 0xE6},
        {Platform::MsgClose, 0},
    };
    EXPECT_EQ(seen, expected);
}

// SDL on X11 brings a restore as one batch: restored, shown, entered, focused. The focus belongs
// to the restored window, so it is a plain activation, however the loop takes the messages.
TEST_F(WindowEventTest, TheFocusThatComesWithARestoreIsAPlainActivation)
{
    const SDL_WindowEventID minimise[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN,
                                          SDL_WINDOWEVENT_MINIMIZED};
    const SDL_WindowEventID restore[] = {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_ENTER,
                                         SDL_WINDOWEVENT_FOCUS_GAINED};
    for (const auto& batch : {std::vector(std::begin(minimise), std::end(minimise)),
                              std::vector(std::begin(restore), std::end(restore))}) {
        for (const SDL_WindowEventID kind : batch) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.windowID = id;
            event.window.event = kind;
            SDL_PushEvent(&event);
        }
        Platform::Message message;
        while (Platform::PeekMessage(message) && Platform::GetMessage(message))
            Platform::DispatchMessage(message);
    }
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.back().id, Platform::MsgActivate);
    EXPECT_EQ(g_received.back().wParam, Platform::ActivateActive);
}

// SDL sends no text for these keys; Windows made character messages of them, repeating while the
// key is held, and the interface scripts delete and confirm with them.
TEST_F(WindowEventTest, KeysWithoutTextBecomeTheirWindowsCharacters)
{
    struct Key {
        Uint32 type;
        SDL_Keycode key;
        Uint8 repeat;
    };
    const Key keys[] = {
        {SDL_KEYDOWN, SDLK_BACKSPACE, 0}, {SDL_KEYDOWN, SDLK_BACKSPACE, 1}, {SDL_KEYUP, SDLK_BACKSPACE, 0},
        {SDL_KEYDOWN, SDLK_TAB, 0},       {SDL_KEYDOWN, SDLK_RETURN, 0},    {SDL_KEYDOWN, SDLK_KP_ENTER, 0},
        {SDL_KEYDOWN, SDLK_ESCAPE, 0},    {SDL_KEYDOWN, SDLK_a, 0},  // its character comes as text
        {SDL_KEYDOWN, SDLK_F1, 0},
    };
    for (const Key& k : keys) {
        SDL_Event event{};
        event.type = k.type;
        event.key.windowID = id;
        event.key.repeat = k.repeat;
        event.key.keysym.sym = k.key;
        SDL_PushEvent(&event);
    }

    std::vector<std::uintptr_t> characters;
    for (const auto& m : Drain()) {
        if (m.id != Platform::MsgChar)
            continue;  // the window's own activation, if it comes now
        EXPECT_EQ(m.window, window);
        characters.push_back(m.wParam);
    }
    EXPECT_EQ(characters, (std::vector<std::uintptr_t>{8, 8, 9, 13, 13, 27}));
}

TEST_F(WindowTest, OneMessagePerGetAndQuitEndsIt)
{
    Platform::Window* window = Platform::Window::CreateHeadless(Record);
    Platform::PostMessage({window, Platform::MsgChar, 'x', 0});
    Platform::PostQuitMessage(0);
    Platform::Message message;
    ASSERT_TRUE(Platform::PeekMessage(message));
    EXPECT_TRUE(Platform::GetMessage(message));
    Platform::DispatchMessage(message);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].wParam, 'x');
    ASSERT_TRUE(Platform::PeekMessage(message));
    EXPECT_FALSE(Platform::GetMessage(message));
    Platform::DispatchMessage(message);  // the quit message reaches no window
    EXPECT_EQ(g_received.size(), 1u);
    EXPECT_FALSE(Platform::PeekMessage(message));
}

TEST(CodePageTest, ConvertsBothWaysAndDropsWhatCannotBeShown)
{
    EXPECT_EQ(Platform::Utf8ToCp1251("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(Platform::Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(Platform::Utf8ToCp1251("a\xE4\xB8\xADz"), "az");  // a CJK character has no byte
}
