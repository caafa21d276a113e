/*
 * Turns rows of field data into definition objects filed in the shared model tables. MergeItems
 * expands the runs into event and trace items, sorts them in with the plain rows and rejects bad
 * numbering or table modes. Build then creates the definitions in that order and links related
 * fields in a second pass, since a list may name a row that comes after its receiver. Build finds
 * a definition by its position, so it depends on the numbering MergeItems has checked.
 */
#include "model/parallel/ParallelFieldSet.h"

#include "model/CFieldDefinition.h"
#include "model/parallel/BitList.h"
#include "model/parallel/CParallelModelTables.h"
#include "platform/Text.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace fieldset {

std::vector<std::uint16_t> ParseBits(const char* text)
{
    return parallel::ParseBitList(text ? text : "");
}

std::vector<Item> MergeItems(const std::vector<Item>& rows, std::span<const FieldRun> runs, int binaryClass,
                             int modeCount)
{
    std::vector<Item> items = rows;
    for (const FieldRun& run : runs) {
        for (int k = 0; k < run.count; ++k) {
            const int n = run.firstN + k;
            Item event;
            // With firstRow 10, the third pair (k = 2) takes row 14 for the event and row 15 for
            // the trace.
            event.row = static_cast<std::uint16_t>(run.firstRow + 2 * k);
            event.name = plat::Format(run.format, n);
            event.cls = binaryClass;
            event.flags = run.eventFlags;
            event.bits = {static_cast<std::uint16_t>(run.eventBase + n)};
            event.modes[0] = run.eventModes;
            Item trace = event;
            trace.row = static_cast<std::uint16_t>(event.row + 1);
            trace.flags = run.traceFlags;
            trace.bits = {static_cast<std::uint16_t>((n < 8 ? run.traceBase : run.traceBaseFrom8) + n)};
            trace.modes[0] = 0;
            trace.modes[1] = run.listModes;
            trace.modes[2] = run.waveModes;
            items.push_back(std::move(event));
            items.push_back(std::move(trace));
        }
    }
    // After sorting, position i must hold row i + 1, which catches gaps and duplicates alike: rows
    // 1, 2, 2 fail at the third place.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.row < b.row; });
    const unsigned allModes = (1u << modeCount) - 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.row != i + 1)
            throw std::logic_error(plat::Format("field set: row %u where row %zu belongs", it.row, i + 1));
        bool filed = false;
        for (int t = 0; t < 3; ++t) {
            // With modeCount 3, allModes is 7, so a modes value of 8 is refused; so is a default
            // bit whose mode bit is clear.
            if ((it.modes[t] & ~allModes) || (it.defaults[t] & ~it.modes[t]))
                throw std::logic_error(plat::Format("field set: row %u has bad table modes", it.row));
            filed = filed || it.modes[t] != 0;
        }
        // The tables own the definitions once Build has filed them, so an item filed nowhere would
        // leak.
        if (!filed)
            throw std::logic_error(plat::Format("field set: row %u stands in no table", it.row));
    }
    return items;
}

std::vector<CFieldDefinition*> Build(CParallelModelTables& tables, const std::vector<Item>& items,
                                     std::span<const RelatedList> lists, const Factory& make)
{
    std::vector<CFieldDefinition*> byRow;
    // Reserving here means the push_back after release() does not allocate, so it cannot throw and
    // lose the pointer.
    byRow.reserve(items.size());
    for (const Item& it : items) {
        std::unique_ptr<CFieldDefinition> definition(make(it));
        if (!definition)
            throw std::logic_error(plat::Format("field set: row %u was not created", it.row));
        for (int t = 0; t < CParallelModelTables::kTableCount; ++t) {
            for (int m = 0; m < tables.ModeCount(); ++m) {
                if (!((it.modes[t] >> m) & 1))
                    continue;
                tables.Fields(t, m)->push_back(definition.get());
                if ((it.defaults[t] >> m) & 1)
                    tables.Defaults(t, m)->push_back(definition.get());
            }
        }
        byRow.push_back(definition.release());   // owned by the tables now
    }
    auto at = [&](std::uint16_t row) -> CFieldDefinition* {
        if (row == 0)
            return nullptr;
        if (row > byRow.size())
            throw std::logic_error(plat::Format("field set: related list names row %u", row));
        return byRow[row - 1u];
    };
    for (const RelatedList& list : lists) {
        std::size_t length = 0;
        // Zeros between entries stay as null so that later indexes hold, while trailing ones are
        // dropped: 5, 0, 7, 0, 0 gives length 3.
        for (std::size_t i = 0; i < std::size(list.entries); ++i)
            if (list.entries[i] != 0)
                length = i + 1;
        CFieldDefinitionArray entries;
        for (std::size_t i = 0; i < length; ++i)
            entries.push_back(at(list.entries[i]));
        for (std::uint16_t receiver : list.receivers) {
            if (receiver == 0)
                break;
            at(receiver)->AddSubFields(entries);
        }
    }
    return byRow;
}

CMnemonicFieldValueArray Mnemonics(const MnemonicListRef& list)
{
    CMnemonicFieldValueArray values;
    for (std::size_t i = 0; i < list.count; ++i)
        values.emplace_back(list.entries[i].name, list.entries[i].value, list.entries[i].mask);
    return values;
}

} // namespace fieldset
