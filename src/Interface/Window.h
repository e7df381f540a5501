// Windows and buttons: the named, textured rectangles of an interface screen. A window is a
// picture, a panel or a clickable area; a button is a window with three looks (normal, over,
// pressed) that changes its look under the mouse and reports left clicks. Both are read from
// the window lines of a .int file and hold their quad in local coordinates, top-left corner at
// (0, 0); the screen places them at their position when it rebuilds its geometry.
//
// The mouse operations answer true when the look changed and the screen must rebuild.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Core/ManagedObject.h"
#include "Render/Vertex.h"

class CPInterface;
class CPTextReader;

// ---------------------------------------------------------------------------------------------
// CPWindow
// ---------------------------------------------------------------------------------------------
class CPWindow : public CPManagedObject {
public:
    MANAGED_CLASS(CPWindow, "CPWindow")

    using Quad = std::array<SPVertex, 4>;
    using QuadIndices = std::array<std::uint16_t, 6>;

    // An empty, visible, enabled window of that screen (kept without a reference).
    explicit CPWindow(CPInterface* owner);

    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Inside the rectangle at the position, edges included; the angle plays no part.
    virtual bool HitTest(float x, float y) const;
    // Reads one window line; missing fields read as 0.
    virtual bool Load(CPTextReader& reader, float textureWidth, float textureHeight);
    virtual const Quad& GetVertices() const { return m_vertices; }
    virtual const QuadIndices& GetIndices() const { return m_indices; }
    virtual void SetVisible(bool visible) { m_visible = visible; }
    virtual bool OnMouseOver(float x, float y) { return false; }
    virtual bool OnMouseOut(float x, float y) { return false; }
    virtual bool OnMouseDown(int button, float x, float y) { return false; }
    // Any button released inside sends "window" with the name and the position to the screen's
    // script.
    virtual bool OnMouseUp(int button, float x, float y);

    const std::string& Name() const { return m_name; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    float X() const { return m_x; }
    float Y() const { return m_y; }
    void SetPosition(float x, float y)
    {
        m_x = x;
        m_y = y;
    }
    // Radians; drawing turns the window about its centre, the hit test ignores it.
    float Angle() const { return m_angle; }
    void SetAngle(float angle) { m_angle = angle; }
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    CPInterface* Owner() const { return m_owner; }
    // The screen lets go of its windows as it dies.
    void SetOwner(CPInterface* owner) { m_owner = owner; }

protected:
    ~CPWindow() override = default;

    // To the owner's script; nothing without an owner, a script or a script manager.
    void SendToOwnerScript(const char* command, const std::string& parameters) const;
    // The owner rebuilds its geometry, when there is one.
    void RebuildOwner() const;
    void CopyPlacement(const CPWindow& look);

private:
    CPInterface* m_owner;  // no reference: the screen holds its windows
    Quad m_vertices{};
    QuadIndices m_indices{0, 1, 2, 0, 2, 3};
    std::string m_name;
    bool m_visible = true;
    bool m_enabled = true;
    float m_x = 0, m_y = 0;
    float m_angle = 0;
    float m_width = 0, m_height = 0;
};

// ---------------------------------------------------------------------------------------------
// CPButton
// ---------------------------------------------------------------------------------------------
class CPButton final : public CPWindow {
public:
    MANAGED_CLASS(CPButton, "CPButton")

    enum State : int {
        kNormal = 0,
        kOver = 1,
        kPressed = 2,
    };

    explicit CPButton(CPInterface* owner) : CPWindow(owner) {}

    // Back to the normal look, shown at once.
    void SetEnabled(bool enabled) override;
    // Tests with the normal look, where that look was read.
    bool HitTest(float x, float y) const override;
    // Reads the normal, the over and the pressed look, one line each; the button takes the
    // normal look's name, position and size, and its "false".
    bool Load(CPTextReader& reader, float textureWidth, float textureHeight) override;
    const Quad& GetVertices() const override;
    const QuadIndices& GetIndices() const override;
    void SetVisible(bool visible) override;
    bool OnMouseOver(float x, float y) override;
    bool OnMouseOut(float x, float y) override;
    // The left button shows the pressed look.
    bool OnMouseDown(int button, float x, float y) override;
    // The left button released inside shows "over" and sends "button" with the name, outside
    // shows "normal"; the other buttons do nothing.
    bool OnMouseUp(int button, float x, float y) override;

    int GetState() const { return m_state; }

protected:
    ~CPButton() override = default;

private:
    // The look of the state; null before Load.
    const CPWindow* Look() const { return m_looks[static_cast<std::size_t>(m_state)].Get(); }

    std::array<CPPtr<CPWindow>, 3> m_looks;
    int m_state = kNormal;
};
