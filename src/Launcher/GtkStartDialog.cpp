/*
 * Turns button presses into calls on CPStartDialog and ends the window once that object holds a
 * choice. The splash page runs in a CPWebHost, which this window creates and must give back. The
 * constructor starts the page load, so SplashPageAddress has to be set before a window is made.
 */
#include "Launcher/GtkStartDialog.h"

#include "Launcher/GtkLauncherUi.h"
#include "Launcher/GtkOptionsDialog.h"
#include "Launcher/LauncherSettings.h"
#include "Launcher/StartDialog.h"
#include "Launcher/WebHost.h"

namespace {
// The web area fills the width between margins of 7 (7 + 429 + 7 = 443), and the button row ends 7
// above the bottom (310 + 14 + 7 = 331).
constexpr int kWidth = 443, kHeight = 331;
constexpr SPDialogRect kPlayFullScreen{7, 310, 90, 14};
constexpr SPDialogRect kPlayWindowed{103, 310, 85, 14};
constexpr SPDialogRect kOptions{250, 310, 68, 14};
constexpr SPDialogRect kExit{373, 310, 63, 14};
constexpr SPDialogRect kWebArea{7, 7, 429, 298};
}  // namespace

CPGtkStartDialog::CPGtkStartDialog(CPStartDialog& dialog, CPGtkLauncherUi& ui)
    : CPGtkDialogWindow(ui, kLauncherTitle, false, kWidth, kHeight), m_dialog(dialog), m_host(new CPWebHost)
{
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(Window())), "kestrava-start");
    using View = CPGtkStartDialog;
    GtkWidget* playFullScreen =
        PlaceButton<View, &View::OnPlayFullScreen>("Play in fullscreen mode", kPlayFullScreen, this);
    PlaceButton<View, &View::OnPlayWindowed>("Play in windowed mode", kPlayWindowed, this);
    PlaceButton<View, &View::OnOptions>("Options", kOptions, this);
    PlaceButton<View, &View::OnExit>("Exit", kExit, this);
    GtkWidget* webArea = Place(gtk_event_box_new(), kWebArea);
    gtk_style_context_add_class(gtk_widget_get_style_context(webArea), "kestrava-web-area");
    m_host->CreateBrowser(webArea);
    // The first button has the focus, as the first control of a dialog does.
    gtk_widget_grab_focus(playFullScreen);
}

CPGtkStartDialog::~CPGtkStartDialog()
{
    // Close destroys the view, which gives back the handler's reference; Release then gives back
    // the creator's. After it m_host must not be used.
    m_host->Close();
    m_host->Release();
}

void CPGtkStartDialog::OnPlayFullScreen()
{
    m_dialog.Play(true);
    EndWhenDecided();
}

void CPGtkStartDialog::OnPlayWindowed()
{
    m_dialog.Play(false);
    EndWhenDecided();
}

void CPGtkStartDialog::OnOptions()
{
    CPOptionsDialog options = m_dialog.OpenOptions();
    // The window refers to options, so options is declared first and outlives this temporary.
    CPGtkOptionsDialog(options, Ui()).Run();
    gtk_window_present(Window());
}

void CPGtkStartDialog::OnExit()
{
    m_dialog.Exit();
    EndWhenDecided();
}

void CPGtkStartDialog::EndWhenDecided()
{
    // Play leaves the choice undecided when the game program is missing, and the window then stays
    // open for another try.
    if (m_dialog.Ended())
        End();
}
