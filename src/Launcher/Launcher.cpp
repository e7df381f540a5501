/*
 * Drives one launcher session from top to bottom in Run. It prepares what the dialogs read (splash
 * address, configuration store, mode list), blocks in the start dialog, then acts on the choice it
 * finds there. The helpers above it turn the local splash page's path into an address the web view
 * can load.
 */
#include "Launcher/Launcher.h"

#include <filesystem>
#include <utility>

#include "Core/Config.h"
#include "Launcher/LauncherSettings.h"
#include "Launcher/LauncherUi.h"
#include "Launcher/OptionsDialog.h"
#include "Launcher/StartDialog.h"
#include "Platform/Shell.h"

std::string SplashPageAddress;

namespace {
constexpr int kLauncherBloom = 1;
const char* const kNotStartedMessage = "The game program could not be started.";

// Plain ASCII ranges keep the result independent of the locale; bytes from 0x80 up fail every test
// and get escaped.
bool StaysInFileAddress(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A file address for an absolute path: every byte but the unreserved ones and "/" is escaped.
std::string FileAddress(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string address = "file://";
    // Read as unsigned char so that bytes from 0x80 up give table indices of 0 to 15 below. A
    // space (0x20) becomes "%20".
    for (const unsigned char c : path) {
        if (StaysInFileAddress(c)) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += hex[c >> 4];
            address += hex[c & 0xF];
        }
    }
    return address;
}
}  // namespace

std::string SplashAddress()
{
    if (*kSplashPageUrl != '\0')
        return kSplashPageUrl;
    std::error_code error;
    const std::filesystem::path page = std::filesystem::absolute(kLocalSplashPage, error);
    // The first test covers a failure to make the path absolute; a missing page, or a folder of
    // that name, also gives an empty address.
    if (error || !std::filesystem::is_regular_file(page, error))
        return {};
    return FileAddress(page.lexically_normal().string());
}

CPLauncher::CPLauncher(CPLauncherUi& ui, std::string statisticsPage)
    : m_ui(ui), m_statisticsPage(std::move(statisticsPage))
{
}

// Out of line, where CPConfig is complete.
CPLauncher::~CPLauncher() = default;

void CPLauncher::Run()
{
    // These steps come before the dialog because its windows read their results: the web view
    // takes the address, and the options dialog takes CPConfig's values and the modes.
    SplashPageAddress = SplashAddress();
    m_config = std::make_unique<CPConfig>(kLauncherBloom);
    m_config->Load(kConfigFile);
    FillDisplayModes(m_modes);
    // The dialog keeps a reference to m_modes, so the list must not be replaced while it is open.
    CPStartDialog dialog(m_modes, m_ui);
    m_ui.ShowStartDialog(dialog);
    if (dialog.Choice() == StartChoice::PlayFullScreen || dialog.Choice() == StartChoice::PlayWindowed)
        StartGame();
    else if (!m_statisticsPage.empty())
        Platform::Shell::Current().Open(m_statisticsPage, {}, {});
}

void CPLauncher::StartGame()
{
    // Saved before the start, since the game gets its settings through this file. A failed write
    // is reported but does not stop the start.
    SaveConfiguration(m_ui);
    // Checked again: the shell would hand a name that is no program to the default opener.
    if (!GameProgramFound() || !Platform::Shell::Current().Open(kGameProgram, {}, {}))
        m_ui.ShowMessage(kNotStartedMessage);
}
