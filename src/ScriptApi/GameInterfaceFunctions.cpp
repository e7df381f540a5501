#include "ScriptApi/GameInterfaceFunctions.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include <lua.hpp>

#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Core/Utilities.h"
#include "Interface/Interface.h"
#include "Level/Level.h"
#include "Render/Camera.h"
#include "ScriptApi/ScriptArgs.h"
#include "Vehicles/PlayerCar.h"
#include "World/GameData.h"

namespace {
constexpr float kArrowReach = 2048.0f;
constexpr float kMarkerHalfSize = 1.0f;
// The ray from the centre reaches the border of any screen up to 4096 pixels wide.
constexpr float kRayLength = 2048.0f;

const std::string kHiddenEachUpdate[] = {"hmgun", "ssrlauncher", "firethrower", "contact", "no_mina", "slot2", "super1"};
const std::string kWeaponAnchor = "slot2";
const std::string kMineAnchor = "no_mina";
const std::string kMines = "mines";
const std::string kSuper = "super1";
const std::string kBombs = "bombs";
const std::string kLife = "life";
const std::string kCheckpoint = "checkpoint";
const std::string kArrow = "arrow";
const std::string kArrowBand = "arrow_band";
const std::string kNotice = "GO TO THE CHECKPOINT!";
const std::string kNoMines = "00";
const std::string kEmpty;
const std::string kBullet = "bullet", kRocket = "rocket", kPlasma = "plazma", kShotgun = "shotgun";

struct SPHudTimers {
    float notice = 0;
    float arrowBlink = 0;
    std::size_t noticeCheckpoint = 0;  // the check point the notice time counts for
};
SPHudTimers g_timers;

void Show(CPInterface& screen, const std::string& name, bool visible)
{
    if (const CPPtr<CPWindow> window = screen.FindWindow(name))
        window->SetVisible(visible);
}

// Formats the number into the text item; the text fits the small buffer without allocating.
void WriteNumber(CPInterface& screen, const std::string& item, const char* format, int number)
{
    char text[16];
    std::snprintf(text, sizeof text, format, number);
    screen.SetItemText(item, text);
}

// The icon window takes the anchor window's place and is shown; an icon without an anchor stays
// where it is.
void ShowIconAt(CPInterface& screen, const std::string& icon, const std::string& anchor)
{
    const CPPtr<CPWindow> window = screen.FindWindow(icon);
    if (!window)
        return;
    if (const CPPtr<CPWindow> place = screen.FindWindow(anchor))
        window->SetPosition(place->X(), place->Y());
    window->SetVisible(true);
}

void ToggleArrowWhenDue(CPInterface& screen)
{
    g_timers.arrowBlink += CPGlobalTimer::DeltaTime;
    if (g_timers.arrowBlink < ScriptApi::kArrowBlinkSeconds)
        return;
    g_timers.arrowBlink = 0;
    if (const CPPtr<CPWindow> arrow = screen.FindWindow(kArrow))
        arrow->SetVisible(!arrow->IsVisible());
}

// The point on the border of the rectangle round `centre` (half its sides `half`) where the ray
// from the centre toward the screen point v leaves it, `inset` pixels back toward the centre;
// (0, 0, 0) when the ray crosses no side.
SPVector3 PlaceOnBorder(const SPVector3& v, const SPVector2& centre, const SPVector2& half, float inset)
{
    const SPVector3 n = Vec3Normalize({v.x - centre.x, v.y - centre.y, 0});
    const SPVector2 origin, end(kRayLength * n.x, kRayLength * n.y);
    const SPVector2 corners[] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    for (int side = 0; side < 4; ++side) {
        SPVector2 at;
        if (ScriptApi::SegmentIntersection2D(origin, end, corners[side], corners[(side + 1) % 4], at))
            return {centre.x + at.x - inset * n.x, centre.y + at.y - inset * n.y, 0};
    }
    return {};
}

// Where the arrow's window goes. A display with an "arrow_band" window keeps the arrow clear of its
// panels: the arrow's middle runs along the band's border. Without one the window's corner sits
// at the screen's border.
SPVector3 ArrowCorner(const CPInterface& screen, const CPWindow& arrow, const SPVector3& v)
{
    const CPPtr<CPWindow> band = screen.FindWindow(kArrowBand);
    if (!band || band->Width() <= 0 || band->Height() <= 0)
        return ScriptApi::PlaceEdgeArrow(v);
    const SPVector2 half(band->Width() / 2, band->Height() / 2);
    const SPVector3 middle = PlaceOnBorder(v, {band->X() + half.x, band->Y() + half.y}, half, 0);
    return {middle.x - arrow.Width() / 2, middle.y - arrow.Height() / 2, 0};
}

// The arrow points from the car toward the check point, the world's x and y taken as the screen's.
void PointArrow(CPInterface& screen, const CPPerspectiveCamera& camera, const SPVector3& car, const SPVector3& target)
{
    const SPVector3 half(kMarkerHalfSize, kMarkerHalfSize, kMarkerHalfSize);
    if (camera.IsBoxVisible(target - half, target + half)) {
        g_timers.arrowBlink = 0;
        Show(screen, kArrow, false);
        return;
    }
    const SPVector3 d = Vec3Normalize({target.x - car.x, target.y - car.y, 0});
    const float angle = d.x < 0 ? -SafeAcos(-d.y) : SafeAcos(-d.y);
    if (const CPPtr<CPWindow> arrow = screen.FindWindow(kArrow)) {
        const SPVector3 at = ArrowCorner(screen, *arrow, d * kArrowReach);
        arrow->SetPosition(at.x, at.y);
        arrow->SetAngle(angle);
    }
    ToggleArrowWhenDue(screen);
}

// The notice shows for the first seconds each check point is pending; the arrow whenever the
// check point is off the screen. Without a pending check point both are hidden and the notice's
// text is cleared, so it does not stay on the screen after the check point was reached.
void UpdateCheckpoint(CPInterface& screen, const CPLevel* level)
{
    const bool pending = level && level->Marker() && level->CurrentCheckpoint() < level->Checkpoints().size();
    if (!pending) {
        g_timers = {};
        Show(screen, kCheckpoint, false);
        Show(screen, kArrow, false);
        screen.SetItemText(kCheckpoint, kEmpty);
        return;
    }
    // The rules clear a reached check point after the display has run, and the level's script shows
    // the next one before it runs again: a new check point is told by its number.
    if (level->CurrentCheckpoint() != g_timers.noticeCheckpoint) {
        g_timers.notice = 0;
        g_timers.noticeCheckpoint = level->CurrentCheckpoint();
    }
    g_timers.notice += CPGlobalTimer::DeltaTime;
    const bool noticeShown = g_timers.notice < ScriptApi::kNoticeSeconds;
    Show(screen, kCheckpoint, noticeShown);
    screen.SetItemText(kCheckpoint, noticeShown ? kNotice : kEmpty);
    const CPPlayerCar* car = level->Car().Get();
    const CPPtr<CPCamera>& follow = level->GetCamera();
    if (car && follow)
        PointArrow(screen, *follow->GetCamera(), car->GetPosition(), level->Marker()->GetPosition());
    else
        Show(screen, kArrow, false);
}

void UpdateSuperWeapon(CPInterface& screen)
{
    Show(screen, kSuper, true);
    const int charges = CPGameData::Instance ? CPGameData::Instance->ActiveConfig().superWeaponCount : 0;
    WriteNumber(screen, kBombs, "%02d", charges);
}

const std::string& WeaponKeyOfSlot(int slot)
{
    if (!CPGameData::Instance)
        return kEmpty;
    const SPCarConfig& config = CPGameData::Instance->ActiveConfig();
    switch (slot) {
    case 0: return config.weapon1;
    case 1: return config.weapon2;
    case 2: return config.weapon3;
    default: return kEmpty;
    }
}

void UpdateMine(CPInterface& screen, const CPPlayerCar& car)
{
    if (!car.MineFitted()) {
        Show(screen, kMineAnchor, true);
        screen.SetItemText(kMines, kNoMines);
        return;
    }
    Show(screen, kMines, true);
    const float available = static_cast<float>(car.MineInfo().stockCapacity) * car.MineCharge();
    WriteNumber(screen, kMines, "%02d", TruncateToInt(available));
    ShowIconAt(screen, car.MineKey(), kMineAnchor);
}

// The aiming cursor of the weapon kind; a kind without one leaves the cursor as it is.
const std::string* CursorOfKind(int kind)
{
    switch (kind) {
    case CPPlayerCar::kTracer:
    case CPPlayerCar::kDoubleGun:
    case CPPlayerCar::kHeavyGun:
    case CPPlayerCar::kShotgun: return &kBullet;
    case CPPlayerCar::kSmartRocket:
    case CPPlayerCar::kRocket: return &kRocket;
    case CPPlayerCar::kPlasma:
    case CPPlayerCar::kGauss: return &kPlasma;
    case CPPlayerCar::kFlameThrower: return &kShotgun;
    default: return nullptr;
    }
}

// The fixed list names only some weapons and no mine: the icon of every weapon and mine of the
// tables is hidden as well, so that neither a weapon no longer selected nor a weapon or mine no
// longer fitted (sold, or not in a loaded game's car) stays on the screen.
void HideCarIcons(CPInterface& screen)
{
    for (const std::string& name : kHiddenEachUpdate)
        Show(screen, name, false);
    if (!CPGameData::Instance)
        return;
    for (const auto& [weapon, info] : CPGameData::Instance->Weapons().Ordered())
        Show(screen, weapon, false);
    for (const auto& [mine, info] : CPGameData::Instance->Mines().Ordered())
        Show(screen, mine, false);
}

void UpdateCar(CPInterface& screen, const CPPlayerCar& car)
{
    // A car without a maximum shows no armour rather than a division by zero.
    const float percent = car.MaxArmour() > 0 ? car.Armour() / car.MaxArmour() * 100.0f : 0.0f;
    WriteNumber(screen, kLife, "%03d", TruncateToInt(percent));
    const std::string& weapon = WeaponKeyOfSlot(car.WeaponSlot());
    if (!weapon.empty())
        ShowIconAt(screen, weapon, kWeaponAnchor);
    UpdateMine(screen, car);
    const std::string* cursor = CursorOfKind(car.GetWeaponKind());
    if (cursor && !screen.CurrentCursorName().empty())
        screen.SwitchCursor(*cursor);
}
}  // namespace

