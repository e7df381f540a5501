/*
 * Routes system creation to the graphics backend in use and device messages to an optional sink,
 * both kept as globals for the whole process.
 */
#include "Platform/Gfx.h"

#include <utility>

#include "Platform/BackendSlot.h"
#include "Platform/Gfx/GL/GlSystem.h"
#include "Platform/Gfx/GfxDeviceCore.h"

namespace Platform {
namespace {
constinit BackendSlot<GfxBackend, GlBackend> g_backend;
GfxMessageSink g_messageSink = nullptr;
}  // namespace

GfxBackend& GfxBackend::Current() { return g_backend.Current(); }

GfxBackend* GfxBackend::Install(GfxBackend* backend) { return g_backend.Install(backend); }

std::unique_ptr<GfxSystem> GfxCreateSystem() { return GfxBackend::Current().CreateSystem(); }

GfxMessageSink GfxSetMessageSink(GfxMessageSink sink) { return std::exchange(g_messageSink, sink); }

void GfxReport(const std::string& message)
{
    // The text belongs to the caller, so a sink that keeps it must copy it.
    if (g_messageSink != nullptr)
        g_messageSink(message.c_str());
}

}  // namespace Platform
