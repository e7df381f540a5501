// CPInterface: one interface screen (a menu page or the in-game display), a game object read
// from Data\Interface\<name>1024.int. It owns its windows and buttons, all cut from one texture
// and drawn as one batch through its own render object; the cursor models that follow the mouse;
// the text items, written with the bitmap fonts; an optional directional light; and the script
// that receives its "window" and "button" clicks. Everything it holds is in screen pixels.
//
// Every live screen is in InterfaceList, which the mouse routing walks (MouseRouting.h). Cursor
// models and text objects are children of the screen, activated and drawn with it, but without
// a parent link: their positions are screen positions.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Interface/Window.h"
#include "Platform/GfxTypes.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"

class CPTextReader;

// One text item: its own object whose render object receives the glyph quads.
struct SPTextItem {
    CPPtr<CPGameObject> object;  // named "text", kind 0
    std::string font;
    float x = 0, y = 0;          // top left of the first line, screen pixels
    std::string text;            // as last written, so that an unchanged text is not rebuilt
};

class CPInterface : public CPGameObject {
public:
    // Every live screen in construction order, without references.
    static std::vector<CPInterface*> InterfaceList;

    // An empty screen named "Interface" with its render object, in InterfaceList.
    CPInterface();

    int ObjectSize() const override { return static_cast<int>(sizeof(CPInterface)); }
    // "CPInterface - " and the name.
    std::string ClassName() const override { return "CPInterface - " + Name(); }

    // Reads the screen's file and builds its geometry; windows and buttons lie on the order
    // base + 200, cursors on base + 206 and up. A file that cannot be read leaves the screen
    // empty; nothing reaches the caller.
    void Load(const std::string& name, int base);
    // Rebuilds the quads of the visible windows and buttons, in drawing order.
    void UpdateBuffers();
    // Switches the screen on: the current mouse position is routed as a move, then the screen
    // and its children are activated at the priority (its script runs as a task).
    void Activate(int priority) override;
    // Switches it off; the hover window, the cursor and the looks stay as they are.
    void Deactivate() override;

    // The routing's calls on each screen; a screen switched off takes no presses or releases.
    void OnMouseMove(float x, float y);
    void OnMouseDown(int button, float x, float y);
    void OnMouseUp(int button, float x, float y);

    // ---- what the script functions use ----
    // Appends the light when it is on, then gives the screen and its visible children to the
    // renderer's dynamic block for this frame.
    void Queue();
    // The window or button of that name, or empty.
    CPPtr<CPWindow> FindWindow(const std::string& name) const;
    // Writes the text of the item (at the item's place, in its font) unless it already shows
    // it; false when there is no item of that name.
    bool SetItemText(const std::string& name, const std::string& text);

    std::unordered_map<std::string, CPPtr<CPWindow>>& Windows() { return m_windows; }
    const std::vector<CPPtr<CPWindow>>& DrawingList() const { return m_drawingList; }
    const CPPtr<CPWindow>& HoverWindow() const { return m_hoverWindow; }
    void SetHoverWindow(const CPPtr<CPWindow>& window) { m_hoverWindow = window; }
    std::unordered_map<std::string, SPTextItem>& TextItems() { return m_textItems; }
    std::unordered_map<std::string, CPPtr<CPGameObject>>& Cursors() { return m_cursors; }
    const CPPtr<CPGameObject>& CurrentCursor() const { return m_currentCursor; }
    const std::string& CurrentCursorName() const { return m_currentCursorName; }
    void SetCurrentCursor(const CPPtr<CPGameObject>& cursor, const std::string& name)
    {
        m_currentCursor = cursor;
        m_currentCursorName = name;
    }
    // Hides the current cursor and shows the one of that name at the mouse; an unknown name
    // becomes the current name with no cursor shown (and an empty entry in Cursors).
    void SwitchCursor(const std::string& name);
    float MouseX() const { return m_mouseX; }
    float MouseY() const { return m_mouseY; }
    Platform::GfxLight& Light() { return m_light; }
    bool LightOn() const { return m_lightOn; }
    void SetLightOn(bool on) { m_lightOn = on; }
    bool IsInterfaceActive() const { return m_interfaceActive; }
    const CPPtr<CPRenderObject>& GetRenderObject() const { return m_renderObject; }

protected:
    // Leaves InterfaceList and lets go of everything it holds.
    ~CPInterface() override;

private:
    struct SPFileHeader {
        std::string script;
        std::string texture;
        float textureWidth = 0, textureHeight = 0;
        std::string effect;
    };

    static SPFileHeader ReadHeader(CPTextReader& reader, Platform::GfxLight& light, bool& lightOn);
    void ReadItems(CPTextReader& reader, const SPFileHeader& header, int base);
    void ReadWindow(const CPPtr<CPWindow>& window, CPTextReader& reader, const SPFileHeader& header);
    void ReadCursor(CPTextReader& reader, int base);
    void ReadText(CPTextReader& reader);
    void AppendQuad(const CPWindow& window, int base);

    float m_mouseX = 0, m_mouseY = 0;
    CPPtr<CPRenderObject> m_renderObject;
    std::unordered_map<std::string, CPPtr<CPWindow>> m_windows;
    std::vector<CPPtr<CPWindow>> m_drawingList;
    CPPtr<CPWindow> m_hoverWindow;
    std::unordered_map<std::string, SPTextItem> m_textItems;
    Platform::GfxLight m_light{};
    bool m_lightOn = false;
    CPPtr<CPGameObject> m_currentCursor;
    std::unordered_map<std::string, CPPtr<CPGameObject>> m_cursors;
    bool m_interfaceActive = false;
    std::string m_currentCursorName;
};
