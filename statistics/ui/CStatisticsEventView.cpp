/*
 * Puts the statistics setup's events on a page and joins the editor to the rest of the window. The
 * constructor makes either the grid or the packet editor, and the later methods tell by the null
 * one which is in use. The editor reads events and model through this page; its changes come back
 * as a modified mark on the document and as a refill of the counter page with the same sub-setup
 * index. Font, tooltips and colours are fetched afresh from the frame services whenever the
 * options are applied.
 */
#include "statistics/ui/CStatisticsEventView.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "setup/ui/PacketDisplayOptions.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventGrid.h"
#include "statistics/ui/CStatisticsPacketCtrl.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"

#include <QPrinter>
#include <QResizeEvent>

namespace {
constexpr const char* kStatisticsSetupSection = "StatisticsSetup";
}

CStatisticsEventView::CStatisticsEventView(CStatisticsSetupDoc* doc, int sub, QWidget* parent)
    : CEventView(parent, sub, kStatisticsSetupSection), doc_(doc),
      source_(doc ? doc->GetEventPatternInterface() : nullptr)
{
    // The editors call back into this page, the packet editor even from its constructor, so they
    // are made in the body, when doc_ and source_ are ready.
    if (IsPacketBus())
        CreateEditor(nullptr, new CStatisticsPacketCtrl(this, this));
    else
        CreateEditor(new CStatisticsEventGrid(this, this), nullptr);
    ApplyDisplayOptions(false);
    SetRefitPending(false);
}

CStatisticsEventGrid* CStatisticsEventView::GetStatisticsGrid() const
{
    // The unchecked cast holds because the constructor is where the grid is made, as this very
    // type. On a packet bus the pointer is null and stays null.
    return static_cast<CStatisticsEventGrid*>(GetGrid());
}

CStatisticsPacketCtrl* CStatisticsEventView::GetStatisticsPacketCtrl() const
{
    return static_cast<CStatisticsPacketCtrl*>(GetPacketEditor());
}

// The source belongs to this view, so the pointer is good only as long as the view lives. It is
// mutable because this const method hands it out for editing.
CEventPatternInterface* CStatisticsEventView::Events() const { return doc_ ? &source_ : nullptr; }

CModelDefinition* CStatisticsEventView::Model() const
{
    return doc_ ? doc_->GetEventPatternInterface()->GetModelDefinition() : nullptr;
}

void CStatisticsEventView::SetModified()
{
    if (doc_)
        doc_->SetModifiedFlag(true);
}

void CStatisticsEventView::RefreshCounterPages()
{
    // Both views are looked up on each call instead of being stored; if either is not found, there
    // is nothing to refill.
    if (CStatisticsSetupView* view = CStatisticsSetupView::FindFromChild(this))
        if (CStatisticsEventCounterCtrlView* counters = view->GetCounterPageView(GetSubSetupIndex()))
            counters->FillGrid(true);
}

setupui::PacketDisplayOptions CStatisticsEventView::DisplayOptions() const
{
    appbase::IFrameServices& services = appbase::FrameServices();
    const appbase::StatisticsSetupOptions settings = services.GetStatisticsSetupSettings();
    setupui::PacketDisplayOptions options;
    options.eventFont = appbase::ToQFont(settings.font);
    options.fieldTooltips = settings.fieldTooltips != 0;
    // The colours serve the packet editor alone and need a model; otherwise the lists keep their
    // defaults.
    if (GetPacketEditor() && Model()) {
        appbase::PacketOptions colours = services.GetPacketOptions();
        options.colourLists = std::move(colours.tree);
        options.textColours = std::move(colours.textColours);
        options.backColours = std::move(colours.backColours);
    }
    return options;
}

void CStatisticsEventView::ApplyDisplayOptions(bool redraw)
{
    // The base gets false whatever the caller asked for, because the grid's own settings are still
    // to come and the redraw follows them below.
    CEventView::ApplyDisplayOptions(false);
    if (CStatisticsEventGrid* grid = GetStatisticsGrid()) {
        const appbase::StatisticsSetupOptions settings = appbase::FrameServices().GetStatisticsSetupSettings();
        grid->SetShowGrid(settings.grid != 0);
        grid->SetFieldSwapping(settings.fieldSwapping != 0);
        // Measures the grid's font as it is now, so a new font has to be set before this call.
        grid->FitRowHeightToFont();
        if (redraw) {
            // The window has not changed its size, so the resize handler is called directly with
            // equal old and new sizes. The flag must be set first: it is what asks the handler to
            // fit the columns again.
            SetRefitPending(true);
            QResizeEvent event(size(), size());
            resizeEvent(&event);
            grid->RedrawAll();
        }
    } else if (redraw && GetPacketEditor()) {
        GetPacketEditor()->RefreshAll();
    }
}

void CStatisticsEventView::RunOptions()
{
    if (CStatisticsSetupView* view = CStatisticsSetupView::FindFromChild(this))
        view->OnOptions();
}

std::string CStatisticsEventView::DocumentName() const
{
    if (!doc_)
        return {};
    const std::string& path = doc_->GetPathName();
    // A document never saved has no path and goes by its title.
    return path.empty() ? doc_->GetTitle() : path;
}

void CStatisticsEventView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    if (CStatisticsEventCounterCtrlView::RunPrintDialog(printer, window()))
        Print(printer);
}
