#include "uikit/GridPrint.h"

#include "uikit/GridCtrl.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace uikit {

QFont PrintFont(const QFont& font, double scale)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    QFont printed(font);
    printed.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * scale))));
    return printed;
}

int GridPrint::SetOption(int option, int value)
{
    switch (option) {
    case kTopHeading: topHeading_ = value != 0; return 0;
    case kSideHeading: sideHeading_ = value != 0; return 0;
    case kFrame: frame_ = value != 0; return 0;
    case kLeftMargin:
    case kTopMargin:
    case kRightMargin:
    case kBottomMargin: margins_[option - kLeftMargin] = std::max(0, value); return 0;
    default: return 1;
    }
}

int GridPrint::GetOption(int option) const
{
    switch (option) {
    case kTopHeading: return topHeading_;
    case kSideHeading: return sideHeading_;
    case kFrame: return frame_;
    case kLeftMargin:
    case kTopMargin:
    case kRightMargin:
    case kBottomMargin: return margins_[option - kLeftMargin];
    default: return 0;
    }
}

int GridPrint::HeadingHeight() const
{
    if (!topHeading_)
        return 0;
    int height = 0;
    for (int r = -grid_->GetTH_NumberRows(); r < 0; ++r)
        height += grid_->GetRowHeight(r);
    return height;
}

int GridPrint::SideWidth() const
{
    if (!sideHeading_)
        return 0;
    int width = 0;
    for (int c = -grid_->GetSH_NumberCols(); c < 0; ++c)
        width += grid_->GetColWidth(c);
    return width;
}

int GridPrint::Prepare(const QPaintDevice* device, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow)
{
    colBands_.clear();
    rowBands_.clear();
    endCol = std::min(endCol, grid_->GetNumberCols() - 1);
    endRow = std::min(endRow, grid_->GetNumberRows() - 1);
    startCol = std::max(startCol, 0);
    startRow = std::max<std::int32_t>(startRow, 0);
    if (!device || startCol > endCol || startRow > endRow)
        return 0;
    const double hmm = std::max(1, device->widthMM()), vmm = std::max(1, device->heightMM());
    // Device pixels for one screen pixel.
    hScale_ = device->width() / hmm / 3.79;
    vScale_ = device->height() / vmm / 3.78;
    const int left = static_cast<int>(margins_[0] * 3.79), top = static_cast<int>(margins_[1] * 3.78);
    const int width = std::max(1, static_cast<int>((hmm - margins_[0] - margins_[2]) * 3.79));
    const int height = std::max(1, static_cast<int>((vmm - margins_[1] - margins_[3]) * 3.78));
    area_ = QRect(left, top, width, height);

    const int room = std::max(1, width - SideWidth());
    int band = -1, used = 0;
    for (int c = startCol; c <= endCol; ++c) {
        const int w = grid_->GetColWidth(c);
        if (w <= 0)
            continue;
        if (band < 0 || used + w > room) {
            colBands_.push_back({c, c});
            band = static_cast<int>(colBands_.size()) - 1;
            used = 0;
        }
        colBands_[band].last = c;
        used += w;
    }
    const int rowRoom = std::max(1, height - HeadingHeight());
    const grid::CGridAxis& rows = grid_->RowAxis();
    used = 0;
    bool open = false;
    for (std::int32_t r = rows.NextShown(startRow, 1); r >= 0 && r <= endRow; r = rows.NextShown(static_cast<std::int64_t>(r) + 1, 1)) {
        const int h = rows.Size(r);
        if (!open || used + h > rowRoom) {
            rowBands_.push_back({r, r});
            used = 0;
            open = true;
        }
        rowBands_.back().last = r;
        used += h;
    }
    if (colBands_.empty() || rowBands_.empty()) {
        colBands_.clear();
        rowBands_.clear();
    }
    return PageCount();
}

int GridPrint::PrintPage(QPainter* painter, int page)
{
    if (!painter || page < 1 || page > PageCount())
        return 1;
    const ColBand cols = colBands_[(page - 1) % colBands_.size()];
    const RowBand rowBand = rowBands_[(page - 1) / colBands_.size()];
    painter->save();
    painter->scale(hScale_, vScale_);
    painter->translate(area_.topLeft());
    painter->setClipRect(QRect(0, 0, area_.width(), area_.height()));
    painter->setFont(PrintFont(grid_->font()));

    // Left edges of the side heading columns and the band's columns.
    struct Column {
        int col, x, w;
    };
    std::vector<Column> columns;
    int x = 0;
    if (sideHeading_)
        for (int c = -grid_->GetSH_NumberCols(); c < 0; ++c) {
            columns.push_back({c, x, grid_->GetColWidth(c)});
            x += columns.back().w;
        }
    for (int c = cols.first; c <= cols.last; ++c) {
        const int w = grid_->GetColWidth(c);
        if (w <= 0)
            continue;
        columns.push_back({c, x, w});
        x += w;
    }
    auto printRow = [&](std::int32_t row, int y, int h) {
        for (const Column& c : columns)
            grid_->PrintCell(painter, c.col, row, QRect(c.x, y, c.w, h));
    };
    int y = 0;
    if (topHeading_)
        for (int r = -grid_->GetTH_NumberRows(); r < 0; ++r) {
            const int h = grid_->GetRowHeight(r);
            printRow(r, y, h);
            y += h;
        }
    const grid::CGridAxis& rows = grid_->RowAxis();
    for (std::int32_t r = rows.NextShown(rowBand.first, 1); r >= 0 && r <= rowBand.last; r = rows.NextShown(static_cast<std::int64_t>(r) + 1, 1)) {
        const int h = rows.Size(r);
        printRow(r, y, h);
        y += h;
    }
    if (frame_) {
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(0, 0, x - 1, y - 1));
    }
    painter->restore();
    return 0;
}

} // namespace uikit
