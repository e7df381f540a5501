/*
 * Polls the keyboard and mouse on each update, compares the readings with the previous ones and
 * sends the changes to the scripts as text commands; mouse changes also go to the interface's
 * handlers. LoadActions fills two views of the action file: m_keyBindings, which key events look
 * up by code, and m_actionTable with m_actionOrder, which SetAction edits and WriteActions saves.
 * SaveActions brings them together again by writing the file and reloading it. Updates do nothing
 * until Start has opened both devices.
 */
#include "Input/NInput.h"

#include <algorithm>
#include <cmath>
#include <source_location>

#include "Core/Application.h"
#include "Core/Config.h"
#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/TextReader.h"
#include "Input/ActionsFile.h"
#include "Input/InterfaceMouse.h"
#include "Input/KeyNames.h"
#include "Script/ScriptManager.h"

CNInput* CNInput::Instance = nullptr;

namespace {

constexpr const char* kActionListener = "action_listener";
constexpr const char* kKeyAction = "key_action";
constexpr const char* kUndefinedKey = "undefined";

// The direction a key stands for, whether or not it is bound; null for other keys.
const char* DirectionOf(int code)
{
    switch (code) {
    case 0x11: case 0x48: case 0xC8: return "up";     // W, NumPad 8, Up
    case 0x1E: case 0x4B: case 0xCB: return "left";   // A, NumPad 4, Left
    case 0x1F: case 0x50: case 0xD0: return "down";   // S, NumPad 2, Down
    case 0x20: case 0x4D: case 0xCD: return "right";  // D, NumPad 6, Right
    default: return nullptr;
    }
}

bool IsDown(std::uint8_t state) { return (state & Platform::kKeyDown) != 0; }

void SendToCategory(const char* category, const char* command, const std::string& parameters)
{
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByCategory(category, command, parameters);
}

void SendAction(const std::string& action, bool down)
{
    // The parameter is the name and a state: "up,1" on press, "up,0" on release.
    SendToCategory(kActionListener, kKeyAction, action + (down ? ",1" : ",0"));
}

// The pointer coordinate after a step, kept on the screen; a step that is not a number is none.
float StepCoordinate(float position, float step, int extent)
{
    if (!std::isfinite(step))
        return position;
    // A width of 800 allows 0 to 799; the floor of 0 keeps clamp's upper bound from falling below
    // its lower one.
    const float last = static_cast<float>(std::max(extent - 1, 0));
    return std::clamp(position + step, 0.0f, last);
}

// Logs a failed device call at the caller's line; true when it succeeded.
bool Check(HResult result, int line = static_cast<int>(std::source_location::current().line()))
{
    return CheckDXResult("NInput", result, Platform::InputResults(), line);
}

}  // namespace

CNInput::CNInput() { Instance = this; }

CNInput::~CNInput()
{
    ReleaseDevices();
    if (Instance == this)
        Instance = nullptr;
}

bool CNInput::Start()
{
    if (IsStarted())
        return false;
    // Loading comes before the devices, so a file that fails to load leaves nothing to release.
    if (Failed(LoadActions(kActionsFile)))
        return false;
    if (!OpenDevices()) {
        ReleaseDevices();
        return false;
    }
    return StartRule();
}

bool CNInput::OpenDevices()
{
    using Platform::InputDeviceKind;
    Platform::Window* window = CPKernel::Instance ? CPKernel::Instance->MainWindow() : nullptr;
    // The chain stops at the first failure, leaving later devices null, and Start then releases
    // what was opened. Each device gets its cooperative level before it is acquired.
    return Check(Platform::CreateInputSystem(m_system)) &&
           Check(m_system->CreateDevice(InputDeviceKind::Keyboard, m_keyboard)) &&
           Check(m_keyboard->SetCooperativeLevel(window, Platform::kCoopNonExclusive | Platform::kCoopForeground)) &&
           Check(m_keyboard->Acquire()) &&
           Check(m_system->CreateDevice(InputDeviceKind::Mouse, m_mouse)) &&
           Check(m_mouse->SetCooperativeLevel(window, Platform::kCoopExclusive | Platform::kCoopForeground)) &&
           Check(m_mouse->Acquire());
}

void CNInput::ReleaseDevices()
{
    if (m_keyboard) {
        m_keyboard->Unacquire();
        m_keyboard.reset();
    }
    if (m_mouse) {
        m_mouse->Unacquire();
        m_mouse.reset();
    }
    m_system.reset();
}

