// CNInput: the input task. It owns the keyboard and the mouse of the platform layer, polls both
// once per frame, keeps the mouse pointer in screen pixels, passes presses, releases and moves to
// the interface's mouse routing and sends commands to the scripts: bound actions, mouse buttons,
// the wheel and the direction keys as "key_action" to the category "action_listener", the next
// released key as "key_assign" to the category "interface" while a key is being assigned, and
// one "any_key" to the script "main" in a frame that released a key.
//
// The player actions live in Actions.cfg (one "action;label;key name" line per action) and are
// kept in three tables: key code to action, action to key and label, and the action names in
// file order. A file that could not be loaded is never written over.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Platform/Input.h"

// The action a key sends.
struct SPKeyBinding {
    std::uint8_t code = 0;
    std::string keyName;  // as written in the file
    std::string action;
    bool bound = false;   // a key that is not bound sends no action
};

// An action's key and label.
struct SPActionEntry {
    std::uint8_t code = 0;  // 0 for "undefined" and for names not in KeyNames
    std::string keyName;
    std::string label;
};

//==================================================================================================
// CNInput
//==================================================================================================
class CNInput : public CPTask {
public:
    MANAGED_CLASS(CNInput, "CNInput")

    static CNInput* Instance;
    static constexpr const char* kActionsFile = "Actions.cfg";

    using KeyBindingTable = std::array<SPKeyBinding, Platform::kKeyboardStateSize>;
    using ActionMap = std::unordered_map<std::string, SPActionEntry>;

    // Priority 5000 (the start-up sets 12), actions enabled, no key assignment.
    CNInput();

    // Loads Actions.cfg and opens both devices; false when either fails or when already started.
    bool Start() override;
    // One poll of both devices and everything that follows from it.
    void Update() override;
    // The value shared by the engine tasks.
    int Kind() const override { return 3; }

    // The pointer position, each coordinate truncated toward zero.
    void GetMousePosition(int& x, int& y) const;
    void SetActionsEnabled(bool on) { m_actionsEnabled = on; }
    // The next released key is reported as "key_assign".
    void StartKeyAssign() { m_keyAssign = true; }
    // Unacquires and releases the keyboard, the mouse and the input system.
    void ReleaseDevices();
    // Acquires the mouse and then the keyboard while the application is active, otherwise
    // unacquires both. Returns 0.
    HResult Reacquire();

    // Reads the actions file; on failure the tables keep their previous contents.
    HResult LoadActions(const std::string& path);
    // Gives the key to the action carrying the label and takes it from the action that held it.
    // The keys keep sending what they sent until SaveActions reloads the file.
    void SetAction(const std::string& label, const std::string& keyName);
    // Writes Actions.cfg and loads it again; the result is that of the write.
    HResult SaveActions();
    // Writes the action list to the file, one line per entry of ActionOrder. Refuses (HR_FAIL)
    // while no actions file was ever loaded, so a file that failed to load is never replaced.
    HResult WriteActions(const std::string& path) const;

    const KeyBindingTable& KeyBindings() const { return m_keyBindings; }
    const ActionMap& ActionTable() const { return m_actionTable; }
    const std::vector<std::string>& ActionOrder() const { return m_actionOrder; }
    bool KeyAssignArmed() const { return m_keyAssign; }

protected:
    ~CNInput() override;

private:
    bool OpenDevices();
    void UpdateMouse();
    void MovePointer(std::int32_t x, std::int32_t y);
    void UpdateButtons(const std::uint8_t* buttons);
    void UpdateKeyboard();
    void OnKeyUp(int code);
    void OnKeyDown(int code);
    // The first action, in file order, whose entry passes the test; null when none.
    template <class Test>
    SPActionEntry* FindAction(Test test);

    std::unique_ptr<Platform::InputSystem> m_system;
    std::unique_ptr<Platform::InputDevice> m_keyboard;
    std::unique_ptr<Platform::InputDevice> m_mouse;
    bool m_buttonDown[3] = {};
    float m_pointerX = 0.0f;
    float m_pointerY = 0.0f;
    std::array<std::uint8_t, Platform::kKeyboardStateSize> m_keys{};
    std::array<std::uint8_t, Platform::kKeyboardStateSize> m_previousKeys{};
    std::array<std::uint8_t, Platform::kKeyboardStateSize> m_readKeys{};
    KeyBindingTable m_keyBindings;
    ActionMap m_actionTable;
    std::vector<std::string> m_actionOrder;
    bool m_actionsLoaded = false;
    bool m_actionsEnabled = true;
    bool m_keyAssign = false;
};
