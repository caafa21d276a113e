// Printing the serial trace view: the range dialog, then the display's
// pages through QPrinter, one page per event-loop turn with a progress
// dialog whose Cancel ends the print after the page in hand.
#include "trace/serial/ui/CSerialTraceView.h"

#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "trace/TraceSaveRange.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialPrintRange.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "grid/CPCGridInfo.h"
#include "grid/ui/CPCPrint.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/GridPrint.h"
#include "uikit/MessageBox.h"

#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {

CSerialTraceView::PrintDialogResponder& PrintResponder()
{
    static CSerialTraceView::PrintDialogResponder responder;
    return responder;
}

} // namespace

CSerialTraceView::PrintDialogResponder CSerialTraceView::SetPrintDialogResponder(PrintDialogResponder responder)
{
    PrintDialogResponder old = std::move(PrintResponder());
    PrintResponder() = std::move(responder);
    return old;
}

void CSerialTraceView::RegisterPrintCommands()
{
    OnCommand(res::ID_FILE_PRINT, [this] { OnFilePrint(); });
    // A print runs alone; the packet display prints once its rows are built.
    uikit::CommandTarget::OnUpdate(res::ID_FILE_PRINT, [this](uikit::CmdUI& ui) {
        ui.Enable(displaysReady_ && !printing_ && (viewType_ != kPacketView || !packetCtrl_->IsBuilding()));
    });
}

QProgressDialog* CSerialTraceView::GetPrintProgress() const
{
    return printProgress_;
}

bool CSerialTraceView::OnPreparePrinting()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || !displaysReady_ || printing_ || (viewType_ == kPacketView && packetCtrl_->IsBuilding()))
        return false;
    const SerialTraceInfo_T info = doc->GetTrace().GetTraceInfo();
    if (info.packetCount == 0)
        return false;
    CTraceSaveRange range;
    range.choice = printRangeKind_;
    range.first = printFirst_;
    range.last = printLast_;
    const CTraceSaveRangeDialogValues values = PrepareTraceSaveRange(range, info.packetCount, info.triggerIndex);
    CSaveTraceLinesDlg dialog(serialprint::kDialogTitle, window());
    dialog.range = values.choice;
    dialog.from = values.from;
    dialog.to = values.to;
    dialog.lowest = values.lowest;
    dialog.highest = values.highest;
    modalDlg_ = &dialog;
    const QPointer<CSerialTraceView> self(this);
    const int result = dialog.DoModal();
    if (!self)
        return false;   // the view went while the dialog ran
    modalDlg_ = nullptr;
    if (result != uikit::IDOK)
        return false;
    // Current View: the packets of the rows in view.
    const bool packetDisplay = viewType_ == kPacketView;
    CTracePacketCtrl* ctrl = packetCtrl_;
    std::int64_t top = 0, bottom = -1, rowCount = 0;
    serialprint::RowOfPacket rowOf;
    serialprint::PacketOfRow packetOf;
    if (packetDisplay) {
        rowCount = ctrl->GetRowCount();
        top = std::max<std::int32_t>(0, ctrl->Info()->firstRow);
        // The last row whose top is inside the display's area.
        std::int64_t y = 0;
        bottom = top - 1;
        for (std::int64_t row = top; row < rowCount && y < ctrl->Info()->areaHeight; ++row) {
            y += ctrl->GetRowHeight(static_cast<std::int32_t>(row));
            bottom = row;
        }
        rowOf = [ctrl, rowCount](std::int64_t packet, bool last) {
            std::int64_t row = ctrl->PacketIndexToRow(packet);
            for (int n = 1; last; ++n) {   // the packet's last row
                const std::int64_t next = ctrl->PacketIndexToRow(packet, n);
                if (next <= row || next >= rowCount || ctrl->RowToPacketIndex(next) != packet)
                    break;
                row = next;
            }
            return row;
        };
        packetOf = [ctrl](std::int64_t row) { return ctrl->RowToPacketIndex(row); };
    } else {
        rowCount = grid_->GetNumberRows();
        top = grid_->GetTopRow();
        // The grid's bottom row counts only rows under its scroll area; past the
        // last row it is the last row.
        bottom = grid_->GetBottomRow();
        if (bottom < top)
            bottom = rowCount - 1;
        CSerialTraceDataSource* source = gridSource_.get();
        const int mode = viewType_;
        rowOf = [source, mode](std::int64_t packet, bool last) { return source->PacketToRow(packet, last, mode); };
        packetOf = [source](std::int64_t row) { return source->RowToPacketIndex(row); };
    }
    bottom = std::min<std::int64_t>(bottom, rowCount - 1);
    const std::int32_t topPacket = static_cast<std::int32_t>(std::max<std::int64_t>(0, packetOf(top)));
    const std::int32_t bottomPacket = static_cast<std::int32_t>(std::max<std::int64_t>(0, packetOf(bottom)));
    const int kind = std::clamp(dialog.range, 0, 2);
    const CTraceSavedLines packets = ApplyTraceSaveRange(range, kind, dialog.from, dialog.to, info.packetCount, 0,
                                                         info.triggerIndex, topPacket, bottomPacket);
    printRangeKind_ = kind;
    printFirst_ = range.first;   // All keeps the range for the next time
    printLast_ = range.last;
    const serialprint::Rows rows = serialprint::PrintRows(kind, packetDisplay, packetDisplay ? ctrl->GetLayer() : 0,
                                                          packets.first, packets.last, top, bottom, rowOf, packetOf);
    printFirstRow_ = std::max<std::int64_t>(0, rows.first);
    printLastRow_ = std::min<std::int64_t>(rows.last, rowCount - 1);
    printPacketDisplay_ = packetDisplay;
    return printFirstRow_ <= printLastRow_;
}

