/*
 * Builds a screen from a text description, merges its windows into one mesh and passes mouse
 * events to them. Load reads the header and then the items; m_drawingList keeps the windows in
 * file order, which UpdateBuffers follows when it writes quads and OnMouseMove walks backwards to
 * find the window under the pointer. That window is kept in m_hoverWindow, and presses and
 * releases go to it without a new hit test. A window's change reaches the mesh only through
 * UpdateBuffers, which the mouse handlers call when a window's handler returns true. Cursors and
 * texts are child objects with their own meshes.
 */
#include "Interface/Interface.h"

#include <algorithm>
#include <cstdint>

#include "Core/DataFields.h"
#include "Core/FileReader.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Core/Utilities.h"
#include "Input/NInput.h"
#include "Interface/FontManager.h"
#include "Interface/Layout.h"
#include "Interface/MouseRouting.h"
#include "Interface/Window.h"
#include "Platform/Math.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectManager.h"
#include "Script/ScriptManager.h"

// Holds plain pointers and owns nothing: the constructor adds the screen and the destructor takes
// it out, so no entry outlives its object.
std::vector<CPInterface*> CPInterface::InterfaceList;

namespace {
constexpr const char* kFolder = "Data\\Interface\\";
constexpr int kLayoutWidthInName = 1024;
// Lower than the font manager's 201 for text and the 206 used for cursors.
constexpr int kWindowOrder = 200;
constexpr int kCursorOrder = 206;
constexpr const char* kPlainEffect = "interface.fx";
constexpr const char* kSmoothEffect = "interface2.fx";
constexpr float kLightRange = 10000.0f;

// Reads the next line into `line`; a missing line reads as empty.
std::string NextLine(CPTextReader& reader)
{
    std::string line;
    reader.NextLine(line);
    return line;
}

// The text before the first blank, and the trimmed rest after it.
void SplitAtBlank(const std::string& line, std::string& first, std::string& rest)
{
    // With no blank in the line, find returns npos and substr takes the whole line as the first
    // part.
    const std::size_t blank = line.find(' ');
    first = line.substr(0, blank);
    // The test is needed because npos + 1 wraps to 0, which would return the whole line as the
    // rest.
    rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    Trim(rest);
}
}  // namespace

CPInterface::CPInterface() : CPGameObject("Interface")
{
    InterfaceList.push_back(this);
    // The same object is kept in a typed member and set as the body, so geometry can be written
    // without casting Body() each time.
    m_renderObject = MakeManaged<CPRenderObject>(this);
    SetBody(m_renderObject);
}

