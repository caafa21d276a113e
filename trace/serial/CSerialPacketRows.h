#pragma once
// The row logic of the serial trace packet display, without widgets: the
// row count of each layer (0 packets, 1 split transactions, 2 link
// transactions), rows to packets through the layer's remap table, the
// glyph codes and line heights of the transaction groups (set up, set up
// again after a search display, a box click expanding or collapsing one
// group), the collapse exceptions and the checks of the four collapse
// commands.
//
// Remap kinds, split layer: 0 packet, 1 split header, 2 link header outside
// a split, 3 link header inside a split, 5 split member, 6 link member
// outside a split, 7 link member inside a split (4 ignored). Link layer:
// 0 packet, 2 link header, 6 link member.
//
// Thread safety: none; each call works on the sink and table it is given.

#include "trace/serial/CSerialPacketRemap.h"
#include "trace/serial/CSerialPacketRowState.h"
#include "trace/serial/ISerialPacketRowSink.h"
#include "trace/serial/ISerialRemapRows.h"

#include <cstdint>
#include <map>

class CSerialPacketRows {
public:
    static constexpr int kCurrentLayer = 7;
    // Group rows that differ from their kind's default state, with their
    // member counts.
    using Exceptions = std::map<std::int32_t, std::int32_t>;

    // Packets; + link transactions (link layer); + split and link
    // transactions (split layer).
    static std::int64_t RowCount(int layer, std::int64_t packets, std::int64_t links, std::int64_t splits);
    // The row's packet index (the row itself in the packet layer or past
    // the table).
    static std::int64_t RowToPacketIndex(const ISerialRemapRows& table, int layer, std::int64_t row);
    // The row's kind (0 in the packet layer or past the table).
    static int RowKind(const ISerialRemapRows& table, int layer, std::int64_t row);
    // The reference scan: savedRange is last saved - first saved packet. A
    // packet past it gives 0; a negative start becomes packet - 10 (0 up to
    // packet 10); the table is scanned from start to its end and then from
    // 0 to start for the first entry of the packet, skip further
    // consecutive entries of it are stepped over; not found gives the
    // packet itself.
    static std::int64_t ScanPacketIndexToRow(const ISerialRemapRows& table, int layer, std::int64_t packet,
                                             int skip, std::int64_t start, std::int64_t savedRange);

    // Glyph codes and heights of every group (heights: the member rows of
    // link groups get linkHeight, of split groups splitHeight; -1 leaves
    // that level's headers and rows as they are).
    static void ApplyCollapse(const ISerialRemapRows& table, int layer, int linkHeight, int splitHeight,
                              ISerialPacketRowSink& sink);
    // The same on the display's compact table and row state, written
    // straight into the state's storage (a layer's build).
    static void ApplyCollapse(const CSerialPacketRemap& table, int layer, int linkHeight, int splitHeight,
                              CSerialPacketRowState& state);
    // Hides again the members of groups collapsed by default (height 0)
    // that are not exceptions; onlyShown keeps hidden rows hidden.
    static void ReapplyCollapse(const ISerialRemapRows& table, int layer, int linkHeight, int splitHeight,
                                const Exceptions& linkExceptions, const Exceptions& splitExceptions,
                                bool onlyShown, ISerialPacketRowSink& sink);
    static void ReapplyCollapse(const CSerialPacketRemap& table, int layer, int linkHeight, int splitHeight,
                                const Exceptions& linkExceptions, const Exceptions& splitExceptions,
                                bool onlyShown, CSerialPacketRowState& state);

    // A click on the box of row's glyph at level: a collapsed header (2/6)
    // expands, an expanded one (3/7) collapses. False when the row's code
    // at that level is no header (nothing changes). expanded tells which
    // way it went, count the group's member rows.
    static bool ToggleGroup(std::int32_t row, int level, int shownHeight, ISerialPacketRowSink& sink,
                            bool& expanded, std::int32_t& count);
    // The exception after a toggle: with the default collapsed, expanding
    // adds the row and collapsing removes it; expanded by default, the
    // reverse. A row past the last does nothing.
    static void SetCollapseException(Exceptions& exceptions, bool defaultCollapsed, std::int32_t row,
                                     std::int32_t count, bool expand, std::int32_t rowCount);
    // The exception map a header row belongs to: split headers (kind 1) of
    // the split layer use the split exceptions, every other the link ones.
    static bool IsSplitException(const ISerialRemapRows& table, int layer, std::int32_t row);

    // The collapse commands: "Collapse All" is checked when the default is
    // collapsed and there is no exception, or expanded and every group is
    // one; "Expand All" in the mirrored cases.
    static bool CollapseAllChecked(bool collapsedSetting, std::size_t exceptions, std::int64_t groups);
    static bool ExpandAllChecked(bool collapsedSetting, std::size_t exceptions, std::int64_t groups);
    // Link commands in the split and link layers; split ones in the split layer.
    static bool LinkCommandsEnabled(int layer) { return layer == 1 || layer == 2; }
    static bool SplitCommandsEnabled(int layer) { return layer == 1; }

    static bool IsStartCode(int code);
    static bool IsEndCode(int code) { return code == 8 || code == 10; }
};