HResult CNInput::Reacquire()
{
    if (!m_keyboard || !m_mouse)
        return HR_OK;
    // This runs on each update, so the devices follow the window: acquired while the game is
    // active, given up while it is not.
    if (CPApplication::Active) {
        m_mouse->Acquire();
        m_keyboard->Acquire();
    } else {
        m_mouse->Unacquire();
        m_keyboard->Unacquire();
    }
    return HR_OK;
}

void CNInput::GetMousePosition(int& x, int& y) const
{
    x = static_cast<int>(m_pointerX);
    y = static_cast<int>(m_pointerY);
}

void CNInput::Update()
{
    if (!m_keyboard || !m_mouse)
        return;
    Reacquire();
    UpdateMouse();
    UpdateKeyboard();
}

// A state that could not be read is no movement and no button change.
void CNInput::UpdateMouse()
{
    Platform::MouseState state;
    const HResult result = m_mouse->GetDeviceState(sizeof(state), &state);
    if (result == Platform::HR_INPUT_LOST)
        Reacquire();
    if (Failed(result))
        return;

    // Only the sign counts: however far the wheel turned, one update sends one command, without a
    // matching press.
    if (state.wheel > 0)
        SendToCategory(kActionListener, kKeyAction, "prev_weapon,0");
    else if (state.wheel < 0)
        SendToCategory(kActionListener, kKeyAction, "next_weapon,0");

    const float oldX = m_pointerX;
    const float oldY = m_pointerY;
    // The pointer moves first so that presses and releases carry the new position;
    // InterfaceMouseMove follows them. A push against the screen edge leaves the clamped position
    // as it was and reports no move.
    MovePointer(state.x, state.y);
    UpdateButtons(state.buttons);
    if (m_pointerX != oldX || m_pointerY != oldY)
        InterfaceMouseMove(m_pointerX, m_pointerY);
}

void CNInput::MovePointer(std::int32_t x, std::int32_t y)
{
    // A setting of 0 passes counts through unchanged; a setting of 1 doubles them, so 10 counts
    // move 20 pixels.
    const float speed = CPConfig::mouse + 1.0f;
    m_pointerX = StepCoordinate(m_pointerX, static_cast<float>(x) * speed, CPConfig::screenWidth);
    m_pointerY = StepCoordinate(m_pointerY, static_cast<float>(y) * speed, CPConfig::screenHeight);
}

void CNInput::UpdateButtons(const std::uint8_t* buttons)
{
    static const char* const kPressed[3] = {"mouse0,1", "mouse1,1", "mouse2,1"};
    static const char* const kReleased[3] = {"mouse0,0", "mouse1,0", "mouse2,0"};
    for (int button = 0; button < 3; ++button) {
        const bool down = IsDown(buttons[button]);
        if (down && !m_buttonDown[button]) {
            InterfaceMouseDown(button, m_pointerX, m_pointerY);
            SendToCategory(kActionListener, kKeyAction, kPressed[button]);
        } else if (!down && m_buttonDown[button]) {
            InterfaceMouseUp(button, m_pointerX, m_pointerY);
            SendToCategory(kActionListener, kKeyAction, kReleased[button]);
        }
        m_buttonDown[button] = down;
    }
}

