#include "Platform/Gfx.h"

#include "Platform/BackendSlot.h"
#include "Platform/Gfx/GL/GlSystem.h"

namespace Platform {
namespace {
constinit BackendSlot<GfxBackend, GlBackend> g_backend;
}  // namespace

GfxBackend& GfxBackend::Current() { return g_backend.Current(); }

GfxBackend* GfxBackend::Install(GfxBackend* backend) { return g_backend.Install(backend); }

std::unique_ptr<GfxSystem> GfxCreateSystem() { return GfxBackend::Current().CreateSystem(); }

}  // namespace Platform
