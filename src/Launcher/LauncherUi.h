// CPLauncherUi: what the launcher and the logic of its dialogs ask of the windows the player
// sees. The program fills it in with GTK (GtkLauncherUi); tests script it, so everything the
// dialogs decide is tested without a display.
#pragma once

#include <string>

class CPStartDialog;

class CPLauncherUi {
public:
    virtual ~CPLauncherUi() = default;
    // Shows the start dialog until it has ended (the player chose to play or to leave); its web
    // view is closed by the time this returns.
    virtual void ShowStartDialog(CPStartDialog& dialog) = 0;
    // Tells the player what went wrong; returns once the player has seen it.
    virtual void ShowMessage(const std::string& text) = 0;
};
