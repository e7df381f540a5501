/*
 * Shows the launcher's start dialog and its warnings through GTK, each call blocking until the
 * user is done. One style sheet, installed for as long as the object lives, reaches the windows
 * that carry its class names. GTK must be initialised before construction, because the sheet is
 * attached to the default screen.
 */
#include "Launcher/GtkLauncherUi.h"

#include "Launcher/GtkStartDialog.h"
#include "Launcher/LauncherSettings.h"

namespace {
// The dialog font and controls as small as their texts, so that the dialog-unit places fit.
const char* const kDialogStyle = R"(
.kestrava-dialog, .kestrava-dialog * { font-family: "MS Sans Serif", sans-serif; font-size: 8pt; }
.kestrava-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }
.kestrava-dialog combobox button { padding: 0 4px; }
.kestrava-dialog check { min-width: 10px; min-height: 10px; }
.kestrava-dialog frame > border { border-radius: 0; }
.kestrava-start { border: 1px solid #808080; }
.kestrava-start button { border: 1px solid #808080; border-radius: 0; background-image: none; box-shadow: none; }
.kestrava-web-area { background-color: #000000; }
)";
}  // namespace

CPGtkLauncherUi::CPGtkLauncherUi() : m_style(gtk_css_provider_new())
{
    // The length -1 means that the text ends at its null character; with no error pointer, a parse
    // error is not reported here.
    gtk_css_provider_load_from_data(m_style, kDialogStyle, -1, nullptr);
    // Application priority puts these rules above the theme's but below the user's own style
    // sheet.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_style),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

CPGtkLauncherUi::~CPGtkLauncherUi()
{
    // The screen holds its own reference, so dropping ours alone would leave the style in force.
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_style));
    g_object_unref(m_style);
}

void CPGtkLauncherUi::ShowStartDialog(CPStartDialog& dialog)
{
    CPGtkStartDialog window(dialog, *this);
    window.Run();
}

void CPGtkLauncherUi::ShowMessage(const std::string& text)
{
    // The text goes in as an argument to "%s" because GTK reads this parameter as a printf format;
    // a message with "50%" in it shows unchanged.
    GtkWidget* message = gtk_message_dialog_new(TopWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                                "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(message), kLauncherTitle);
    gtk_window_set_position(GTK_WINDOW(message), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(message));
    // gtk_dialog_run returns with the dialog still existing, so it has to be destroyed here.
    gtk_widget_destroy(message);
}
