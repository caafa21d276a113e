// The packet-type page's counts from a trace's information record: any
// words over any table shape. Counts are never read past the words; a type
// without packets is disabled and never selected; an unnamed row has no
// picture and no selection bit.

#include "search/CPacketTypeStates.h"
#include "search/CSearchSetup.h"
#include "search/SearchPacketRules.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    searchpacket::PacketTypeTable table;
    table.classes = data[0] % 7;
    table.rows = data[1] % 34;
    const std::uint8_t named = data[2];
    for (int c = 0; c < table.classes; ++c)
        for (int r = 0; r <= table.rows; ++r)
            table.names.push_back(r == 0 || (named >> ((c + r) % 8)) & 1 ? "T" + std::to_string(r) : std::string());
    std::vector<std::uint32_t> words((size - 3) / 4);
    if (!words.empty())
        std::memcpy(words.data(), data + 3, words.size() * 4);
    const auto counts = searchpacket::ReadTypeCounts(table, words);
    CSearchSetup setup;
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 32; ++b)
            setup.SetPatternSelected(w, b, true);
    searchpacket::CPacketTypeStates states;
    searchpacket::BindPacketTypes(table, counts, setup, states);
    for (int c = 0; c < table.classes; ++c)
        for (int r = 0; r < table.rows; ++r) {
            const bool hasName = !table.TypeName(c, r).empty();
            if (states.HasPicture(c, r) != hasName)
                std::abort();
            const bool packets = c < 4 && counts.hasCounts[std::size_t(c)] && counts.types[std::size_t(c)][std::size_t(r)];
            if (hasName && (states.GetCellState(c, r) == 7) == packets)
                std::abort();
            states.ChangeCellState(c, r, 2);
        }
    searchpacket::StoreSelection(table, counts, states, setup);
    for (int c = 0; c < table.classes && c < 4; ++c)
        for (int r = 0; r < table.rows && r < 32; ++r) {
            const bool packets = counts.hasCounts[std::size_t(c)] && counts.types[std::size_t(c)][std::size_t(r)];
            if (setup.IsPatternSelected(c, r) && (!packets || table.TypeName(c, r).empty()))
                std::abort();
        }
    return 0;
}
