#include "Launcher/OptionsDialog.h"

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

bool IsConfiguredMode(const SPDisplayMode& mode)
{
    return mode.width == CPConfig::screenWidth && mode.height == CPConfig::screenHeight &&
           mode.bitsPerPixel == CPConfig::screenBPP;
}
}  // namespace

HResult SaveConfiguration(CPLauncherUi& ui)
{
    const HResult result = CPConfig::Instance->Save(kConfigFile);
    if (Failed(result))
        ui.ShowMessage(kNotWrittenMessage);
    return result;
}

CPOptionsDialog::CPOptionsDialog(const std::vector<SPDisplayMode>& modes, CPLauncherUi& ui)
    : m_modes(modes), m_ui(ui), m_bloom(CPConfig::bloom != 0)
{
    for (std::size_t index = 0; index < modes.size(); ++index) {
        m_items.push_back(ItemText(modes[index]));
        if (!m_selected && IsConfiguredMode(modes[index]))
            m_selected = index;
    }
}

void CPOptionsDialog::Select(std::size_t item)
{
    if (item < m_modes.size())
        m_selected = item;
}

HResult CPOptionsDialog::Accept()
{
    if (m_selected) {
        const SPDisplayMode& mode = m_modes[*m_selected];
        CPConfig::screenBPP = mode.bitsPerPixel;
        CPConfig::screenWidth = mode.width;
        CPConfig::screenHeight = mode.height;
    }
    CPConfig::bloom = m_bloom ? 1 : 0;
    return SaveConfiguration(m_ui);
}