void CSerialTraceView::OnFilePrint()
{
    if (!OnPreparePrinting())
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    if (PrintDialogResponder& responder = PrintResponder()) {
        if (responder(*printer))
            BeginPrinting(std::move(printer));
        return;
    }
    QPrintDialog dialog(printer.get(), window());
    if (dialog.exec() == QDialog::Accepted)
        BeginPrinting(std::move(printer));
}

bool CSerialTraceView::BeginPrinting(std::unique_ptr<QPrinter> printer)
{
    if (printing_ || !printer || printLastRow_ < printFirstRow_)
        return false;
    // The packet display's pages are laid out one by one: their count shows
    // at the end, the progress counts rows.
    int pages = 0;
    if (printPacketDisplay_) {
        for (int option = 3; option <= 6; ++option)   // the left, top, right and bottom margins
            packetCtrl_->SetPrintOption(option, serialprint::kMarginMm);
        if (packetCtrl_->GetColumnCount() <= 0 ||
            packetCtrl_->PrintInit(printer.get(), false, 0, static_cast<std::int32_t>(printFirstRow_),
                                   packetCtrl_->GetColumnCount() - 1, static_cast<std::int32_t>(printLastRow_)) <= 0)
            return false;
    } else {
        grid_->PrintSetOption(uikit::GridPrint::kFrame, 0);
        grid_->PrintSetOption(uikit::GridPrint::kSideHeading, 1);
        grid_->PrintSetOption(uikit::GridPrint::kTopHeading, 1);
        for (int option = uikit::GridPrint::kLeftMargin; option <= uikit::GridPrint::kBottomMargin; ++option)
            grid_->PrintSetOption(option, serialprint::kMarginMm);
        pages = grid_->PrintInit(printer.get(), 1, static_cast<std::int32_t>(printFirstRow_),
                                 grid_->GetNumberCols() - 1, static_cast<std::int32_t>(printLastRow_));
        if (pages <= 0)
            return false;
        printer->setFromTo(1, pages);
    }
    printer_ = std::move(printer);
    printPainter_ = std::make_unique<QPainter>();
    if (!printPainter_->begin(printer_.get())) {
        printPainter_.reset();
        printer_.reset();
        return false;
    }
    printing_ = true;
    printPages_ = pages;
    printedPages_ = 0;
    const int progressMax =
        printPacketDisplay_ ? static_cast<int>(std::min<std::int64_t>(printLastRow_ - printFirstRow_ + 1, 0x7FFFFFFF))
                            : pages;
    printProgress_ = new QProgressDialog(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0, progressMax, this);
    printProgress_->setWindowTitle(QStringLiteral("Print"));
    printProgress_->setMinimumDuration(0);
    printProgress_->setAutoClose(false);
    printProgress_->setAutoReset(false);
    connect(printProgress_, &QProgressDialog::canceled, this, [this] { CancelPrinting(); });
    printProgress_->show();
    QTimer::singleShot(0, this, [this] { PrintNextPage(); });
    return true;
}

void CSerialTraceView::PrintNextPage()
{
    if (!printing_)
        return;
    CSerialTraceDoc* doc = SerialDocument();
    const int page = printedPages_ + 1;
    if (page > 1 && !printer_->newPage()) {
        EndPrinting();
        return;
    }
    QPainter& painter = *printPainter_;
    const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
    const double pxPerMm = paper.width() / printer_->paperRect(QPrinter::Millimeter).width();
    const int margin = static_cast<int>(serialprint::kMarginMm * pxPerMm);
    // The document's title centred at the top, the page number at the bottom.
    const std::string title = doc ? doc->GetTitle() : std::string();
    painter.save();
    painter.setFont(uikit::PrintFont(printPacketDisplay_ ? packetCtrl_->font() : grid_->font(), pxPerMm / 3.78));
    painter.drawText(QRect(paper.left(), paper.top(), paper.width(), margin), Qt::AlignCenter,
                     QString::fromStdString(title));
    painter.drawText(QRect(paper.left(), paper.bottom() - margin, paper.width(), margin), Qt::AlignCenter,
                     QString::fromStdString(plat::Format(serialprint::kPageNumberFormat, page)));
    painter.restore();
    bool last = false;
    if (printPacketDisplay_) {
        last = packetCtrl_->PrintPage(&painter, page) != 0;
        const auto& laidOut = packetCtrl_->Printer()->Pages();
        const std::int64_t end = page <= int(laidOut.size()) ? laidOut[std::size_t(page - 1)].endRow : printLastRow_;
        printPages_ = page;
        if (printProgress_)
            printProgress_->setValue(static_cast<int>(std::min(end, printLastRow_) - printFirstRow_ + 1));
    } else {
        grid_->PrintPage(&painter, page);
        last = page >= printPages_;
        if (printProgress_)
            printProgress_->setValue(page);
    }
    printedPages_ = page;
    if (last) {
        EndPrinting();
        return;
    }
    QTimer::singleShot(0, this, [this] { PrintNextPage(); });
}

void CSerialTraceView::CancelPrinting()
{
    // The page in hand is whole; the print ends with it.
    if (printing_)
        EndPrinting();
}

void CSerialTraceView::EndPrinting()
{
    if (printPainter_ && printPainter_->isActive())
        printPainter_->end();
    printPainter_.reset();
    printer_.reset();
    printing_ = false;
    if (printProgress_) {
        printProgress_->disconnect(this);
        printProgress_->hide();
        printProgress_->deleteLater();
        printProgress_ = nullptr;
    }
}
