// String and geometry helpers shared by the whole program.
#pragma once

#include <string>

#include "Platform/Math.h"

// Opens a file or web page with its default program ("open" verb), or starts a program with the
// parameters (split as a Windows command line) in the directory as its working folder.
// Directory and parameters may be null.
bool ShellOpen(const char* directory, const char* file, const char* parameters);

// Tab, line feed, carriage return and blank; nothing else.
bool IsSpace(char c);
// Removes IsSpace characters at both ends, in place.
std::string& Trim(std::string& text);
// Every character "-", "." or a digit (in any order); true for an empty text.
bool IsNumber(const std::string& text);
// Every character "-" or a digit; true for an empty text.
bool IsInteger(const std::string& text);
// A to Z become a to z, in place; other bytes stay.
std::string& ToLower(std::string& text);
// A name of one file inside a folder: not empty, no folder separators, drive colons, control
// characters or "..", so that it cannot name anything outside the folder it is joined to.
bool IsPlainFileName(const std::string& name);

// Distance along `direction` (in units of its length) from `origin` to a plane that faces the
// ray; -1 when the plane does not face it. Negative when the origin lies behind the plane.
// Inline: a box's segment test asks it of every face.
inline float RayPlaneDistance(const SPVector3& origin, const SPVector3& direction, const SPPlane& plane)
{
    const float den = PlaneDotNormal(plane, direction);
    if (!(den < 0.0f))
        return -1.0f;
    return -PlaneDotCoord(plane, origin) / den;
}
// Whether a point in the plane of the triangle lies inside it.
bool PointInTriangle(const SPVector3& point, const SPVector3& a, const SPVector3& b, const SPVector3& c);

float Fabs(float value);
// Inverse cosine and sine of the argument clamped to [-1, 1]; NaN counts as -1.
float SafeAcos(float value);
float SafeAsin(float value);
