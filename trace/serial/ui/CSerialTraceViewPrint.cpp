// Printing the serial trace view: the range dialog, then the display's
// pages: a print job for File > Print (a page drawn an event-loop turn, the
// printer's output on the job's worker, a progress dialog whose Cancel ends
// the print after the page in hand), all at once for Print Preview.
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
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>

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
    OnCommand(res::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    // A print runs alone; the packet display prints once its rows are built.
    for (res::Id id : {res::ID_FILE_PRINT, res::ID_FILE_PRINT_PREVIEW})
        uikit::CommandTarget::OnUpdate(id, [this](uikit::CmdUI& ui) {
            ui.Enable(displaysReady_ && !printing_ && (viewType_ != kPacketView || !packetCtrl_->IsBuilding()));
        });
}

QProgressDialog* CSerialTraceView::GetPrintProgress() const
{
    return printJob_ ? printJob_->Progress() : nullptr;
}

int CSerialTraceView::GetPrintedPageCount() const
{
    return printJob_ ? printJob_->PagesPrinted() : printedPages_;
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
    const QPointer<CSerialTraceView> self(this);
    QPrintDialog dialog(printer.get(), window());
    const int result = dialog.exec();
    if (self && result == QDialog::Accepted)
        BeginPrinting(std::move(printer));
}

void CSerialTraceView::OnFilePrintPreview()
{
    if (!OnPreparePrinting())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // Tests see the preview's pages rendered without showing it.
    PrintDialogResponder& responder = PrintResponder();
    if (responder && !responder(printer))
        return;
    // The pages are drawn first in a job that keeps them, with progress and
    // Cancel; the preview then shows them.
    if (printing_ || !PreparePrintPages(printer, true))
        return;
    const uikit::PrintSheet sheet = uikit::SheetOf(printer);
    printJob_ = std::make_unique<uikit::PrintJob>(
        printer, printPacketDisplay_ ? 0 : printPages_,
        [this, sheet](QPainter& painter, int page) { return PrintPage(painter, sheet, page); }, this);
    printing_ = true;
    const QPointer<CSerialTraceView> self(this);
    const bool complete = uikit::PrintJob::RunToEnd(printJob_.get());
    if (!self)
        return;   // the view went meanwhile
    uikit::PrintJob::Recordings pages;
    if (complete && printJob_)
        pages = printJob_->GetRecordings();
    printJob_.reset();
    printing_ = false;
    if (!complete)
        return;
    if (responder) {
        uikit::PrintJob::Play(printer, pages);
        return;
    }
    QPrintPreviewDialog preview(&printer, window());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&pages](QPrinter* on) { uikit::PrintJob::Play(*on, pages); });
    modalDlg_ = &preview;
    preview.exec();
    if (self)
        modalDlg_ = nullptr;
}

bool CSerialTraceView::PreparePrintPages(QPrinter& printer, bool preview)
{
    if (printLastRow_ < printFirstRow_)
        return false;
    // The packet display's pages are laid out one by one: their count shows
    // at the end.
    printPages_ = 0;
    printedPages_ = 0;
    if (printPacketDisplay_) {
        for (int option = 3; option <= 6; ++option)   // the left, top, right and bottom margins
            packetCtrl_->SetPrintOption(option, serialprint::kMarginMm);
        return packetCtrl_->GetColumnCount() > 0 &&
               packetCtrl_->PrintInit(&printer, preview, 0, static_cast<std::int32_t>(printFirstRow_),
                                      packetCtrl_->GetColumnCount() - 1, static_cast<std::int32_t>(printLastRow_)) > 0;
    }
    grid_->PrintSetOption(uikit::GridPrint::kFrame, 0);
    grid_->PrintSetOption(uikit::GridPrint::kSideHeading, 1);
    grid_->PrintSetOption(uikit::GridPrint::kTopHeading, 1);
    for (int option = uikit::GridPrint::kLeftMargin; option <= uikit::GridPrint::kBottomMargin; ++option)
        grid_->PrintSetOption(option, serialprint::kMarginMm);
    printPages_ = grid_->PrintInit(&printer, 1, static_cast<std::int32_t>(printFirstRow_), grid_->GetNumberCols() - 1,
                                   static_cast<std::int32_t>(printLastRow_));
    if (printPages_ <= 0)
        return false;
    printer.setFromTo(1, printPages_);
    return true;
}

bool CSerialTraceView::PrintPage(QPainter& painter, const uikit::PrintSheet& sheet, int page)
{
    CSerialTraceDoc* doc = SerialDocument();
    // The document's title centred at the top, the page number at the bottom.
    const std::string title = doc ? doc->GetTitle() : std::string();
    uikit::PrintPageFrame(painter, sheet, serialprint::kMarginMm, printPacketDisplay_ ? packetCtrl_->font() : grid_->font(),
                          QString::fromStdString(title),
                          QString::fromStdString(plat::Format(serialprint::kPageNumberFormat, page)));
    printedPages_ = page;
    if (!printPacketDisplay_) {
        grid_->PrintPage(&painter, page);
        return page < printPages_;
    }
    const bool last = packetCtrl_->PrintPage(&painter, page) != 0;
    printPages_ = page;
    if (printJob_) {
        // The progress counts rows: the pages are known only at the end.
        const auto& laidOut = packetCtrl_->Printer()->Pages();
        const std::int64_t end = page <= int(laidOut.size()) ? laidOut[std::size_t(page - 1)].endRow : printLastRow_;
        const std::int64_t rows = std::min<std::int64_t>(printLastRow_ - printFirstRow_ + 1, 0x7FFFFFFF);
        printJob_->SetProgressUnits(static_cast<int>(std::min(end, printLastRow_) - printFirstRow_ + 1),
                                    static_cast<int>(rows));
    }
    return !last;
}

bool CSerialTraceView::BeginPrinting(std::unique_ptr<QPrinter> printer)
{
    if (printing_ || !printer || !PreparePrintPages(*printer, false))
        return false;
    const uikit::PrintSheet sheet = uikit::SheetOf(*printer);
    const QString output = printer->outputFileName();
    printJob_ = std::make_unique<uikit::PrintJob>(
        std::move(printer), printPacketDisplay_ ? 0 : printPages_,
        [this, sheet](QPainter& painter, int page) { return PrintPage(painter, sheet, page); }, this);
    printedPages_ = 0;
    if (!uikit::PrintJob::StartOrSay(printJob_, output))
        return false;
    printing_ = true;
    // Over: the job goes once its signal has returned.
    connect(printJob_.get(), &uikit::PrintJob::finished, this, [this] {
        printedPages_ = printJob_->PagesPrinted();
        printing_ = false;
        printJob_.release()->deleteLater();
    });
    return true;
}

void CSerialTraceView::CancelPrinting()
{
    // The page in hand is whole; the print ends with it.
    if (printJob_)
        printJob_->Cancel();
}

void CSerialTraceView::EndPrinting()
{
    // The window closes: the job ends here, nothing of it stays.
    if (printJob_)
        printedPages_ = printJob_->PagesPrinted();
    printJob_.reset();
    printing_ = false;
}
