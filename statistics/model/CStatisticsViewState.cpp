/*
 * Stores the window layout as a version, the active tab, a page count and that many 32-bit page
 * numbers.
 */
#include "statistics/model/CStatisticsViewState.h"

#include "platform/Archive.h"
#include "statistics/model/StatisticsFileTexts.h"

void CStatisticsViewState::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << activeTab << static_cast<std::uint32_t>(pages.size());
        for (std::uint32_t p : pages)
            ar << p;
        return;
    }
    if (setup::ReadU32(ar) != kVersion)
        throw setup::SetupFileError(stats::kUnknownVersionText);
    CStatisticsViewState loaded;
    loaded.activeTab = setup::ReadU32(ar);
    const std::uint32_t count = setup::ReadU32(ar);
    // Checked before the resize, so a damaged count fails here and allocates nothing; 3 pages need
    // 12 bytes.
    ar.RequireRemaining(std::uint64_t(count) * 4);
    loaded.pages.resize(count);
    for (std::uint32_t& p : loaded.pages)
        p = setup::ReadU32(ar);
    *this = std::move(loaded);
}
