/*
 * Fits a back buffer into a window and converts window motion to its pixels. SetWindowPicture
 * records a size per SDL window id in one map. WindowMotionScale fits that size to the window's
 * size at the time of the call, so a resize needs no new registration.
 */
#include "Platform/WindowPicture.h"

#include <SDL.h>

#include <map>

namespace Platform {
namespace {
struct PictureSize {
    int width = 0;
    int height = 0;
};

std::map<std::uint32_t, PictureSize> g_pictures;
}  // namespace

PictureRect FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return {0, 0, areaWidth, areaHeight};
    const std::int64_t width = pictureWidth, height = pictureHeight;
    // Relatively wider than the area: its full width, bars above and below; else bars beside.
    if (width * areaHeight >= areaWidth * height) {
        const auto fitted = static_cast<int>((areaWidth * height + width / 2) / width);
        return {0, (areaHeight - fitted) / 2, areaWidth, fitted};
    }
    // Adding half the divisor rounds to the nearest pixel: 640x480 in 1920x1080 gives (691200 +
    // 240) / 480 = 1440, with x = 240.
    const auto fitted = static_cast<int>((areaHeight * width + height / 2) / height);
    return {(areaWidth - fitted) / 2, 0, fitted, areaHeight};
}

void SetWindowPicture(std::uint32_t windowId, int width, int height)
{
    if (width > 0 && height > 0)
        g_pictures[windowId] = {width, height};
    else
        g_pictures.erase(windowId);
}

MotionScale WindowMotionScale(std::uint32_t windowId)
{
    const auto found = g_pictures.find(windowId);
    SDL_Window* window = found != g_pictures.end() ? SDL_GetWindowFromID(windowId) : nullptr;
    if (window == nullptr)
        return {};
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const PictureSize& picture = found->second;
    const PictureRect shown = FitPicture(picture.width, picture.height, width, height);
    // FitPicture hands an empty area back as it is; its zero would become the divisor of the
    // scale.
    if (shown.width <= 0 || shown.height <= 0)
        return {};
    return {picture.width, shown.width, picture.height, shown.height};
}

}  // namespace Platform
