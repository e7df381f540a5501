// CPGtkDialogWindow: the GTK window of one launcher dialog, laid out like a dialog template:
// every control sits at a fixed place given in dialog units of the dialog font (8 points), a
// quarter of its average character width across and an eighth of its height down. The window is
// centred on the screen, not resizable, and runs modally: Run returns once End is called. A close
// request goes to the dialog (OnCloseRequest) instead of destroying the window.
#pragma once

#include <gtk/gtk.h>

class CPGtkLauncherUi;

// A control's place in dialog units.
struct SPDialogRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class CPGtkDialogWindow {
public:
    CPGtkDialogWindow(const CPGtkDialogWindow&) = delete;
    CPGtkDialogWindow& operator=(const CPGtkDialogWindow&) = delete;

    // Shows the window and waits until End (at once when it was called already).
    void Run();

protected:
    // A window of the given size in dialog units, over the launcher's current top window.
    // `titled`: with a title bar (and this title); otherwise a thin border only.
    CPGtkDialogWindow(CPGtkLauncherUi& ui, const char* title, bool titled, int width, int height);
    virtual ~CPGtkDialogWindow();

    // Puts the control at its place and returns it.
    GtkWidget* Place(GtkWidget* control, const SPDialogRect& place);
    // Puts a push button at its place, its clicks going to the view's handler; returns it.
    template <class View, void (View::*Handler)()>
    GtkWidget* PlaceButton(const char* text, const SPDialogRect& place, View* view);
    void End();
    virtual void OnCloseRequest() = 0;

    GtkWindow* Window() const { return GTK_WINDOW(m_window); }
    CPGtkLauncherUi& Ui() const { return m_ui; }

private:
    static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;

    CPGtkLauncherUi& m_ui;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_fixed = nullptr;
    int m_charWidth = 0;   // the dialog font's average character width, in pixels
    int m_charHeight = 0;  // its line height
    GMainLoop* m_loop = nullptr;
    bool m_ended = false;
};

// Calls a handler method without arguments for a signal that passes only its widget.
template <class View, void (View::*Handler)()>
void CallHandler(GtkWidget*, gpointer view)
{
    (static_cast<View*>(view)->*Handler)();
}

template <class View, void (View::*Handler)()>
void ConnectHandler(GtkWidget* widget, const char* signal, View* view)
{
    g_signal_connect(widget, signal, G_CALLBACK((CallHandler<View, Handler>)), view);
}

template <class View, void (View::*Handler)()>
GtkWidget* CPGtkDialogWindow::PlaceButton(const char* text, const SPDialogRect& place, View* view)
{
    GtkWidget* button = Place(gtk_button_new_with_label(text), place);
    ConnectHandler<View, Handler>(button, "clicked", view);
    return button;
}
