#pragma once
// The cells of the serial trace grid: the line texts of CSerialTraceLines
// with the headings, alignments, cell types and colours of the data and
// lane displays. A row whose packet cannot be read (a block not built yet,
// a damaged file) answers -1 for its cells, which the grid draws empty.

#include "trace/serial/CSerialTraceLines.h"
#include "uikit/GridDataSource.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSerialTraceGrid;

class CSerialTraceDataSource : public uikit::GridDataSource, public CSerialTraceLines {
public:
    static constexpr int kColourCount = 12;

    CSerialTraceDataSource();
    ~CSerialTraceDataSource() override;

    void SetTraceGrid(CSerialTraceGrid* grid) { grid_ = grid; }
    CSerialTraceGrid* GetTraceGrid() const { return grid_; }
    // The twelve colours of the trace display options (customize Trace page).
    void SetColors(const std::array<QColor, kColourCount>& colours) { colours_ = colours; }
    const std::array<QColor, kColourCount>& GetColors() const { return colours_; }
    // The customize Packet page's lists: names, text and background colours
    // (an invalid colour, the system default, gives the class's built-in
    // black text on white).
    void SetPacketClasses(const std::vector<std::string>& names, const std::vector<QColor>& text,
                          const std::vector<QColor>& back);
    // Background of class 0 to 4 (TLP, DLLP, PLP, Link Change, Undefined);
    // white for any other class.
    QColor GetPacketClassColor(int packetClass) const;
    QColor GetPacketClassTextColor(int packetClass) const;
    // Starts (other not null) or ends a compare.
    void SetCompareTrace(CSerialTraceDataSource* other, std::int64_t dataOffset, std::int64_t laneOffset);

    // Reruns Refresh (row and column edits of the grid).
    int Refresh();
    // The grid's found list changed: the found state of the last row asked
    // is tested again.
    void ForgetFoundRow() { foundRow_ = -1; }

    int GetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    std::int32_t GetNumRows() override;
    int GetNumCols() override;

private:
    int HeadingCell(int col, std::int32_t row, uikit::GridCell* cell);
    void ShadeDataCell(int col, std::int32_t row, uikit::GridCell* cell);

    CSerialTraceGrid* grid_ = nullptr;
    std::array<QColor, kColourCount> colours_;
    std::array<QColor, 5> classText_;
    std::array<QColor, 5> classBack_;
    std::int64_t foundRow_ = -1;
    const CSerialTraceGrid* foundList_ = nullptr;
    bool found_ = false;
};
