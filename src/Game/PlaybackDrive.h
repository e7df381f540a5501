// CPPlaybackDrive: a playback's drive of the player's car toward a level point, as a driver at the
// arrow keys would make it. Each frame it looks ahead along the way to the point through the
// level's own segment test, turns toward the nearest heading that is free for the car's width,
// and backs away, turned the other way, when the car has stood still against something for a
// while. It ends when the car is within reach of the point or its frames are over.
#pragma once

class CPLevel;

// The arrow keys held for one frame.
struct SPDriveKeys {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};

//==================================================================================================
// CPPlaybackDrive
//==================================================================================================
class CPPlaybackDrive {
public:
    // A car nearer its point than this has arrived: well inside a check point's reach.
    static constexpr float kArrived = 1.0f;

    CPPlaybackDrive(float x, float y, int lastFrame) : m_x(x), m_y(y), m_lastFrame(lastFrame) {}

    // The keys for frame `frame`, or nothing once the drive is over. A level without its car yet
    // holds no key and keeps the drive going.
    bool Steer(CPLevel* level, int frame, SPDriveKeys& keys);

private:
    // The heading (radians in the ground plane) nearest the point's that is free ahead of the car
    // at (x, y) for `reach` units; the point's own when none is.
    float FreeHeading(CPLevel& level, float x, float y, float toPoint, float reach);
    // Whether the car's width is free along a heading for `reach` units.
    static bool Free(CPLevel& level, float x, float y, float heading, float reach);
    // Whether the car has stood still at (x, y) since the last look; looks every few frames.
    bool StandsStill(int frame, float x, float y);

    float m_x, m_y;
    int m_lastFrame;
    int m_turn = 0;      // 1 with the Left key, -1 with the Right key
    int m_side = 1;      // the side a way round was last found on: 1 left, -1 right
    int m_backUntil = 0; // the frame until which the car backs away
    int m_lookedAt = -1; // the frame of the last look at the car's place
    float m_lookedX = 0, m_lookedY = 0;
};
