#pragma once
// Prints a range of a packet grid's rows and columns across pages, laid out
// as the drawing window lays them out and scaled from screen to device
// pixels. Each printed page prepares the record of the next, so pages print
// in order. The bottom edge keeps three bottom margins clear.

#include <QRect>

#include <cstdint>
#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace grid {

class CPacketCtrl;

class CPCPrint {
public:
    struct Page {
        int startCol, endCol;
        std::int32_t startRow, endRow;
    };

    explicit CPCPrint(CPacketCtrl* ctrl) : ctrl_(ctrl) {}

    // 3 to 6: left, top, right, bottom margin in millimetres; 10 a flag.
    int SetPrintOption(int option, int value);
    // Page geometry from the device; the page list restarts with the range.
    int PrintInit(const QPaintDevice* device, bool preview, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow);
    // Prints page (from 1): 0 while rows remain, -1 at the end row, 1 for a
    // page not prepared yet.
    int PrintPage(QPainter* painter, int page);

    // Prints the range on printer, every page on a sheet of its own; the
    // number of pages printed (0 when the printer does not start).
    int PrintRange(QPrinter* printer, bool preview, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow);
    // A preview dialog of the range: it prints with the preview flag each
    // time it needs its pages. The caller owns (and usually execs) it.
    QPrintPreviewDialog* CreatePreview(QPrinter* printer, QWidget* parent, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow);

    bool IsPreview() const { return preview_; }
    const std::vector<Page>& Pages() const { return pages_; }
    // Edges in drawing units.
    int LeftEdge() const { return left_; }
    int TopEdge() const { return top_; }
    int RightEdge() const { return right_; }
    int BottomEdge() const { return bottom_; }
    int UnitDivisor() const { return divisor_; }
    double VerticalScale() const { return vScale_; }
    double HorizontalScale() const { return hScale_; }

private:
    void PrintCell(QPainter* painter, const QRect& rect, int col, std::int32_t row);

    CPacketCtrl* ctrl_;
    std::vector<Page> pages_;
    double vScale_ = 1.0, hScale_ = 1.0;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0, pageWidth_ = 0, pageHeight_ = 0;
    int divisor_ = 7;
    bool preview_ = false;
    int margins_[4] = {25, 25, 25, 25};
    int flag_ = 1;
};

} // namespace grid
