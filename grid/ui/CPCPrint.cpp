#include "grid/ui/CPCPrint.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPCCellType.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCGlyphs.h"
#include "grid/ui/PCSystem.h"
#include "uikit/GridBitmaps.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace grid {

int CPCPrint::SetPrintOption(int option, int value)
{
    if (option >= 3 && option <= 6)
        margins_[option - 3] = value;
    else if (option == 10)
        flag_ = value != 0;
    return 0;
}

int CPCPrint::PrintInit(const QPaintDevice* device, bool preview, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow)
{
    preview_ = preview;
    const int hres = device->width(), vres = device->height();
    const double hmm = std::max(1, device->widthMM()), vmm = std::max(1, device->heightMM());
    const double hppmm = hres / hmm, vppmm = vres / vmm;
    const double printH = std::max(1.0, vmm - margins_[1] - margins_[3]);
    const double printW = std::max(1.0, hmm - margins_[0] - margins_[2]);
    // The screen counts 3.78 pixels a millimetre down and 3.79 across.
    vScale_ = vppmm * printH / std::max(1.0, std::floor(printH * 3.78));
    hScale_ = hppmm * printW / std::max(1.0, std::floor(printW * 3.79));
    left_ = static_cast<int>(margins_[0] * hppmm);
    top_ = static_cast<int>(margins_[1] * vppmm);
    right_ = static_cast<int>(hres - margins_[2] * hppmm);
    bottom_ = static_cast<int>(vres - 3 * margins_[3] * vppmm);
    pageWidth_ = hres;
    pageHeight_ = vres;
    divisor_ = 1;
    if (!preview_) {
        divisor_ = std::max(1, hres / 450);
        left_ /= divisor_;
        top_ /= divisor_;
        right_ /= divisor_;
        bottom_ /= divisor_;
        pageWidth_ /= divisor_;
        pageHeight_ /= divisor_;
        vScale_ /= divisor_;
        hScale_ /= divisor_;
    }
    pages_.assign(1, Page{startCol, endCol, startRow, endRow});
    return 1;
}

void CPCPrint::PrintCell(QPainter* painter, const QRect& rect, int col, std::int32_t row)
{
    CPCCell cell;
    ctrl_->FetchCell(col, row, &cell);
    CPCCellType* type = ctrl_->GetCellTypeByIndex(cell.GetCellType());
    if (!type)
        return;
    painter->save();
    painter->setClipRect(rect);
    const bool was = type->IsPrinting();
    type->SetPrinting(true);
    type->OnPrint(painter, rect, col, row, &cell);
    type->SetPrinting(was);
    painter->restore();
}

