// CPGtkLauncherUi: the launcher's windows on GTK 3. It styles every dialog with the dialog font,
// shows the start dialog (GtkStartDialog) and messages over whichever launcher window is on top,
// and keeps the stack of open dialog windows for that.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "Launcher/LauncherUi.h"

class CPGtkLauncherUi final : public CPLauncherUi {
public:
    // GTK must be initialised.
    CPGtkLauncherUi();
    ~CPGtkLauncherUi() override;
    CPGtkLauncherUi(const CPGtkLauncherUi&) = delete;
    CPGtkLauncherUi& operator=(const CPGtkLauncherUi&) = delete;

    void ShowStartDialog(CPStartDialog& dialog) override;
    void ShowMessage(const std::string& text) override;

    // The dialog window on top, which new windows open over; null while none is open.
    GtkWindow* TopWindow() const { return m_windows.empty() ? nullptr : m_windows.back(); }
    void PushWindow(GtkWindow* window) { m_windows.push_back(window); }
    void PopWindow() { m_windows.pop_back(); }

private:
    GtkCssProvider* m_style = nullptr;
    std::vector<GtkWindow*> m_windows;
};
