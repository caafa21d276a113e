/*
 * Stores a text and a background colour for each row of a tree of groups. The colours lie in two
 * flat lists, in the order the tree is walked, so reading and writing must count rows alike. A
 * value's name is made from the group's first row, the row itself and a kind letter.
 */
#include "panes/options/PacketOptionsStore.h"

#include "platform/SettingsStore.h"

namespace options {

// Group "A", row "B" and kind 'T' give "A_B_T"; the 3 reserved extra are two underscores and the
// kind.
std::string PacketColourName(std::string_view group, std::string_view row, char kind)
{
    std::string name;
    name.reserve(group.size() + row.size() + 3);
    name.append(group).append("_").append(row).append("_").push_back(kind);
    return name;
}

std::size_t PacketRowCount(const std::vector<std::vector<std::string>>& tree)
{
    std::size_t rows = 0;
    for (const auto& group : tree)
        rows += group.size();
    return rows;
}

// Must not be given the same object as defaults and options, since the lists are cleared before
// the default colours are read.
void ReadPacketColours(const plat::SettingsStore& store, std::string_view key, const appbase::PacketOptions& defaults,
                       appbase::PacketOptions& options)
{
    options.tree = defaults.tree;
    options.textColours.clear();
    options.backColours.clear();
    // Runs on across groups: after a group of 3 rows, the next group starts at 3.
    std::size_t row = 0;
    for (const auto& group : defaults.tree) {
        // An empty group has no first row to name it and takes up no index.
        if (group.empty())
            continue;
        for (const std::string& name : group) {
            // A row beyond the end of the default list falls back to kSystemColour.
            const std::uint32_t text = row < defaults.textColours.size() ? defaults.textColours[row] : kSystemColour;
            const std::uint32_t back = row < defaults.backColours.size() ? defaults.backColours[row] : kSystemColour;
            options.textColours.push_back(store.GetDword(key, PacketColourName(group.front(), name, 'T'), text));
            options.backColours.push_back(store.GetDword(key, PacketColourName(group.front(), name, 'B'), back));
            ++row;
        }
    }
}

bool WritePacketColours(plat::SettingsStore& store, std::string_view key, const appbase::PacketOptions& options)
{
    bool ok = true;
    std::size_t row = 0;
    for (const auto& group : options.tree) {
        if (group.empty())
            continue;
        for (const std::string& name : group) {
            // Rows without a colour in a short list are left unwritten, but still counted.
            if (row < options.textColours.size())
                ok = store.SetDword(key, PacketColourName(group.front(), name, 'T'), options.textColours[row]) && ok;
            if (row < options.backColours.size())
                ok = store.SetDword(key, PacketColourName(group.front(), name, 'B'), options.backColours[row]) && ok;
            ++row;
        }
    }
    return ok;
}

} // namespace options
