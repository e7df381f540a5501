#include "Launcher/GtkStartDialog.h"

#include "Launcher/GtkLauncherUi.h"
#include "Launcher/GtkOptionsDialog.h"
#include "Launcher/LauncherSettings.h"
#include "Launcher/StartDialog.h"
#include "Launcher/WebHost.h"

namespace {
constexpr int kWidth = 443, kHeight = 331;
constexpr SPDialogRect kPlayFullScreen{7, 310, 90, 14};
constexpr SPDialogRect kPlayWindowed{103, 310, 85, 14};
constexpr SPDialogRect kOptions{250, 310, 68, 14};
constexpr SPDialogRect kExit{373, 310, 63, 14};
constexpr SPDialogRect kWebArea{7, 7, 429, 298};

GtkWidget* FlatButton(const char* text)
{
    GtkWidget* button = gtk_button_new_with_label(text);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    return button;
}
}  // namespace

CPGtkStartDialog::CPGtkStartDialog(CPStartDialog& dialog, CPGtkLauncherUi& ui)
    : CPGtkDialogWindow(ui, kLauncherTitle, false, kWidth, kHeight), m_dialog(dialog), m_host(new CPWebHost)
{
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(Window())), "kestrava-start");
    GtkWidget* playFullScreen = Place(FlatButton("Play in fullscreen mode"), kPlayFullScreen);
    ConnectHandler<CPGtkStartDialog, &CPGtkStartDialog::OnPlayFullScreen>(playFullScreen, "clicked", this);
    ConnectHandler<CPGtkStartDialog, &CPGtkStartDialog::OnPlayWindowed>(
        Place(FlatButton("Play in windowed mode"), kPlayWindowed), "clicked", this);
    ConnectHandler<CPGtkStartDialog, &CPGtkStartDialog::OnOptions>(Place(FlatButton("Options"), kOptions), "clicked",
                                                                   this);
    ConnectHandler<CPGtkStartDialog, &CPGtkStartDialog::OnExit>(Place(FlatButton("Exit"), kExit), "clicked", this);
    GtkWidget* webArea = Place(gtk_event_box_new(), kWebArea);
    gtk_style_context_add_class(gtk_widget_get_style_context(webArea), "kestrava-web-area");
    m_host->CreateBrowser(webArea);
    // The first button has the focus, as the first control of a dialog does.
    gtk_widget_grab_focus(playFullScreen);
}

CPGtkStartDialog::~CPGtkStartDialog()
{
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
    if (m_dialog.Ended())
        End();
}
