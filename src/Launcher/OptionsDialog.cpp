/*
 * Moves settings from CPConfig's static values into a working copy and, on Accept, back again and
 * out to the file. SaveConfiguration is shared with the launcher, which calls it once more before
 * starting the game.
 */
#include "Launcher/OptionsDialog.h"

#include <algorithm>

#include "Core/Config.h"
#include "Launcher/LauncherSettings.h"
#include "Launcher/LauncherUi.h"

namespace {
const char* const kNotWrittenMessage =
    "The settings could not be written to config.cfg, so the game does not get them.";

std::string ItemText(const SPDisplayMode& mode)
{
    return std::to_string(mode.width) + " x " + std::to_string(mode.height) + " x " + std::to_string(mode.bitsPerPixel);
}

// Fields are named because height comes before width in SPDisplayMode.
SPDisplayMode ConfiguredMode()
{
    return {.height = CPConfig::screenHeight, .width = CPConfig::screenWidth, .bitsPerPixel = CPConfig::screenBPP};
}
}  // namespace

HResult SaveConfiguration(CPLauncherUi& ui)
{
    // Instance must point to a live store by now; CPLauncher::Run creates one before any dialog
    // opens.
    const HResult result = CPConfig::Instance->Save(kConfigFile);
    if (Failed(result))
        ui.ShowMessage(kNotWrittenMessage);
    return result;
}

CPOptionsDialog::CPOptionsDialog(const std::vector<SPDisplayMode>& modes, CPLauncherUi& ui)
    : m_ui(ui), m_rows(modes), m_bloom(CPConfig::bloom != 0)
{
    const auto configured = std::find(m_rows.begin(), m_rows.end(), ConfiguredMode());
    // m_rows is a copy, so the insertion leaves the launcher's list alone. The new row is at index
    // 0, where m_selected already points; otherwise a match at the third row gives 2.
    if (configured == m_rows.end())
        m_rows.insert(m_rows.begin(), ConfiguredMode());
    else
        m_selected = static_cast<std::size_t>(configured - m_rows.begin());
    for (const SPDisplayMode& mode : m_rows)
        m_items.push_back(ItemText(mode));
}

void CPOptionsDialog::Select(std::size_t item)
{
    if (item < m_rows.size())
        m_selected = item;
}

HResult CPOptionsDialog::Accept()
{
    // In range because the constructor leaves at least one row and Select rejects indices past the
    // end.
    const SPDisplayMode& mode = m_rows[m_selected];
    // The store keeps these values even if the write below fails.
    CPConfig::screenBPP = mode.bitsPerPixel;
    CPConfig::screenWidth = mode.width;
    CPConfig::screenHeight = mode.height;
    CPConfig::bloom = m_bloom ? 1 : 0;
    return SaveConfiguration(m_ui);
}