CPInterface::~CPInterface()
{
    InterfaceList.erase(std::remove(InterfaceList.begin(), InterfaceList.end(), this), InterfaceList.end());
    m_cursors.clear();
    m_currentCursor = nullptr;
    m_textItems.clear();
    m_hoverWindow = nullptr;
    // A window may be held elsewhere and outlive the screen, so its link back is cut first. The
    // loop uses the drawing list because m_windows keeps just one window per name.
    for (const CPPtr<CPWindow>& window : m_drawingList)
        window->SetOwner(nullptr);
    m_drawingList.clear();
    m_windows.clear();
    m_renderObject = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------
void CPInterface::Load(const std::string& name, int base)
{
    SetName(name);
    SetKind(kStaticMesh);
    CPFileReader file(kFolder + name + std::to_string(kLayoutWidthInName) + ".int", false);
    // When the file cannot be loaded the screen still has its name and kind, and UpdateBuffers
    // leaves it with an empty mesh.
    if (Succeeded(file.Load())) {
        CPTextReader reader(file.Data(), file.Size());
        const SPFileHeader header = ReadHeader(reader, m_light, m_lightOn);
        if (CPMaterialCache::Instance)
            m_renderObject->SetMaterial(
                CPMaterialCache::Instance->GetMaterial(RenderOrder(base, kWindowOrder), header.effect, {header.texture}));
        if (CPScriptManager::Instance)
            if (CPPtr<CPLuaScript> script = CPScriptManager::Instance->FindScript(header.script))
                SetScript(script);
        // Relies on ReadHeader having taken exactly three lines, so that the next one is the first
        // keyword.
        ReadItems(reader, header, base);
    }
    UpdateBuffers();
}

// The three lines are the script name, the texture with its size, and the light with the effect.
// The light and its flag are written only when the light is "on"; otherwise the caller's values
// stay as they were.
CPInterface::SPFileHeader CPInterface::ReadHeader(CPTextReader& reader, Platform::GfxLight& light, bool& lightOn)
{
    SPFileHeader header;
    header.script = NextLine(reader);
    const SPDataFields texture(NextLine(reader), ",");
    header.texture = texture.Text(0);
    header.textureWidth = texture.Float(1);
    header.textureHeight = texture.Float(2);

    const SPDataFields effect(NextLine(reader), ",");
    // Fields 2 to 4 are the direction and 5 to 7 the colour, so "on,0,0,1,1,1,1" from field 1
    // onwards is a white light along +z.
    if (effect.Text(1) == "on") {
        lightOn = true;
        light.type = Platform::GfxLightType::Directional;
        light.direction = {effect.Float(2), effect.Float(3), effect.Float(4)};
        light.diffuse = {effect.Float(5), effect.Float(6), effect.Float(7), 1.0f};
        light.specular = light.diffuse;
        light.ambient = {0, 0, 0, 0};
        light.range = kLightRange;
    }
    // Field 8 is read whether or not the light is on, so the fields before it must be present even
    // for an unlit screen.
    header.effect = effect.Text(8) == "smooth" ? kSmoothEffect : kPlainEffect;
    return header;
}

void CPInterface::ReadItems(CPTextReader& reader, const SPFileHeader& header, int base)
{
    std::string keyword;
    // Each reader called below takes the lines of its own item, and the loop then expects a
    // keyword again. A line that matches none, such as a blank one, is passed over.
    while (reader.NextLine(keyword)) {
        ToLower(keyword);
        if (keyword == "window") {
            CPPtr<CPWindow> window = MakeManaged<CPWindow>(this);
            ReadWindow(window, reader, header);
        } else if (keyword == "button") {
            // Held as a CPWindow so that both kinds share ReadWindow, which tells them apart with
            // dynamic_cast.
            CPPtr<CPWindow> button = MakeManaged<CPButton>(this);
            ReadWindow(button, reader, header);
        } else if (keyword == "cursor") {
            ReadCursor(reader, base);
        } else if (keyword == "text") {
            ReadText(reader);
        }
    }
}

void CPInterface::ReadWindow(const CPPtr<CPWindow>& window, CPTextReader& reader, const SPFileHeader& header)
{
    // Set before Load, so it cannot overwrite anything Load sets.
    window->SetVisible(true);
    window->Load(reader, header.textureWidth, header.textureHeight);
    // A plain window named "cursor" is a leftover of the screen's drawing: never shown.
    if (window->Name() == "cursor" && dynamic_cast<CPButton*>(window.Get()) == nullptr) {
        // The window enters neither container, so it goes with the caller's pointer unless
        // something else holds it. Its lines have been read by now, which keeps the reader in
        // step.
        window->SetOwner(nullptr);
        return;
    }
    // If two windows share a name, FindWindow gives the later one, while both stay in the drawing
    // list and are drawn and hit-tested.
    m_windows[window->Name()] = window;
    m_drawingList.push_back(window);
}

void CPInterface::ReadCursor(CPTextReader& reader, int base)
{
    std::string name, model;
    // Read before the manager is checked, so the line is consumed even when no cursor can be made
    // and is not taken for a keyword.
    SplitAtBlank(NextLine(reader), name, model);
    if (!CPRenderObjectManager::Instance)
        return;
    CPPtr<CPGameObject> cursor = CPRenderObjectManager::Instance->Load(model, RenderOrder(base, kCursorOrder));
    if (!cursor)
        return;
    // The first cursor that loads becomes the current one; those after it stay hidden until
    // SwitchCursor names them.
    if (m_currentCursor)
        cursor->SetVisible(false);
    else
        SetCurrentCursor(cursor, name);
    AppendChild(cursor);
    m_cursors[name] = cursor;
}

void CPInterface::ReadText(CPTextReader& reader)
{
    SPTextItem item;
    item.object = MakeManaged<CPGameObject>("text");
    // SetText refuses an object of another kind or one without a render object, so both are set
    // before it is called.
    item.object->SetKind(kStaticMesh);
    item.object->SetBody(MakeManaged<CPRenderObject>(item.object.Get()));

    std::string name, rest;
    SplitAtBlank(NextLine(reader), name, rest);
    // The line "title arial,100,50,Hello" gives the name "title", the font "arial", the layout
    // position 100, 50 and the text "Hello".
    const SPDataFields fields(rest, ",");
    item.font = fields.Text(0);
    // The half pixel is added after the conversion, so it stays half a screen pixel at any
    // resolution.
    item.x = LayoutToScreenX(fields.Float(1)) + 0.5f;
    item.y = LayoutToScreenY(fields.Float(2)) + 0.5f;
    item.text = fields.Text(3);
    AppendChild(item.object);
    // Without a font manager the item is still stored with its text, but has no quads.
    if (CPFontManager::Instance)
        CPFontManager::Instance->SetText(item.object, item.x, item.y, item.font, item.text);
    m_textItems[name] = std::move(item);
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------
void CPInterface::UpdateBuffers()
{
    // The mesh is rebuilt from nothing each time, so hiding, moving or changing a window needs no
    // bookkeeping of its old quad.
    m_renderObject->Vertices().clear();
    m_renderObject->WorldVertices().clear();
    m_renderObject->Indices().clear();
    int quads = 0;
    for (const CPPtr<CPWindow>& window : m_drawingList) {
        if (!window->IsVisible())
            continue;
        // What 16-bit indices cannot address is not drawn.
        if (quads == kMaxQuads)
            break;
        // Hidden windows use up no number, so the quads stay contiguous. The base of quads * 4
        // requires four vertices from each window: the third visible one starts at vertex 8.
        AppendQuad(*window, quads * 4);
        ++quads;
    }
    m_renderObject->WorldVertices() = m_renderObject->Vertices();
}

void CPInterface::AppendQuad(const CPWindow& window, int base)
{
    const float x = window.X(), y = window.Y();
    SPMatrix turn = MatrixIdentity();
    const bool turned = window.Angle() != 0;
    // The factors apply from left to right: the window's middle goes to the origin, is turned
    // there and is then moved to (X, Y). A turned window is therefore centred on its position,
    // while an unturned one is just shifted by it. At position 100, 50 with size 40 x 20, the
    // middle 120, 60 lands on 100, 50 whatever the angle.
    if (turned)
        turn = MatrixTranslation(-x - window.Width() / 2, -y - window.Height() / 2, 0) *
               MatrixRotationZ(window.Angle()) * MatrixTranslation(x, y, 0);
    std::vector<SPVertex>& vertices = m_renderObject->Vertices();
    // Taken by value: the window keeps its own coordinates, and repeated rebuilds do not add the
    // position twice.
    for (SPVertex vertex : window.GetVertices()) {
        vertex.position.x += x;
        vertex.position.y += y;
        if (turned) {
            const SPVector3 placed = Vec3TransformCoord({vertex.position.x, vertex.position.y, 0}, turn);
            vertex.position.x = placed.x;
            vertex.position.y = placed.y;
        }
        vertices.push_back(vertex);
    }
    for (const std::uint16_t index : window.GetIndices())
        m_renderObject->Indices().push_back(static_cast<std::uint16_t>(index + base));
}

void CPInterface::Queue()
{
    CPRender* renderer = CPRender::Instance;
    if (!renderer)
        return;
    if (m_lightOn)
        renderer->AddLight(m_light);
    // The whole tree is handed over, so the child cursors and texts go along with the window mesh.
    if (CPPtr<CPRenderBlock> block = renderer->GetDynamicBlock())
        block->AddObjectTree(CPPtr<CPGameObject>(this));
}

// ---------------------------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------------------------
void CPInterface::Activate(int priority)
{
    // Set before the move is routed, because OnMouseMove on an inactive screen stores the position
    // and does nothing else. The routed move lets the cursor and hover window match the pointer
    // before the mouse is next moved.
    m_interfaceActive = true;
    if (CNInput::Instance) {
        int x = 0, y = 0;
        CNInput::Instance->GetMousePosition(x, y);
        RouteInterfaceMouseMove(static_cast<float>(x), static_cast<float>(y));
    }
    CPGameObject::Activate(priority);
}

void CPInterface::Deactivate()
{
    m_interfaceActive = false;
    CPGameObject::Deactivate();
}

// ---------------------------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------------------------
void CPInterface::OnMouseMove(float x, float y)
{
    // Stored even while the screen is inactive, so SwitchCursor has a current position to use. A
    // screen without a current cursor goes no further and finds no hover window.
    m_mouseX = x;
    m_mouseY = y;
    if (!m_interfaceActive || !m_currentCursor)
        return;
    m_currentCursor->SetPosition({x, y, 0});
    m_currentCursor->UpdateTransform();

    bool changed = false;
    if (m_hoverWindow && !m_hoverWindow->HitTest(x, y)) {
        // The local pointer keeps the window alive for the call, since the member is cleared
        // before OnMouseOut runs.
        const CPPtr<CPWindow> left = m_hoverWindow;
        m_hoverWindow = nullptr;
        changed = left->OnMouseOut(x, y);
    }
    // Backwards, so that of two overlapping windows the one written to the mesh later is found
    // first.
    for (auto it = m_drawingList.rbegin(); it != m_drawingList.rend(); ++it) {
        const CPPtr<CPWindow>& window = *it;
        // A disabled or hidden window does not block the pointer; the search goes on to the
        // windows beneath it.
        if (!window->IsEnabled() || !window->IsVisible() || !window->HitTest(x, y))
            continue;
        m_hoverWindow = window;
        // Called on each move over the window, not just on entry. Returning early loses nothing,
        // as this rebuild also covers a change made by OnMouseOut above.
        if (window->OnMouseOver(x, y)) {
            UpdateBuffers();
            return;
        }
        break;
    }
    if (changed)
        UpdateBuffers();
}

// A screen switched off keeps the hover window it had, which moves no longer update: were it to
// answer, a click on the page shown over it would also press the button beneath.
void CPInterface::OnMouseDown(int button, float x, float y)
{
    if (!m_interfaceActive)
        return;
    // The copy holds the window through the call even if its handler leads to a change of
    // m_hoverWindow.
    if (const CPPtr<CPWindow> hover = m_hoverWindow; hover && hover->OnMouseDown(button, x, y))
        UpdateBuffers();
}

void CPInterface::OnMouseUp(int button, float x, float y)
{
    if (!m_interfaceActive)
        return;
    // The release goes to the window hovered now, which need not be the one that got the press:
    // after a drag from one button to another, the second receives it.
    if (const CPPtr<CPWindow> hover = m_hoverWindow; hover && hover->OnMouseUp(button, x, y))
        UpdateBuffers();
}

// ---------------------------------------------------------------------------------------------
// Script functions' access
// ---------------------------------------------------------------------------------------------
CPPtr<CPWindow> CPInterface::FindWindow(const std::string& name) const
{
    const auto found = m_windows.find(name);
    return found == m_windows.end() ? nullptr : found->second;
}

// True means that the item exists, even when the text was unchanged or no font manager could draw
// it; false means an unknown name.
bool CPInterface::SetItemText(const std::string& name, const std::string& text)
{
    const auto found = m_textItems.find(name);
    if (found == m_textItems.end())
        return false;
    SPTextItem& item = found->second;
    // An unchanged text keeps its quads, which makes repeated calls with the same value cheap.
    if (item.text == text)
        return true;
    item.text = text;
    if (CPFontManager::Instance)
        CPFontManager::Instance->SetText(item.object, item.x, item.y, item.font, item.text);
    return true;
}

void CPInterface::SwitchCursor(const std::string& name)
{
    if (m_currentCursor)
        m_currentCursor->SetVisible(false);
    // An unknown name gives null and leaves an empty entry in the map. The screen then has no
    // current cursor, and OnMouseMove stops after storing the position.
    const CPPtr<CPGameObject> cursor = m_cursors[name];
    SetCurrentCursor(cursor, name);
    if (!cursor)
        return;
    cursor->SetVisible(true);
    // Moves are applied to the current cursor alone, so the new one must be brought from wherever
    // it was last to the stored pointer position.
    cursor->SetPosition({m_mouseX, m_mouseY, 0});
    cursor->UpdateTransform();
}
