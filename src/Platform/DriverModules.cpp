/*
 * Walks the loaded modules and pins those whose path matches a graphics driver name.
 */
#include "Platform/DriverModules.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace Platform {
namespace {
bool IsDriverModule(const char* name)
{
    return std::strstr(name, "/dri/") || std::strstr(name, "libLLVM") || std::strstr(name, "libgallium") ||
           std::strstr(name, "libEGL_mesa");
}

int PinModule(struct dl_phdr_info* info, std::size_t, void*)
{
    const char* name = info->dlpi_name;
    // RTLD_NOLOAD brings in nothing new and RTLD_NODELETE keeps the module mapped, so the returned
    // handle is not needed.
    if (name != nullptr && IsDriverModule(name))
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero lets dl_iterate_phdr go on to the next module.
    return 0;
}
}  // namespace

void PinGraphicsDriverModules() { dl_iterate_phdr(PinModule, nullptr); }

}  // namespace Platform
