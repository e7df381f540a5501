#include "Game/PlaybackDrive.h"

#include <algorithm>
#include <cmath>

#include "Level/Level.h"
#include "Scene/RayQuery.h"

namespace {
// The car goes straight while its heading lies within this angle of its front, in radians.
constexpr float kStraightAhead = 0.08f;
// Farther round than this, a heading counts as behind the car.
constexpr float kNearlyBehind = 2.8f;
// The look ahead runs at this height, below the crates' and trunks' tops and above the ground.
constexpr float kLookHeight = 1.0f;
// The look ahead runs along lines across the car's width and a margin, this far either side of
// its middle, close enough together that a tree's trunk cannot pass between them.
constexpr float kHalfWidth = 1.4f;
constexpr int kLookLines = 13;
// How far ahead the car looks: the way it covers in this time, within the bounds below.
constexpr float kLookSeconds = 0.5f;
constexpr float kNearestLook = 6.0f, kFarthestLook = 14.0f;
// The headings tried either side of the point's, this far apart, up to this many on each side.
constexpr float kHeadingStep = 0.3f;
constexpr int kHeadingSteps = 5;
// A car that has moved less than this in the frames between two looks stands still, and backs
// away for the frames below.
constexpr int kFramesBetweenLooks = 40;
constexpr float kStillDistance = 1.0f;
constexpr int kBackingFrames = 35;
}  // namespace

bool CPPlaybackDrive::Steer(CPLevel* level, int frame, SPDriveKeys& keys)
{
    keys = {};
    if (frame > m_lastFrame)
        return false;
    if (!level || !level->Car())
        return true;  // the level may still be coming
    const CPPlayerCar& car = *level->Car();
    const SPVector3& at = car.GetPosition();
    const float toX = m_x - at.x, toY = m_y - at.y;
    const float distance = std::sqrt(toX * toX + toY * toY);
    if (distance < kArrived)
        return false;
    if (frame < m_backUntil) {
        // Backing, the wheels turned away from the free side bring the front round toward it.
        keys.down = true;
        keys.left = m_side < 0;
        keys.right = m_side > 0;
        return true;
    }
    if (StandsStill(frame, at.x, at.y)) {
        m_backUntil = frame + kBackingFrames;
        m_side = -m_side;  // the other way round next time
        return Steer(level, frame, keys);
    }
    const float reach = std::min(std::clamp(std::fabs(level->CarSpeed()) * kLookSeconds, kNearestLook, kFarthestLook),
                                 distance);
    const float heading = FreeHeading(*level, at.x, at.y, std::atan2(toY, toX), reach);
    const SPVector3 front = Vec3TransformNormal({0, -1, 0}, MatrixRotationQuaternion(car.GetRotation()));
    const float wantX = std::cos(heading), wantY = std::sin(heading);
    // Positive when the heading lies the way the Left key turns the car. Nearly behind, the sign
    // flips from frame to frame: the car keeps turning the way it turned, so that it swings round.
    const float angle = std::atan2(front.y * wantX - front.x * wantY, front.x * wantX + front.y * wantY);
    if (std::fabs(angle) < kNearlyBehind || m_turn == 0)
        m_turn = angle > kStraightAhead ? 1 : angle < -kStraightAhead ? -1 : 0;
    keys.up = true;
    keys.left = m_turn > 0;
    keys.right = m_turn < 0;
    return true;
}

float CPPlaybackDrive::FreeHeading(CPLevel& level, float x, float y, float toPoint, float reach)
{
    if (Free(level, x, y, toPoint, reach))
        return toPoint;
    for (int step = 1; step <= kHeadingSteps; ++step) {
        for (const int side : {m_side, -m_side}) {
            const float heading = toPoint + static_cast<float>(side * step) * kHeadingStep;
            if (Free(level, x, y, heading, reach)) {
                m_side = side;
                return heading;
            }
        }
    }
    return toPoint;
}

bool CPPlaybackDrive::Free(CPLevel& level, float x, float y, float heading, float reach)
{
    const float dx = std::cos(heading), dy = std::sin(heading);
    for (int line = 0; line < kLookLines; ++line) {
        const float across = kHalfWidth * (2.0f * static_cast<float>(line) / (kLookLines - 1) - 1.0f);
        SPRayQuery query;
        query.origin = {x - dy * across, y + dx * across, kLookHeight};
        query.direction = {dx, dy, 0};
        query.length = reach;
        if (level.CrossRay(query))
            return false;
    }
    return true;
}

bool CPPlaybackDrive::StandsStill(int frame, float x, float y)
{
    if (m_lookedAt >= 0 && frame - m_lookedAt < kFramesBetweenLooks)
        return false;
    const bool still = m_lookedAt >= 0 && std::hypot(x - m_lookedX, y - m_lookedY) < kStillDistance;
    m_lookedAt = frame;
    m_lookedX = x;
    m_lookedY = y;
    return still;
}
