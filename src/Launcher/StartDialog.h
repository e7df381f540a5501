// CPStartDialog: the logic of the start dialog, without its windows. "Play in fullscreen mode"
// and "Play in windowed mode" set fullScreen and end the dialog with the choice to play, but only
// while the game program is there: otherwise the player is told and the dialog stays. "Exit" and
// closing the dialog end it with the choice to leave. "Options" opens the options dialog on the
// display modes, any number of times.
#pragma once

#include <vector>

#include "Launcher/DisplayModes.h"
#include "Launcher/OptionsDialog.h"

class CPLauncherUi;

enum class StartChoice {
    Undecided,       // the dialog is still open
    PlayFullScreen,  // "Play in fullscreen mode"
    PlayWindowed,    // "Play in windowed mode"
    Exit,            // "Exit", or the dialog was closed
};

class CPStartDialog {
public:
    // The modes must outlive the dialog.
    CPStartDialog(const std::vector<SPDisplayMode>& modes, CPLauncherUi& ui);

    // One of the two play buttons.
    void Play(bool fullScreen);
    // "Exit", or the close request.
    void Exit() { m_choice = StartChoice::Exit; }
    // "Options": a fresh options dialog.
    CPOptionsDialog OpenOptions() { return CPOptionsDialog(m_modes, m_ui); }

    StartChoice Choice() const { return m_choice; }
    bool Ended() const { return m_choice != StartChoice::Undecided; }

private:
    const std::vector<SPDisplayMode>& m_modes;
    CPLauncherUi& m_ui;
    StartChoice m_choice = StartChoice::Undecided;
};

// Whether the game program is an executable file in the current folder.
bool GameProgramFound();