int CPCPrint::PrintPage(QPainter* painter, int page)
{
    if (page < 1 || page > static_cast<int>(pages_.size()))
        return 1;
    const CPCGridInfo& in = *ctrl_->Info();
    painter->save();
    if (!preview_)
        painter->scale(divisor_, divisor_);
    Page& rec = pages_[page - 1];
    const QColor background = ctrl_->GetBackgroundColor();
    const int gap = static_cast<int>(in.rowGap * vScale_);
    const int margin = static_cast<int>(in.rowMarginWidth * hScale_);
    const int slot = static_cast<int>((in.rowMarginWidth + in.glyphSlotWidth) * hScale_);
    const int box = std::max(1, static_cast<int>(in.glyphBoxSize * vScale_));
    const QColor boxBrush = ToQColor(ctrl_->DefaultCell()->GetBackColor());
    int y = top_;
    std::int32_t row = rec.startRow;
    std::int32_t ended = rec.endRow;
    for (; row <= rec.endRow && row < ctrl_->GetRowCount(); ++row) {
        if (ctrl_->GetLineHeight(row) == 0 || ctrl_->GetRowHeight(row) == 0)
            continue;
        const int lineH = std::max(1, static_cast<int>(ctrl_->GetLineHeight(row) * vScale_) - gap);
        const int indent = static_cast<int>(in.GlyphIndent(row) * hScale_);
        painter->fillRect(QRect(left_, y, margin + indent, lineH + gap), background);
        PCGlyphFrame glyphs;
        glyphs.left = left_;
        glyphs.top = y;
        glyphs.bottom = y + lineH;
        glyphs.gap = gap;
        glyphs.box = box;
        glyphs.branchEnd = left_ + margin + indent;
        const int code0 = in.Glyph(row, 0), code1 = in.Glyph(row, 1);
        DrawPCGlyphs(painter, glyphs, code0, code1, boxBrush);
        const std::vector<int> markers = in.markers.OnLine(row);
        for (int m : markers) {
            const QPixmap flag = uikit::GridBitmap(uikit::GridMarkerBitmapId(m));
            const double s = static_cast<double>(lineH + gap) / std::max(1, ctrl_->GetRowHeight(row));
            painter->drawPixmap(QRect(left_, y, static_cast<int>(flag.width() * s), static_cast<int>(flag.height() * s)), flag);
        }
        int x = left_ + margin + indent;
        int lineTop = y;
        const int last = std::min(rec.endCol, ctrl_->GetRowColumnCount(row) - 1);
        for (int col = std::max(0, rec.startCol); col <= last; ++col) {
            const int w = static_cast<int>(ctrl_->GetColumnWidth(col, row) * hScale_);
            if (w <= 0)
                continue;
            if (x + w > right_ && x != left_ + margin + indent) {
                painter->fillRect(QRect(x, lineTop, std::max(0, right_ - x), lineH + gap), background);
                lineTop += lineH + gap;
                x = left_ + slot + indent;
                painter->fillRect(QRect(left_, lineTop, slot + indent, lineH + gap), background);
                glyphs.top = lineTop;
                glyphs.bottom = lineTop + lineH;
                DrawPCContinuation(painter, glyphs, code0, code1, true);
            }
            const QRect rect(x, lineTop, w, lineH);
            PrintCell(painter, rect, col, row);
            painter->fillRect(QRect(x, lineTop + lineH, w, gap), background);
            const int mid = lineTop + lineH / 2;
            for (int m : markers) {
                painter->setPen(QPen(uikit::GridMarkerColor(m), 1));
                painter->drawLine(x - (col == 0 ? indent : 0), mid, x + w, mid);
                painter->drawLine(x - (col == 0 ? indent : 0), mid + 1, x + w, mid + 1);
            }
            x += w;
        }
        painter->fillRect(QRect(x, lineTop, std::max(0, right_ - x), lineH + gap), background);
        y = lineTop + lineH + gap;
        if (y > bottom_) {
            ended = row;
            break;
        }
    }
    if (row > rec.endRow || row >= ctrl_->GetRowCount())
        ended = rec.endRow;
    painter->restore();
    const std::int32_t endRow = rec.endRow;
    rec.endRow = ended;
    if (page == static_cast<int>(pages_.size()) && ended < endRow)
        pages_.push_back(Page{rec.startCol, rec.endCol, ended + 1, endRow});
    return ended < endRow ? 0 : -1;
}

int CPCPrint::PrintRange(QPrinter* printer, bool preview, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow)
{
    QPainter painter;
    if (!printer || !painter.begin(printer))
        return 0;
    PrintInit(printer, preview, startCol, startRow, endCol, endRow);
    int printed = 0;
    for (int page = 1;; ++page) {
        if (page > 1 && !printer->newPage())
            break;
        const int result = PrintPage(&painter, page);
        ++printed;
        if (result != 0)
            break;
    }
    painter.end();
    return printed;
}

QPrintPreviewDialog* CPCPrint::CreatePreview(QPrinter* printer, QWidget* parent, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow)
{
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [this, startCol, startRow, endCol, endRow](QPrinter* p) {
        PrintRange(p, true, startCol, startRow, endCol, endRow);
    });
    return dialog;
}

} // namespace grid
