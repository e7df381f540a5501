/*
 * Decides whether a play button may end the start dialog, by looking at the game program at the
 * moment of the press.
 */
#include "Launcher/StartDialog.h"

#include <filesystem>
#include <system_error>

#include "Core/Config.h"
#include "Launcher/LauncherSettings.h"
#include "Launcher/LauncherUi.h"

namespace {
const char* const kGameMissingMessage =
    "The game program \"game\" was not found in this folder, or it is not a program.";
}  // namespace

bool GameProgramFound()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(kGameProgram, error);
    constexpr fs::perms anyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // One execute bit of the three is enough: mode 0755 passes, 0644 does not.
    return !error && fs::is_regular_file(status) && (status.permissions() & anyExecute) != fs::perms::none;
}

CPStartDialog::CPStartDialog(const std::vector<SPDisplayMode>& modes, CPLauncherUi& ui) : m_modes(modes), m_ui(ui) {}

void CPStartDialog::Play(bool fullScreen)
{
    if (!GameProgramFound()) {
        m_ui.ShowMessage(kGameMissingMessage);
        // Leaves m_choice undecided and the store untouched.
        return;
    }
    // Changes the store only; CPLauncher::StartGame writes it to the file.
    CPConfig::fullScreen = fullScreen ? 1 : 0;
    m_choice = fullScreen ? StartChoice::PlayFullScreen : StartChoice::PlayWindowed;
}
