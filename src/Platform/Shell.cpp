#include "Platform/Shell.h"

#include "Platform/BackendSlot.h"
#include "Platform/Shell/Spawn/SpawnShell.h"

namespace Platform {
namespace {
constinit BackendSlot<Shell, SpawnShell> g_shell;
}  // namespace

Shell& Shell::Current() { return g_shell.Current(); }

Shell* Shell::Install(Shell* shell) { return g_shell.Install(shell); }

}  // namespace Platform
