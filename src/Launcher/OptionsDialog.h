// CPOptionsDialog: the logic of the "Options" dialog, without its windows. It lists the display
// modes as "width x height x bits" rows and selects the configured mode; when the display does
// not offer that mode, it is a row of its own at the top, so that the list shows what OK keeps.
// It keeps a working copy of the Bloom check box. Only OK changes anything: it stores the
// selected row's mode and Bloom in the configuration store and writes config.cfg at once. Cancel,
// or closing the dialog, drops the copy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Launcher/DisplayModes.h"
#include "Platform/Result.h"

class CPLauncherUi;

class CPOptionsDialog {
public:
    // Fills the dialog from the modes and the configuration store.
    CPOptionsDialog(const std::vector<SPDisplayMode>& modes, CPLauncherUi& ui);

    // The texts of the rows: the configured mode first when the modes lack it, then one per mode
    // in the modes' order. Never empty.
    const std::vector<std::string>& Items() const { return m_items; }
    // The selected row.
    std::size_t Selected() const { return m_selected; }
    // Selects a row; an index past the list is ignored.
    void Select(std::size_t item);

    // The working copy of the Bloom check box.
    bool Bloom() const { return m_bloom; }
    void SetBloom(bool checked) { m_bloom = checked; }

    // OK: the selected row's mode and Bloom into the store, then config.cfg written; a failed
    // write is told to the player. HR_FAIL when it was not written.
    HResult Accept();

private:
    CPLauncherUi& m_ui;
    std::vector<SPDisplayMode> m_rows;
    std::vector<std::string> m_items;
    std::size_t m_selected = 0;
    bool m_bloom = false;
};

// Writes the configuration store to config.cfg; a failed write is told to the player, since the
// game would then start with other settings than those chosen. HR_FAIL when it was not written.
HResult SaveConfiguration(CPLauncherUi& ui);
