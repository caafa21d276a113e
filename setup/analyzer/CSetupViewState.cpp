/*
 * Stores the view layout as version, active tab, page count and pages, and loads it into a local
 * state that replaces this one only after the last read.
 */
#include "setup/analyzer/CSetupViewState.h"

#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"

#include <algorithm>

CSetupViewState::CSetupViewState(int subSetups) : pages(static_cast<std::size_t>(std::max(1, subSetups))) {}

void CSetupViewState::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << activeTab << static_cast<std::uint32_t>(pages.size());
        for (const SetupPagePosition& p : pages)
            ar << p.sequencer << p.eventRow;
        return;
    }
    const std::uint32_t version = setup::ReadU32(ar);
    if (version < 1 || version > kVersion)
        throw setup::SetupFileError(setup::kUnknownVersionText);
    CSetupViewState loaded;
    loaded.activeTab = setup::ReadU32(ar);
    const std::uint32_t count = setup::ReadU32(ar);
    // Checked before the resize, so that a damaged count does not lead to a huge allocation. Three
    // pages need 12 bytes in version 1 and 24 in later ones.
    ar.RequireRemaining(std::uint64_t(count) * (version == 1 ? 4 : 8));
    loaded.pages.resize(count);
    for (SetupPagePosition& p : loaded.pages) {
        p.sequencer = setup::ReadU32(ar);
        if (version >= 2)
            p.eventRow = setup::ReadU32(ar);
    }
    *this = std::move(loaded);
}
