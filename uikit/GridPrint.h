#pragma once
// Prints a range of a kit grid across pages. The range is cut into bands of
// columns that fit the page's width and bands of rows that fit its height;
// pages run across the column bands of the first row band, then on to the
// next row band. Every page repeats the top heading rows above its columns
// and the side heading columns beside its rows when those are printed.
// Screen pixels are scaled to the device at 3.79 pixels a millimetre across
// and 3.78 down, as the packet grid prints.

#include <QRect>

#include <cstdint>
#include <vector>

class QFont;
class QPaintDevice;
class QPainter;

namespace uikit {

class GridCtrl;

// A screen font for a painter scaled from screen pixels to a device: its
// height on the screen in pixels times scale, given in pixels. (A point size
// would be taken at the device's resolution and then scaled again.)
QFont PrintFont(const QFont& font, double scale = 1.0);

class GridPrint {
public:
    // Options (PrintSetOption): non-zero prints the top or the side heading,
    // or the frame around the printed cells; margins in millimetres.
    enum : int {
        kTopHeading = 1,
        kSideHeading = 2,
        kLeftMargin = 3,
        kTopMargin = 4,
        kRightMargin = 5,
        kBottomMargin = 6,
        kFrame = 10,
    };

    explicit GridPrint(GridCtrl* grid) : grid_(grid) {}

    // 0, or 1 for an unknown option.
    int SetOption(int option, int value);
    int GetOption(int option) const;
    // Cuts the range into pages for device; the page count (0 for an empty
    // or bad range).
    int Prepare(const QPaintDevice* device, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow);
    // Prints page (from 1) of the prepared range: 0, or 1 for no such page.
    int PrintPage(QPainter* painter, int page);

    int PageCount() const { return static_cast<int>(colBands_.size() * rowBands_.size()); }
    // Screen pixels a page holds (after the margins).
    QRect PageArea() const { return area_; }

private:
    struct ColBand {
        int first, last;
    };
    struct RowBand {
        std::int32_t first, last;
    };
    int HeadingHeight() const;
    int SideWidth() const;

    GridCtrl* grid_;
    int topHeading_ = 1, sideHeading_ = 1, frame_ = 1;
    int margins_[4] = {25, 25, 25, 25};
    double hScale_ = 1.0, vScale_ = 1.0;
    QRect area_;
    std::vector<ColBand> colBands_;
    std::vector<RowBand> rowBands_;
};

} // namespace uikit
