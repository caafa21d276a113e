/*
 * Keeps one measurement's samples and moves them between the device, chart files and the chart
 * views. Live data enters through OnDeviceMessage, which parses a reply, adds its samples and then
 * updates the views; a file enters through OnOpenDocument, which loads it into a temporary before
 * touching the document. Saving starts in DoSave, where the chosen file type leads either to
 * OnSaveDocument for the binary form or to ExportText for the text forms. The document also
 * registers itself with the replay host after a load, and withdraws from it on closing and on
 * destruction.
 */
#include "chart/doc/ui/CStatisticsDoc.h"

#include "appbase/DocumentFileName.h"
#include "appbase/FrameServices.h"
#include "chart/doc/CStatisticsExportJob.h"
#include "chart/doc/ChartFileError.h"
#include "chart/doc/ChartSaveAs.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/StatisticsReply701.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "chart/doc/ui/ChartPlayHost.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Log.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/WinApp.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

#include <span>

namespace {

QWidget* ChartDocParent()
{
    return uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
}

} // namespace

CStatisticsDoc::CStatisticsDoc() = default;

CStatisticsDoc::~CStatisticsDoc()
{
    // A document that is being replayed stops the replay first.
    if (IChartPlayHost* host = IChartPlayHost::Get())
        if (host->GetChartPlayDocument() == this)
            host->SetChartPlayDocument(nullptr);
    // Only a slot that still holds this document is cleared, so another document that has taken it
    // over stays connected.
    if (appbase::FrameServices().GetDataConsumer(kConsumerSlot) == this)
        appbase::FrameServices().SetDataConsumer(kConsumerSlot, nullptr);
}

void CStatisticsDoc::OnCloseDocument()
{
    if (IChartPlayHost* host = IChartPlayHost::Get())
        if (host->GetChartPlayDocument() == this)
            host->SetChartPlayDocument(nullptr);
    CQuorbitDocument::OnCloseDocument();
}

bool CStatisticsDoc::OnNewDocument()
{
    if (!CQuorbitDocument::OnNewDocument())
        return false;
    SetModifiedFlag(true);
    return true;
}

void CStatisticsDoc::SetStatisticsSetup(const CStatisticsSetup& setup, int subSetup, int counterPage)
{
    samples_.SetStatisticsSetup(setup, subSetup, counterPage);
}

void CStatisticsDoc::SetPlayPosition(std::uint32_t position)
{
    samples_.SetPlayPosition(position);
    UpdateAllViews();
}

bool CStatisticsDoc::OnOpenDocument(const std::string& path)
{
    chartdoc::ChartFileContents contents;
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Read);
        plat::Archive archive(stream, plat::Archive::Mode::Load);
        // Loading throws on failure, so samples_ and loadedViews_ still hold their former content
        // on both error paths below.
        contents = chartdoc::LoadChartFile(archive);
    } catch (const chartdoc::ChartFileError& e) {
        plat::LogF(plat::LogLevel::Error, "Opening %s failed: %s", path.c_str(), e.what());
        uikit::MessageBox(e.what(), {}, uikit::MB_OK, ChartDocParent());
        return false;
    } catch (const std::exception& e) {
        plat::LogF(plat::LogLevel::Error, "Opening %s failed: %s", path.c_str(), e.what());
        uikit::MessageBox(std::string(chartdoc::kFailedToOpenText) + "\n" + e.what(), {}, uikit::MB_OK,
                          ChartDocParent());
        return false;
    }
    chartdoc::ApplyChartFile(contents, samples_);
    loadedViews_ = contents.views;
    // The first record belongs to the window that comes with the document, so a file with 3
    // records asks for 2 more and a file with 0 or 1 asks for none.
    windowsToOpen_ = loadedViews_.size() > 1 ? loadedViews_.size() - 1 : 0;
    // Records go to views by position, up to the shorter of the two lists. Records left over stay
    // in loadedViews_.
    for (std::size_t k = 0; k < Views().size() && k < loadedViews_.size(); ++k) {
        if (auto* view = dynamic_cast<CStatisticsView*>(Views()[k]))
            view->SetRecord(loadedViews_[k]);
    }
    SetModifiedFlag(false);
    // A loaded chart is for replaying (at its first sample): the play
    // control comes up on it.
    if (IChartPlayHost* host = IChartPlayHost::Get()) {
        host->ShowChartPlayDialog();
        host->SetChartPlayDocument(this);
    }
    return true;
}

