/*
 * Gives a launcher dialog a GTK window whose controls are placed in dialog units. The constructor
 * measures the font before anything is placed, since each placement converts through those two
 * sizes. Run blocks in a main loop of its own until End quits it, and a close request only informs
 * the dialog, which decides whether to end.
 */
#include "Launcher/GtkDialogWindow.h"

#include "Launcher/GtkLauncherUi.h"

namespace {
// The letters whose mean width is the dialog font's average character width.
const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Rounds to the nearest pixel for sizes of 0 and up: 50 units at a character width of 7 are (350 +
// 2) / 4 = 88.
int Scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }
}  // namespace

CPGtkDialogWindow::CPGtkDialogWindow(CPGtkLauncherUi& ui, const char* title, bool titled, int width, int height)
    : m_ui(ui), m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL)), m_fixed(gtk_fixed_new())
{
    // This reference of our own keeps the pointer valid through gtk_widget_destroy until the
    // destructor's final unref.
    g_object_ref_sink(m_window);
    // Must come before the measuring below, so that the layout is made with the dialog style's
    // font.
    gtk_style_context_add_class(gtk_widget_get_style_context(m_window), "kestrava-dialog");
    gtk_window_set_title(Window(), title);
    gtk_window_set_decorated(Window(), titled);
    gtk_window_set_resizable(Window(), FALSE);
    gtk_window_set_position(Window(), GTK_WIN_POS_CENTER);
    // Asked before PushWindow, while the top window is still the one underneath; the first dialog
    // has none.
    if (GtkWindow* owner = ui.TopWindow()) {
        gtk_window_set_transient_for(Window(), owner);
        gtk_window_set_modal(Window(), TRUE);
    }
    PangoLayout* letters = gtk_widget_create_pango_layout(m_window, kAlphabet);
    int lettersWidth = 0;
    pango_layout_get_pixel_size(letters, &lettersWidth, &m_charHeight);
    g_object_unref(letters);
    // Over 52 letters, width / 26 is twice the average, and (n + 1) / 2 halves it with rounding:
    // 364 pixels give 14, then 7.
    m_charWidth = (lettersWidth / 26 + 1) / 2;
    gtk_widget_set_size_request(m_fixed, ToPixelsX(width), ToPixelsY(height));
    gtk_container_add(GTK_CONTAINER(m_window), m_fixed);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    ui.PushWindow(Window());
}

CPGtkDialogWindow::~CPGtkDialogWindow()
{
    m_ui.PopWindow();
    gtk_widget_destroy(m_window);
    g_object_unref(m_window);
}

GtkWidget* CPGtkDialogWindow::Place(GtkWidget* control, const SPDialogRect& place)
{
    gtk_widget_set_size_request(control, ToPixelsX(place.width), ToPixelsY(place.height));
    gtk_fixed_put(GTK_FIXED(m_fixed), control, ToPixelsX(place.x), ToPixelsY(place.y));
    return control;
}

void CPGtkDialogWindow::Run()
{
    gtk_widget_show_all(m_window);
    gtk_window_present(Window());
    // If End was called already, no loop is started, since nothing might be left to quit it.
    if (!m_ended) {
        m_loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(m_loop);
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
    }
    gtk_widget_hide(m_window);
}

void CPGtkDialogWindow::End()
{
    m_ended = true;
    if (m_loop)
        g_main_loop_quit(m_loop);
}

gboolean CPGtkDialogWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<CPGtkDialogWindow*>(self)->OnCloseRequest();
    // TRUE stops GTK's default handling, which would destroy the window.
    return TRUE;
}

int CPGtkDialogWindow::ToPixelsX(int units) const { return Scale(units, m_charWidth, 4); }
int CPGtkDialogWindow::ToPixelsY(int units) const { return Scale(units, m_charHeight, 8); }
