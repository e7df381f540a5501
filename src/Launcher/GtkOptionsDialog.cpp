/*
 * Builds a modal-looking form whose state lives in CPOptionsDialog, not in the widgets. The
 * constructor copies the rows, the selection and the check mark into GTK widgets, and only then
 * connects the handlers that send later changes back. Those changes reach a working copy; OnOk
 * alone commits it.
 */
#include "Launcher/GtkOptionsDialog.h"

#include <string>

#include "Launcher/OptionsDialog.h"

namespace {
// The rectangles share these units and leave a margin of 7: the group ends at 7 + 172 = 179 and
// Cancel at 129 + 50 = 179, which is 186 - 7.
constexpr int kWidth = 186, kHeight = 98;
constexpr SPDialogRect kVideoGroup{7, 7, 172, 67};
constexpr SPDialogRect kResolutionLabel{14, 22, 59, 8};
// The closed list's height; the template's 51 units are those of the list dropped down.
constexpr SPDialogRect kModeList{81, 20, 87, 12};
constexpr SPDialogRect kBloom{125, 58, 35, 10};
constexpr SPDialogRect kOk{71, 77, 50, 14};
constexpr SPDialogRect kCancel{129, 77, 50, 14};
}  // namespace

CPGtkOptionsDialog::CPGtkOptionsDialog(CPOptionsDialog& dialog, CPGtkLauncherUi& ui)
    : CPGtkDialogWindow(ui, "Options", true, kWidth, kHeight), m_dialog(dialog)
{
    Place(gtk_frame_new("Video"), kVideoGroup);
    GtkWidget* label = Place(gtk_label_new("Screen Resolution"), kResolutionLabel);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    m_modes = Place(gtk_combo_box_text_new(), kModeList);
    for (const std::string& item : dialog.Items())
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(m_modes), item.c_str());
    // Combo box indices equal the indices into Items, as the rows were appended in that order.
    // OnModeChanged relies on this.
    gtk_combo_box_set_active(GTK_COMBO_BOX(m_modes), static_cast<gint>(dialog.Selected()));
    m_bloom = Place(gtk_check_button_new_with_label("Bloom"), kBloom);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_bloom), dialog.Bloom());
    using View = CPGtkOptionsDialog;
    GtkWidget* ok = PlaceButton<View, &View::OnOk>("OK", kOk, this);
    m_cancel = PlaceButton<View, &View::OnCancel>("Cancel", kCancel, this);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(Window(), ok);
    // Connected after the initial values are set, so filling the window does not call back into
    // the dialog.
    ConnectHandler<View, &View::OnModeChanged>(m_modes, "changed", this);
    ConnectHandler<View, &View::OnBloomToggled>(m_bloom, "toggled", this);
    g_signal_connect(Window(), "key-press-event", G_CALLBACK(OnKeyPress), this);
    gtk_widget_grab_focus(m_modes);
}

// Before the focused control sees the key: Enter on the combo box or the check box would open the
// list or toggle the box instead.
gboolean CPGtkOptionsDialog::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self)
{
    CPGtkOptionsDialog& dialog = *static_cast<CPGtkOptionsDialog*>(self);
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (gtk_window_get_focus(dialog.Window()) == dialog.m_cancel)
            dialog.OnCancel();
        else
            dialog.OnOk();
        // TRUE ends the key's handling here, so the focused control does not act on it as well.
        return TRUE;
    case GDK_KEY_Escape:
        dialog.OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

void CPGtkOptionsDialog::OnModeChanged()
{
    const gint active = gtk_combo_box_get_active(GTK_COMBO_BOX(m_modes));
    // GTK reports -1 when no row is active; cast to std::size_t that would become a huge index.
    if (active >= 0)
        m_dialog.Select(static_cast<std::size_t>(active));
}

void CPGtkOptionsDialog::OnBloomToggled()
{
    m_dialog.SetBloom(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_bloom)));
}

void CPGtkOptionsDialog::OnOk()
{
    // Accept has already shown any write failure when it returns, so the window ends either way.
    m_dialog.Accept();
    End();
}