std::vector<chartdoc::ChartViewRecord> CStatisticsDoc::GetViewRecords() const
{
    std::vector<chartdoc::ChartViewRecord> records;
    for (uikit::View* v : Views()) {
        if (auto* view = dynamic_cast<CStatisticsView*>(v))
            records.push_back(view->GetRecord());
    }
    // With no statistics view open, the records last loaded are returned, so saving then does not
    // lose the window settings read from the file.
    if (records.empty())
        return loadedViews_;
    return records;
}

bool CStatisticsDoc::OnSaveDocument(const std::string& path)
{
    const chartdoc::SaveOutcome r = chartdoc::SaveChartFile(path, GetViewRecords(), samples_);
    // A failed save returns before the modified flag is cleared, so the document still counts as
    // unsaved.
    if (!r.ok) {
        uikit::MessageBox(r.message, r.caption, uikit::MB_ICONWARNING, ChartDocParent());
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

uikit::FileDialogRequest CStatisticsDoc::GetSaveAsRequest(const std::string& proposed, bool replace) const
{
    uikit::FileDialogRequest r;
    r.title = std::string(res::LoadString(replace ? res::IDS_SAVEFILE : res::IDS_SAVEFILECOPY));
    r.folder = appbase::FrameServices().GetDocumentsFolder(true);
    r.fileName = proposed;
    // Chart and counter exports share the extensions .sca and .csv, so the extension alone cannot
    // tell them apart. DoSave therefore passes the filter index on together with the path.
    r.filters = {{"Chart Binary Files (.sch)", "*.sch"},
                 {"Chart Ascii Files (.sca)", "*.sca"},
                 {"Counter Ascii Files (.sca)", "*.sca"},
                 {"Chart Comma Separated Value Files (.csv)", "*.csv"},
                 {"Counter Comma Separated Value Files (.csv)", "*.csv"},
                 {std::string(res::LoadString(res::IDS_ALLFILTER)), "*.*"}};
    r.filterIndex = 1;
    r.defaultExtension = "sch";
    r.open = false;
    r.pathMustExist = true;
    r.filterChanged = [](int filter, const std::string& name) {
        return uikit::FileDialogFilterChange{chartdoc::ExtensionForFilter(filter),
                                             chartdoc::NameForFilter(name, filter)};
    };
    return r;
}

bool CStatisticsDoc::DoSave(const std::string& path, bool replace)
{
    // A path that is already known goes straight to the base class; only an empty one brings up
    // the dialog.
    if (!path.empty())
        return CQuorbitDocument::DoSave(path, replace);
    std::string proposed = GetPathName();
    // A name is made up from the title only for a real Save As of a document without a path. For a
    // copy of such a document the proposal stays empty.
    if (proposed.empty() && replace)
        proposed = app::ProposeDocumentFileName(GetTitle(), ".sch");
    // The dialog's owner is the document's active chart window.
    QWidget* owner = ChartDocParent();
    for (uikit::View* v : Views())
        if (v->isVisible())
            owner = v;
    const uikit::FileDialogResult chosen = uikit::RunFileDialog(GetSaveAsRequest(proposed, replace), owner);
    if (!chosen.accepted)
        return false;
    const chartdoc::SaveTarget target = chartdoc::ChooseSaveTarget(GetPathName(), chosen.path, chosen.filterIndex);
    if (target.refusal) {
        uikit::MessageBox(*target.refusal, chartdoc::kSaveErrorCaption, uikit::MB_ICONWARNING, ChartDocParent());
        return false;
    }
    // A text export ends here: the document keeps its path and its modified flag, because the
    // exported text does not take the place of the chart file.
    if (target.kind != chartdoc::kExportBinary)
        return ExportText(target.path, target.kind);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(target.path);
    QApplication::restoreOverrideCursor();
    if (!saved)
        return false;
    // When saving a copy (replace is false) the document stays attached to its former path.
    if (replace)
        SetPathName(target.path);
    return true;
}

bool CStatisticsDoc::ExportText(const std::string& path, int kind)
{
    // The job works on a snapshot, so samples added while the loop below processes events do not
    // get into the export.
    chartdoc::CStatisticsExportJob job(path, kind, chartdoc::TakeExportSnapshot(samples_), freeSpace_);
    QProgressDialog progress(QStringLiteral("Exporting %1").arg(QString::fromStdString(path)), QStringLiteral("Cancel"),
                             0, 1000, ChartDocParent());
    progress.setWindowTitle(QStringLiteral("Save As"));
    // The loop below runs events inside this method; application modality keeps the user from
    // closing the document or starting another save through its windows meanwhile.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    // Without this the dialog would reset itself on reaching 1000, even if the job were still
    // finishing.
    progress.setAutoReset(false);
    job.Start();
    while (!job.IsFinished()) {
        const std::uint64_t lines = job.GetLineCount();
        // Progress is in thousandths: 50 of 200 lines gives 50 * 1000 / 200 = 250. A line count of
        // 0 shows 0 and avoids a division by zero.
        progress.setValue(lines ? static_cast<int>(job.GetLinesWritten() * 1000 / lines) : 0);
        // Cancel is only a request to the job. The loop goes on until the job reports that it has
        // finished, and only then is it joined and its result read.
        if (progress.wasCanceled())
            job.Cancel();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    job.Join();
    progress.setValue(1000);
    const chartdoc::ExportResult result = job.GetResult();
    // A cancelled export also returns false, but without a message, since the user asked for it.
    if (!result.ok && !result.cancelled)
        uikit::MessageBox(result.message, chartdoc::kChartSaveErrorCaption, uikit::MB_ICONWARNING, ChartDocParent());
    return result.ok;
}

void CStatisticsDoc::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        chartdoc::StoreChartFile(ar, GetViewRecords(), samples_);
        return;
    }
    // Unlike OnOpenDocument, this leaves open views and windowsToOpen_ alone and lets a loading
    // exception pass to the caller. The samples are replaced only after the whole load has
    // succeeded.
    const chartdoc::ChartFileContents contents = chartdoc::LoadChartFile(ar);
    chartdoc::ApplyChartFile(contents, samples_);
    loadedViews_ = contents.views;
}

bool CStatisticsDoc::OnDeviceMessage(CMessage* message)
{
    // The result tells who owns the message: after false it still belongs to the caller, after
    // true it has been deleted here.
    if (!message || message->GetCommand() != kCountersCommand)
        return false;
    const std::uint8_t* payload = message->GetPayload();
    // A reply without a payload, or one that arrives before any counters are set up, is consumed
    // without adding a sample.
    if (payload && samples_.GetCounterCount() != 0) {
        const HwInfo_T hw = appbase::FrameServices().GetHwInfo();
        chartdoc::Reply701Slots layout;
        layout.counterCount = samples_.GetCounterCount();
        layout.usedCounters = samples_.GetUsedCounterMask();
        layout.timeBase = static_cast<std::int32_t>(hw.clockPeriodPs);
        layout.pciExpress = samples_.IsPciExpress();
        layout.pcieWord = static_cast<std::int32_t>(hw.linkWidth);
        layout.linkDivider = samples_.GetLinkDivider();
        // One reply can yield several samples; they are moved into the store one by one, and the
        // views are updated once after the last.
        for (chartdoc::Sample& s :
             chartdoc::ParseReply701(std::span<const std::uint8_t>(payload, message->GetPayloadLength()), layout))
            samples_.AddSample(std::move(s));
        UpdateAllViews();
    }
    // The span given to the parser points into the message's payload, so the message must live
    // until the parsing is done.
    delete message;
    return true;
}