// A keyboard state that could not be read leaves last update's state, so no key changes.
void CNInput::UpdateKeyboard()
{
    m_previousKeys = m_keys;
    // The read goes to m_readKeys so that a failed call cannot leave a half-written m_keys.
    const HResult result = m_keyboard->GetDeviceState(m_readKeys.size(), m_readKeys.data());
    if (result == Platform::HR_INPUT_LOST)
        m_keyboard->Acquire();
    if (Succeeded(result))
        m_keys = m_readKeys;

    bool anyReleased = false;
    // Changes found in one update are sent in code order, not in the order the keys moved.
    for (int code = 0; code < static_cast<int>(m_keys.size()); ++code) {
        const bool was = IsDown(m_previousKeys[static_cast<std::size_t>(code)]);
        const bool is = IsDown(m_keys[static_cast<std::size_t>(code)]);
        if (was && !is) {
            OnKeyUp(code);
            anyReleased = true;
        } else if (!was && is) {
            OnKeyDown(code);
        }
    }
    // Sent once after all key commands, even when several keys came up together.
    if (anyReleased && CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByName("main", "any_key", "");
}

void CNInput::OnKeyUp(int code)
{
    if (m_keyAssign) {
        // Cleared before the command goes out, so a new request made while it is handled is not
        // wiped out. The same release still runs the key's action below.
        m_keyAssign = false;
        // Quoted, so that the key named "," reaches the script as one parameter.
        SendToCategory("interface", "key_assign", std::string("\"") + KeyName(code) + "\"");
    }
    const SPKeyBinding& binding = m_keyBindings[static_cast<std::size_t>(code)];
    // m_actionsEnabled silences bound actions but not the directions: W bound to "gas" sends
    // "gas,0" and "up,0" when enabled, only "up,0" otherwise.
    if (m_actionsEnabled && binding.bound)
        SendAction(binding.action, false);
    if (const char* direction = DirectionOf(code))
        SendAction(direction, false);
}

void CNInput::OnKeyDown(int code)
{
    const SPKeyBinding& binding = m_keyBindings[static_cast<std::size_t>(code)];
    if (m_actionsEnabled && binding.bound)
        SendAction(binding.action, true);
    if (const char* direction = DirectionOf(code))
        SendAction(direction, true);
}

HResult CNInput::LoadActions(const std::string& path)
{
    CPFileReader reader(path, false);
    const HResult result = reader.Load();
    if (Failed(result))
        return result;

    // The old bindings are dropped only once the file has loaded, so a failed reload keeps them.
    m_actionTable.clear();
    m_actionOrder.clear();
    m_keyBindings.fill(SPKeyBinding{});
    CPTextReader text(reader.Data(), reader.Size());
    std::string line;
    while (text.NextLine(line)) {
        SPActionLine fields = ParseActionLine(line);
        // "undefined" is no key, and a name outside KeyNames binds none either.
        const std::uint8_t code = FindKeyCode(fields.keyName).value_or(0);
        // When two lines name the same key, the later one takes the binding. An unknown name binds
        // nothing but stays in the table as text, so saving writes it back.
        if (code != 0)
            m_keyBindings[code] = {code, fields.keyName, fields.action, true};
        m_actionTable[fields.action] = {code, fields.keyName, std::move(fields.label)};
        m_actionOrder.push_back(std::move(fields.action));
    }
    m_actionsLoaded = true;
    return HR_OK;
}

// Searches in file order, so the first match wins when labels repeat. The pointer leads into
// m_actionTable and must not be used after LoadActions clears it.
template <class Test>
SPActionEntry* CNInput::FindAction(Test test)
{
    for (const std::string& name : m_actionOrder) {
        auto entry = m_actionTable.find(name);
        if (entry != m_actionTable.end() && test(entry->second))
            return &entry->second;
    }
    return nullptr;
}

void CNInput::SetAction(const std::string& label, const std::string& keyName)
{
    // The key is taken from its present action first; if that is the labelled action itself, the
    // second half gives it back. Only the table changes here: key events follow once SaveActions
    // has reloaded the file.
    if (SPActionEntry* holder = FindAction([&](const SPActionEntry& entry) { return entry.keyName == keyName; })) {
        holder->code = 0;
        holder->keyName = kUndefinedKey;
    }
    const std::optional<std::uint8_t> code = FindKeyCode(keyName);
    SPActionEntry* labelled = FindAction([&](const SPActionEntry& entry) { return entry.label == label; });
    if (labelled && code) {
        labelled->code = *code;
        labelled->keyName = keyName;
    }
}

HResult CNInput::SaveActions()
{
    if (!m_actionsLoaded)
        return HR_FAIL;
    const HResult result = WriteActions(kActionsFile);
    // A failed write kept the old file: the bindings fall back to what is on disk.
    LoadActions(kActionsFile);
    return result;
}

HResult CNInput::WriteActions(const std::string& path) const
{
    // Without a load the table is empty, and saving it would replace the file with nothing.
    if (!m_actionsLoaded)
        return HR_FAIL;
    CPFileWriter writer(path, false);
    for (const std::string& name : m_actionOrder) {
        const SPActionEntry& entry = m_actionTable.at(name);
        const std::string line = FormatActionLine({name, entry.label, entry.keyName});
        writer.Write(line.data(), static_cast<int>(line.size()));
    }
    return writer.Save();
}
