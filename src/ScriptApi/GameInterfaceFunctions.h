// The script function of the in-game display: UpdateGameInterface sets the screen the scripts
// pass from the level, the player's car and the active configuration (the selected weapon's
// icon, the mine display, the super-weapon charges, the armour in percent, the check-point
// notice, the border arrow toward an off-screen check point and the aiming cursor), then
// rebuilds the screen. Windows, text items and cursors the screen lacks are skipped. A screen
// whose panels lie along its border names the rectangle clear of them in a window "arrow_band"
// (kept hidden): the arrow then runs with its middle on that rectangle's border.
//
// Two timers are kept between calls, for every screen: how long the current check point has
// been pending (the notice shows for its first kNoticeSeconds) and the arrow's blink. Both run
// only while the function is called, so the scripts call it once a frame.
#pragma once

#include "Platform/Math.h"

struct lua_State;

namespace ScriptApi {
constexpr float kNoticeSeconds = 4.0f;
constexpr float kArrowBlinkSeconds = 0.25f;
constexpr float kArrowInset = 15.0f;

int UpdateGameInterface(lua_State* state);

// Whether the segments a-b and c-d cross (parallel ones never do); the crossing point when they do.
bool SegmentIntersection2D(const SPVector2& a, const SPVector2& b, const SPVector2& c, const SPVector2& d,
                           SPVector2& out);
// Where the border arrow for the screen point v sits: on the ray from the centre of the
// configured screen toward v, kArrowInset pixels inside the first border it crosses; (0, 0, 0)
// when it crosses none (v at the centre, or no screen size).
SPVector3 PlaceEdgeArrow(const SPVector3& v);
}  // namespace ScriptApi
