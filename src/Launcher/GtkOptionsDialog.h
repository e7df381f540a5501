// CPGtkOptionsDialog: the "Options" dialog's window: the "Video" group with the list of screen
// resolutions and the Bloom check box, OK and Cancel. It shows what CPOptionsDialog holds and
// hands it every change; OK accepts, Cancel and the close request only end the dialog. As in a
// dialog, Enter presses OK (or the push button that has the focus) and Escape presses Cancel.
#pragma once

#include "Launcher/GtkDialogWindow.h"

class CPOptionsDialog;

class CPGtkOptionsDialog final : public CPGtkDialogWindow {
public:
    CPGtkOptionsDialog(CPOptionsDialog& dialog, CPGtkLauncherUi& ui);

private:
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    void OnModeChanged();
    void OnBloomToggled();
    void OnOk();
    void OnCancel() { End(); }
    void OnCloseRequest() override { End(); }

    CPOptionsDialog& m_dialog;
    GtkWidget* m_modes = nullptr;
    GtkWidget* m_bloom = nullptr;
    GtkWidget* m_cancel = nullptr;
};