namespace ScriptApi {

int UpdateGameInterface(lua_State* state)
{
    CPInterface* screen = ArgObject<CPInterface>(state, 1);
    if (!screen)
        return 0;
    const CPLevel* level = CPLevel::Instance;
    HideCarIcons(*screen);
    UpdateCheckpoint(*screen, level);
    UpdateSuperWeapon(*screen);
    // A level refused at loading has no car: then nothing of the car is shown.
    if (const CPPlayerCar* car = level ? level->Car().Get() : nullptr)
        UpdateCar(*screen, *car);
    screen->UpdateBuffers();
    return 0;
}

bool SegmentIntersection2D(const SPVector2& a, const SPVector2& b, const SPVector2& c, const SPVector2& d,
                           SPVector2& out)
{
    const SPVector2 e(b.x - a.x, b.y - a.y), f(d.x - c.x, d.y - c.y);
    const float den = e.x * f.y - e.y * f.x;
    if (den == 0)
        return false;
    const float t = (f.x * (a.y - c.y) - f.y * (a.x - c.x)) / den;
    const float u = (e.x * (a.y - c.y) - e.y * (a.x - c.x)) / den;
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1))
        return false;
    out = {a.x + t * e.x, a.y + t * e.y};
    return true;
}

SPVector3 PlaceEdgeArrow(const SPVector3& v)
{
    const SPVector2 half(static_cast<float>(CPConfig::screenWidth / 2), static_cast<float>(CPConfig::screenHeight / 2));
    return PlaceOnBorder(v, half, half, kArrowInset);
}

}  // namespace ScriptApi
