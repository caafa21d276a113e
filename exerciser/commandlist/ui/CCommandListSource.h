#pragma once
// The command list grid's cells: one row of cell texts per grid row, kept
// in grid row order, with the headings and the row numbers. The grid asks
// only for the cells it paints; inserting and deleting rows moves entries
// of one vector.

#include "exerciser/commandlist/CommandListRow.h"
#include "uikit/GridDataSource.h"

#include <QColor>

#include <vector>

class CCommandListSource : public uikit::GridDataSource {
public:
    static constexpr std::uint32_t kDropListStyle = 0x200;
    static constexpr std::uint32_t kDisabledStyle = 0x80000000u;

    CCommandListSource(const cmdlist::CmdListBus& bus, int hexType) : bus_(bus), hexType_(hexType) {}

    static bool IsHexColumn(int col);
    int GetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    // Only the text of a data cell is taken (an edit, a choice made).
    int SetCell(int col, std::int32_t row, const uikit::GridCell& cell) override;

    std::vector<cmdlist::CommandListRow>& Rows() { return rows_; }
    // The text the kit stores next into this cell (after an edit whose
    // text the grid decided itself) becomes this one.
    void OverrideNextText(int col, std::int32_t row, const std::string& text) {
        override_ = {col, row, text, true};
    }
    void SetTextColour(const QColor& colour) { text_ = colour; }

private:
    cmdlist::CmdListBus bus_;
    int hexType_;
    std::vector<cmdlist::CommandListRow> rows_;
    QColor text_{Qt::black};
    struct Override {
        int col = -1;
        std::int32_t row = -1;
        std::string text;
        bool armed = false;
    } override_;
};
