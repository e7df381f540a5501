// CPOptionsDialog: the logic of the "Options" dialog, without its windows. It lists the display
// modes as "width x height x bits" items, selects the configured mode (none when the display does
// not offer it) and keeps a working copy of the Bloom check box. Only OK changes anything: it
// stores the selected mode and Bloom in the configuration store and writes config.cfg at once.
// Cancel, or closing the dialog, drops the copy. With no mode selected OK keeps the resolution, so
// a configured mode the list lacks stays until the player picks another.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Launcher/DisplayModes.h"
#include "Platform/Result.h"

class CPLauncherUi;

class CPOptionsDialog {
public:
    // Fills the dialog from the modes and the configuration store; with no mode the list is
    // empty. The modes must outlive the dialog.
    CPOptionsDialog(const std::vector<SPDisplayMode>& modes, CPLauncherUi& ui);

    // The texts of the list items, one per mode, in the modes' order.
    const std::vector<std::string>& Items() const { return m_items; }
    // The selected item; none while the list is empty or lacks the configured mode and the player
    // has picked none.
    std::optional<std::size_t> Selected() const { return m_selected; }
    // Selects an item; an index past the list is ignored.
    void Select(std::size_t item);

    // The working copy of the Bloom check box.
    bool Bloom() const { return m_bloom; }
    void SetBloom(bool checked) { m_bloom = checked; }

    // OK: the selected mode (if any) and Bloom into the store, then config.cfg written; a failed
    // write is told to the player. HR_FAIL when it was not written.
    HResult Accept();

private:
    const std::vector<SPDisplayMode>& m_modes;
    CPLauncherUi& m_ui;
    std::vector<std::string> m_items;
    std::optional<std::size_t> m_selected;
    bool m_bloom = false;
};

// Writes the configuration store to config.cfg; a failed write is told to the player, since the
// game would then start with other settings than those chosen. HR_FAIL when it was not written.
HResult SaveConfiguration(CPLauncherUi& ui);
