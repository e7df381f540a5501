/*
 * Turns the window lines of a screen's file into textured quads and answers the mouse for them.
 * Load scales the layout numbers to screen pixels but keeps the corners relative to the window's
 * position. A button holds three windows as its looks, and its state picks the one that lends its
 * quad to the screen; its mouse handlers change that state and return true so that the screen
 * rebuilds. Clicks leave as commands to the owning screen's script.
 */
#include "Interface/Window.h"

#include <cstdio>

#include "Core/DataFields.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Interface/Interface.h"
#include "Interface/Layout.h"
#include "Script/ScriptManager.h"

namespace {
constexpr const char* kWindowCommand = "window";
constexpr const char* kButtonCommand = "button";
constexpr int kLeftButton = 0;
}  // namespace

// ---------------------------------------------------------------------------------------------
// CPWindow
// ---------------------------------------------------------------------------------------------
CPWindow::CPWindow(CPInterface* owner) : m_owner(owner) {}

bool CPWindow::HitTest(float x, float y) const
{
    // Corners 0, 1 and 2 are top left, top right and bottom right, enough for all four edges. They
    // are local, so adding the position makes a window moved by SetPosition answer at its new
    // place without new corners.
    return m_x + m_vertices[0].position.x <= x && x <= m_x + m_vertices[1].position.x &&
           m_y + m_vertices[0].position.y <= y && y <= m_y + m_vertices[2].position.y;
}

bool CPWindow::Load(CPTextReader& reader, float textureWidth, float textureHeight)
{
    std::string line;
    reader.NextLine(line);
    CPTokenizer parts(line, " ", true);
    std::string numbers;
    parts.Next(m_name);
    parts.Next(numbers);
    // After the name come x, y, width and height in layout units, then the left, top, width and
    // height of the picture in texture pixels, and optionally a ninth field for the visibility.
    const SPDataFields fields(numbers, ",");

    // Half a pixel comes off after the scaling, and off the position only: on a screen 2048 wide,
    // x = 100 becomes 199.5, while a width of 100 becomes 200.
    m_x = LayoutToScreenX(fields.Float(0)) - 0.5f;
    m_y = LayoutToScreenY(fields.Float(1)) - 0.5f;
    m_width = LayoutToScreenX(fields.Float(2));
    m_height = LayoutToScreenY(fields.Float(3));
    // A screen without a texture size gets no texture coordinates rather than infinite ones.
    const auto across = [textureWidth](float u) { return textureWidth > 0 ? u / textureWidth : 0.0f; };
    const auto down = [textureHeight](float v) { return textureHeight > 0 ? v / textureHeight : 0.0f; };
    // On a texture 256 wide, a left edge of 64 and a width of 32 give u from 0.25 to 0.375.
    const float s = across(fields.Float(4)), t = down(fields.Float(5));
    const float ds = across(fields.Float(6)), dt = down(fields.Float(7));
    // Only the exact text "false" hides the window; without the field the visibility stays as it
    // was.
    if (fields.Count() > 8)
        SetVisible(fields.Text(8) != "false");

    // Clockwise from the top left; HitTest depends on this order.
    m_vertices = {QuadCorner(0, 0, s, t), QuadCorner(m_width, 0, s + ds, t), QuadCorner(m_width, m_height, s + ds, t + dt),
                  QuadCorner(0, m_height, s, t + dt)};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    m_indices = {0, 1, 2, 0, 2, 3};
    return true;
}

bool CPWindow::OnMouseUp(int button, float x, float y)
{
    // The answer is false even for a hit, because a plain window has no look to change. A window
    // "map" released at (10, 20) sends "map,10.000000,20.000000".
    if (!HitTest(x, y))
        return false;
    char position[96];
    std::snprintf(position, sizeof position, ",%f,%f", static_cast<double>(x), static_cast<double>(y));
    SendToOwnerScript(kWindowCommand, m_name + position);
    return false;
}

void CPWindow::SendToOwnerScript(const char* command, const std::string& parameters) const
{
    if (m_owner == nullptr || CPScriptManager::Instance == nullptr)
        return;
    CPScriptManager::Instance->SendCommandByObject(m_owner->GetScript(), command, parameters);
}

void CPWindow::RebuildOwner() const
{
    if (m_owner != nullptr)
        m_owner->UpdateBuffers();
}

// The angle, the two flags and the quad are left alone.
void CPWindow::CopyPlacement(const CPWindow& look)
{
    m_name = look.m_name;
    m_x = look.m_x;
    m_y = look.m_y;
    m_width = look.m_width;
    m_height = look.m_height;
}

// ---------------------------------------------------------------------------------------------
// CPButton
// ---------------------------------------------------------------------------------------------
void CPButton::SetEnabled(bool enabled)
{
    // Reset before the rebuild, because GetVertices follows the state and would otherwise still
    // hand out the over or pressed quad.
    m_state = kNormal;
    RebuildOwner();
    CPWindow::SetEnabled(enabled);
}

// The clickable area is the normal look's in each state, so looks of different sizes do not change
// it. Before Load nothing is hit.
bool CPButton::HitTest(float x, float y) const { return m_looks[kNormal] && m_looks[kNormal]->HitTest(x, y); }

bool CPButton::Load(CPTextReader& reader, float textureWidth, float textureHeight)
{
    m_state = kNormal;
    // The lines must come in the order of State, since the state is used directly as the index
    // into the looks.
    for (CPPtr<CPWindow>& look : m_looks) {
        look = MakeManaged<CPWindow>(Owner());
        look->Load(reader, textureWidth, textureHeight);
    }
    // Only the normal line's visibility field counts for the button; GetVertices hands out the
    // other looks without asking for theirs.
    SetVisible(m_looks[kNormal]->IsVisible());
    // Its size too, so that a turned button turns about the normal look's centre.
    CopyPlacement(*m_looks[kNormal]);
    return true;
}

// Before Load there are no looks, and the button falls back on the quad of its own base window.
const CPWindow::Quad& CPButton::GetVertices() const
{
    const CPWindow* look = Look();
    return look ? look->GetVertices() : CPWindow::GetVertices();
}

const CPWindow::QuadIndices& CPButton::GetIndices() const
{
    const CPWindow* look = Look();
    return look ? look->GetIndices() : CPWindow::GetIndices();
}

// A button hidden while over or pressed comes back with its normal look. Unlike SetEnabled this
// does not rebuild, so the change shows at the screen's next rebuild.
void CPButton::SetVisible(bool visible)
{
    m_state = kNormal;
    CPWindow::SetVisible(visible);
}

bool CPButton::OnMouseOver(float x, float y)
{
    m_state = kOver;
    return true;
}

bool CPButton::OnMouseOut(float x, float y)
{
    m_state = kNormal;
    return true;
}

bool CPButton::OnMouseDown(int button, float x, float y)
{
    if (button != kLeftButton)
        return false;
    m_state = kPressed;
    return true;
}

bool CPButton::OnMouseUp(int button, float x, float y)
{
    if (button != kLeftButton)
        return false;
    if (HitTest(x, y)) {
        // Set before the command goes out, so that a script that runs at once and disables or
        // hides the button does not have its reset overwritten.
        m_state = kOver;
        SendToOwnerScript(kButtonCommand, Name());
    } else {
        // Dragging off the button before letting go cancels the click: no command is sent.
        m_state = kNormal;
    }
    return true;
}
