#pragma once
// The data source behind the serial trace packet display: the rows of the
// display's layer (packets, split or link transactions) through the
// layer's compact remap table, one cell per column of the row packet's
// type with the field name as label, the kind label and bitmap of the
// "Packet" column, the arrow cell of "  Dir  ", the protocol error colour
// of a wrong CRC and the search highlight of a found packet. The row texts
// come from CSerialPacketLine (a row costs one packet read however many
// cells are asked for).

#include "grid/CPCDataSource.h"
#include "grid/CSystemColors.h"
#include "trace/serial/CSerialPacketLine.h"
#include "trace/serial/CSerialPacketRemap.h"
#include "trace/serial/CSerialPacketRowIndex.h"

#include <array>
#include <cstdint>
#include <memory>

class CTracePacketCtrl;

class CTracePacketDataSource : public grid::CPCDataSource {
public:
    static constexpr int kColourCount = 12;
    // Colour slots: 0 header (Dir up), 1 body, 2 protocol error, 7 search highlight.
    explicit CTracePacketDataSource(CTracePacketCtrl* ctrl) : ctrl_(ctrl) {}

    CSerialPacketLine& Line() { return line_; }
    void SetColours(const std::array<grid::PCColor, kColourCount>& colours) { colours_ = colours; }
    const std::array<grid::PCColor, kColourCount>& GetColours() const { return colours_; }
    // Takes a built layer (its table and index) and its row count.
    void SetLayer(int layer, std::shared_ptr<const CSerialPacketRemap> remap,
                  std::shared_ptr<const CSerialPacketRowIndex> index, std::int64_t rows);
    int GetLayer() const { return line_.GetLayer(); }
    const std::shared_ptr<const CSerialPacketRemap>& GetRemap() const { return remap_; }
    const std::shared_ptr<const CSerialPacketRowIndex>& GetIndex() const { return index_; }
    // The packet index of a row (the row itself in the packet layer or past the table).
    std::int64_t RowToPacketIndex(std::int64_t row) const { return line_.RowToPacketIndex(row); }
    // The first row of a packet (skip further rows of it); 0 past the saved range.
    std::int64_t PacketIndexToRow(std::int64_t packet, int skip = 0, std::int64_t start = -1) const;
    int GetRowKind(std::int64_t row) const;
    std::int64_t SavedRange() const;

    // The label and text a cell of line's loaded row shows (the "Packet"
    // column's kind label and packet number, "Dir"); false past its columns.
    static bool CellTexts(const CSerialPacketLine& line, int col, std::string& label, std::string& text);

    std::int32_t GetRowCount() override;
    int GetColumnCount() override { return line_.GetMaxColumns(); }
    int GetRowColumnCount(std::int32_t row) override;
    int GetCell(int col, std::int32_t row, grid::CPCCell* cell) override;
    int GetColumnWidth(int col, std::int32_t row) override;
    int GetDefaultColumnWidth(int col) override { return 1024; }
    int OnBeginEdit(int, std::int32_t, grid::CPCEditBase**) override { return 0; }

private:
    CTracePacketCtrl* ctrl_;
    CSerialPacketLine line_;
    std::shared_ptr<const CSerialPacketRemap> remap_ = std::make_shared<CSerialPacketRemap>();
    std::shared_ptr<const CSerialPacketRowIndex> index_ = std::make_shared<CSerialPacketRowIndex>();
    std::array<grid::PCColor, kColourCount> colours_{};
};
