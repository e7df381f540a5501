// The launcher program: shows the start dialog, then starts the game or opens the statistics
// page. Its arguments are ignored.
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>

#include "Launcher/GtkLauncherUi.h"
#include "Launcher/Launcher.h"

int main()
{
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("launcher: no display to show the launcher on\n", stderr);
        return 1;
    }
    CPGtkLauncherUi ui;
    auto launcher = std::make_unique<CPLauncher>(ui);
    launcher->Run();
    return 0;
}
