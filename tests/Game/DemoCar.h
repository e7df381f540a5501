// The demo car in the real game: the demo's key bindings, and where the level script last saw it.
#pragma once

#include <cstdio>
#include <string>

#include "Support/TempWorkingFolder.h"

namespace DemoCar {
// The demo's own Actions.cfg.
inline const std::string& DemoActions()
{
    static const std::string actions =
        TempWorkingFolder::FileText(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Actions.cfg");
    return actions;
}

// The car's place at the level script's last list of it ("demo: car at X,Y").
inline bool LastCarPlace(const std::string& log, float& x, float& y)
{
    const std::size_t at = log.rfind("demo: car at ");
    return at != std::string::npos && std::sscanf(log.c_str() + at, "demo: car at %f,%f", &x, &y) == 2;
}
}  // namespace DemoCar
