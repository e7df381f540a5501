#include "Core/Utilities.h"

#include <cmath>
#include <utility>

#include "Platform/Shell.h"

bool ShellOpen(const char* directory, const char* file, const char* parameters)
{
    if (!file)
        return false;
    return Platform::Shell::Current().Open(file, Platform::SplitCommandLine(parameters ? parameters : ""),
                                           directory ? directory : "");
}

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string& Trim(std::string& text)
{
    size_t begin = 0;
    while (begin < text.size() && IsSpace(text[begin]))
        ++begin;
    size_t end = text.size();
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
    return text;
}

bool IsNumber(const std::string& text)
{
    for (const char c : text)
        if (c != '-' && c != '.' && (c < '0' || c > '9'))
            return false;
    return true;
}

bool IsInteger(const std::string& text)
{
    for (const char c : text)
        if (c != '-' && (c < '0' || c > '9'))
            return false;
    return true;
}

std::string& ToLower(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

namespace {
struct Point2 {
    float first, second;
};

// The triangle projected onto the plane of its two coordinates that keep the most area.
void Project(const SPVector3& normal, const SPVector3& v, Point2& out)
{
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    if (nz >= nx && nz >= ny)
        out = {v.x, v.y};
    else if (ny >= nz && ny >= nx)
        out = {v.x, v.z};
    else
        out = {v.y, v.z};
}

// Whether the edge counts for a crossing test of the point: the point's first coordinate lies
// within the edge's span (lower end included, upper end excluded, so a vertex shared by two
// edges counts once) and the point lies on or below the edge. An edge without extent along the
// first coordinate never counts: its neighbours decide. The edge is always evaluated from its
// lower end, so an edge shared by two triangles gives both the same answer to the last bit.
bool EdgeCounts(const Point2& p, Point2 from, Point2 to)
{
    if (from.first > to.first)
        std::swap(from, to);
    if (!(p.first >= from.first && p.first < to.first))
        return false;
    const float edgeSecond = from.second + (to.second - from.second) / (to.first - from.first) * (p.first - from.first);
    return p.second <= edgeSecond;
}
}  // namespace

bool PointInTriangle(const SPVector3& point, const SPVector3& a, const SPVector3& b, const SPVector3& c)
{
    const SPVector3 normal = Vec3Cross(a - b, c - b);
    Point2 p, pa, pb, pc;
    Project(normal, point, p);
    Project(normal, a, pa);
    Project(normal, b, pb);
    Project(normal, c, pc);
    const int crossings = EdgeCounts(p, pa, pb) + EdgeCounts(p, pb, pc) + EdgeCounts(p, pc, pa);
    return crossings == 1;
}

float Fabs(float value) { return std::fabs(value); }

namespace {
double Clamped(float value)
{
    if (value > 1.0f)
        return 1.0;
    if (value >= -1.0f)
        return value;
    return -1.0;  // below -1, and NaN
}
}  // namespace

float SafeAcos(float value) { return static_cast<float>(std::acos(Clamped(value))); }
float SafeAsin(float value) { return static_cast<float>(std::asin(Clamped(value))); }

bool IsPlainFileName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return name.find("..") == std::string::npos;
}
