// CPGtkStartDialog: the start dialog's window: a borderless window captioned with the game's
// title, the web view of the splash page on a black area and the four buttons, which it hands to
// CPStartDialog. It runs until the dialog has ended; the web view is closed when the window goes.
#pragma once

#include "Launcher/GtkDialogWindow.h"

class CPStartDialog;
class CPWebHost;

class CPGtkStartDialog final : public CPGtkDialogWindow {
public:
    CPGtkStartDialog(CPStartDialog& dialog, CPGtkLauncherUi& ui);
    ~CPGtkStartDialog() override;

private:
    void OnPlayFullScreen();
    void OnPlayWindowed();
    void OnOptions();
    void OnExit();
    void OnCloseRequest() override { OnExit(); }
    void EndWhenDecided();

    CPStartDialog& m_dialog;
    CPWebHost* m_host = nullptr;
};
