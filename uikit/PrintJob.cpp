/*
 * Draws pages into recordings on the GUI thread and, unless the job is record-only, has a worker
 * play them onto the printer. Start arms pump_; DrawNextPage queues one page in Shared, and the
 * worker pops it, plays it and posts OnPagePlayed, which arms the pump again. A printing job ends
 * through OnWorkerDone or Cancel, which join the worker before they touch the printer or the
 * temporary file, and then through Finish. A job runs once: over_ bars a second Start.
 */
#include "uikit/PrintJob.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "uikit/GridPrint.h"
#include "uikit/MessageBox.h"

#include <QEventLoop>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace uikit {

namespace {

// The device metrics a page is drawn with: the printer's.
struct SheetMetrics {
    int width = 0, height = 0, widthMM = 0, heightMM = 0;
    int dpiX = 0, dpiY = 0, physicalDpiX = 0, physicalDpiY = 0;
    // Default resolution divided by the printer's. With a default of 96 dpi and a 600 dpi printer
    // it is 0.16, which cancels the 6.25 that playing a picture applies.
    double playScaleX = 1.0, playScaleY = 1.0;
};

// A recording of one page that answers for the printer it goes to.
class PageRecording : public QPicture {
public:
    explicit PageRecording(const SheetMetrics& sheet) : sheet_(sheet) {}

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return sheet_.width;
        case PdmHeight: return sheet_.height;
        case PdmWidthMM: return sheet_.widthMM;
        case PdmHeightMM: return sheet_.heightMM;
        case PdmDpiX: return sheet_.dpiX;
        case PdmDpiY: return sheet_.dpiY;
        case PdmPhysicalDpiX: return sheet_.physicalDpiX;
        case PdmPhysicalDpiY: return sheet_.physicalDpiY;
        // Metrics that SheetMetrics does not hold, such as the colour depth, stay those of a plain
        // picture.
        default: return QPicture::metric(m);
        }
    }

private:
    SheetMetrics sheet_;
};

void TakeMetrics(const QPrinter& printer, SheetMetrics& sheet)
{
    sheet.width = printer.width();
    sheet.height = printer.height();
    sheet.widthMM = printer.widthMM();
    sheet.heightMM = printer.heightMM();
    sheet.dpiX = printer.logicalDpiX();
    sheet.dpiY = printer.logicalDpiY();
    sheet.physicalDpiX = printer.physicalDpiX();
    sheet.physicalDpiY = printer.physicalDpiY();
    const QPicture plain;   // answers with the default resolution
    // A printer that reports no resolution gets scale 1.0 instead of a division by zero.
    sheet.playScaleX = sheet.dpiX > 0 ? double(plain.logicalDpiX()) / sheet.dpiX : 1.0;
    sheet.playScaleY = sheet.dpiY > 0 ? double(plain.logicalDpiY()) / sheet.dpiY : 1.0;
}

// A recording plays scaled from the default resolution to the device's; it
// was drawn at the device's already.
void PlayPage(QPainter& painter, const SheetMetrics& sheet, const QPicture& page)
{
    painter.save();
    painter.scale(sheet.playScaleX, sheet.playScaleY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

} // namespace

PrintSheet SheetOf(const QPrinter& printer)
{
    PrintSheet sheet;
    sheet.paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const double mm = printer.paperRect(QPrinter::Millimeter).width();
    // For example, paper 210 mm wide and 4960 pixels across gives about 23.6 pixels a millimetre.
    // A paper without width keeps 1.0.
    sheet.pxPerMm = mm > 0 ? sheet.paper.width() / mm : 1.0;
    return sheet;
}

void PrintPageFrame(QPainter& painter, const PrintSheet& sheet, int marginMm, const QFont& screenFont,
                    const QString& title, const QString& pageText)
{
    const QRect& paper = sheet.paper;
    // The margin is cut to whole pixels: 20 mm at 23.6 pixels a millimetre is 472. Both text bands
    // have this height.
    const int margin = static_cast<int>(marginMm * sheet.pxPerMm);
    painter.save();
    painter.setFont(PrintFont(screenFont, sheet.pxPerMm / 3.78));
    painter.drawText(QRect(paper.left(), paper.top(), paper.width(), margin), Qt::AlignCenter, title);
    painter.drawText(QRect(paper.left(), paper.bottom() - margin, paper.width(), margin), Qt::AlignCenter, pageText);
    painter.restore();
}

// What the GUI thread and the worker share; the worker reaches nothing else.
struct PrintJob::Shared {
    // Guards pages, noMore and cancel. The printer and sheet need no lock: the GUI thread sets
    // them up before the worker starts and changes the printer again only after joining it.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<QPicture>> pages;
    bool noMore = false;
    bool cancel = false;
    std::unique_ptr<QPrinter> printer;
    SheetMetrics sheet;
    std::thread worker;
};

PrintJob::PrintJob(std::unique_ptr<QPrinter> printer, int pageCount, PageDrawer drawer, QWidget* progressParent)
    : shared_(std::make_shared<Shared>()), drawer_(std::move(drawer))
{
    shared_->printer = std::move(printer);
    Init(pageCount, progressParent);
}

PrintJob::PrintJob(const QPrinter& sheet, int pageCount, PageDrawer drawer, QWidget* progressParent)
    : shared_(std::make_shared<Shared>()), drawer_(std::move(drawer)), recordOnly_(true)
{
    TakeMetrics(sheet, shared_->sheet);
    Init(pageCount, progressParent);
}

void PrintJob::Init(int pageCount, QWidget* progressParent)
{
    // A negative count becomes 0, which means that the number of pages is unknown.
    pageCount_ = std::max(0, pageCount);
    pump_ = new QTimer(this);
    pump_->setSingleShot(true);
    pump_->setInterval(0);
    connect(pump_, &QTimer::timeout, this, &PrintJob::DrawNextPage);
    // The maximum is at least 1, since a range of 0 to 0 would turn the bar into a busy indicator.
    progress_ = new QProgressDialog(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0,
                                    std::max(1, pageCount_), progressParent);
    progress_->setWindowTitle(recordOnly_ ? QStringLiteral("Print Preview") : QStringLiteral("Print"));
    // A modal progress dialog would also process events inside setValue, and so could re-enter the
    // job from UpdateProgress.
    progress_->setWindowModality(Qt::NonModal);   // the program goes on meanwhile
    progress_->setMinimumDuration(0);
    // Reaching the maximum must neither close nor reset the dialog, as the last page may still be
    // finishing; Finish takes it down.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumSize(320, 120);   // room for the label and the bar
    progress_->hide();
    connect(progress_, &QProgressDialog::canceled, this, &PrintJob::Cancel);
}

void PrintJob::Play(QPrinter& printer, const Recordings& pages)
{
    SheetMetrics sheet;
    TakeMetrics(printer, sheet);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    bool first = true;
    for (const std::shared_ptr<QPicture>& page : pages) {
        // Beginning the painter already opened the first page, so newPage comes only before the
        // later ones.
        if (!first && !printer.newPage())
            break;
        first = false;
        PlayPage(painter, sheet, *page);
    }
    painter.end();
}

bool PrintJob::RunToEnd(PrintJob* job)
{
    if (!job)
        return false;
    // The job may be deleted while the loop runs. Its destructor does not emit finished, so
    // destroyed ends the loop in that case and alive reads null.
    const QPointer<PrintJob> alive(job);
    QEventLoop loop;
    bool complete = false;
    connect(job, &PrintJob::finished, &loop, [&](bool ok) {
        complete = ok;
        loop.quit();
    });
    connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Start only arms the pump, so finished cannot be emitted before the loop below is running.
    if (!job->Start())
        return false;
    loop.exec();
    return alive && complete;
}

PrintJob::~PrintJob()
{
    // The owner goes: the worker ends with the page in hand, no file stays.
    StopWorker(true);
    if (!tempPath_.empty())
        plat::RemoveFile(tempPath_);
    // The dialog's parent may have deleted it already, which leaves the QPointer null.
    // Disconnecting first keeps its signals from reaching Cancel on a job being destroyed.
    if (progress_) {
        progress_->disconnect(this);
        delete progress_.data();
    }
}

bool PrintJob::Start()
{
    // A record-only job has no printer, worker or output file; the pump alone carries it to the
    // end.
    if (recordOnly_ && !running_ && !over_ && drawer_) {
        running_ = true;
        UpdateProgress();
        progress_->show();
        pump_->start();
        return true;
    }
    QPrinter* printer = shared_->printer.get();
    if (running_ || over_ || !printer || !drawer_) {
        error_ = "the print job has no printer";
        return false;
    }
    finalPath_ = printer->outputFileName().toStdString();
    // Without an output file name there is no file to rename, and tempPath_ stays empty, which the
    // cleanup code takes as nothing to remove.
    if (!finalPath_.empty()) {
        // The temporary file lies beside the same resolved target that OnWorkerDone later
        // replaces. Its descriptor is closed at once because the printer opens the file by name.
        const int fd = plat::CreateTempBeside(plat::ReplaceTargetOf(finalPath_), &tempPath_);
        if (fd < 0) {
            error_ = std::strerror(errno);
            tempPath_.clear();
            return false;
        }
        ::close(fd);
        printer->setOutputFileName(QString::fromStdString(tempPath_));
    }
    // Taken before the thread exists, as both threads read the sheet without the lock from then
    // on.
    TakeMetrics(*printer, shared_->sheet);
    running_ = true;
    const QPointer<PrintJob> self(this);
    // The thread holds its own reference to Shared. The destructor joins it before the job goes,
    // so self stays valid as the target of the posted calls.
    shared_->worker = std::thread([shared = shared_, self] {
        QPrinter* out = shared->printer.get();
        QPainter painter;
        bool ok = painter.begin(out);
        int printed = 0;
        while (ok) {
            std::shared_ptr<QPicture> page;
            {
                std::unique_lock<std::mutex> guard(shared->lock);
                shared->wake.wait(guard, [&] { return shared->cancel || shared->noMore || !shared->pages.empty(); });
                // Cancel wins over waiting pages. An empty queue here means noMore is set; while
                // pages remain they are still played, so the last ones are not lost.
                if (shared->cancel || shared->pages.empty())
                    break;
                // The page is taken out under the lock but played after its release, so the GUI
                // thread can queue more during the slow part.
                page = std::move(shared->pages.front());
                shared->pages.pop_front();
            }
            if (printed > 0 && !out->newPage()) {
                ok = false;
                break;
            }
            PlayPage(painter, shared->sheet, *page);
            ++printed;
            // Queued to the job's thread, so progress and the pump are touched there and not on
            // the worker.
            QMetaObject::invokeMethod(self.data(), [self, printed] { if (self) self->OnPagePlayed(printed); },
                                      Qt::QueuedConnection);
        }
        bool cancelled;
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            cancelled = shared->cancel;
        }
        if (cancelled && painter.isActive())
            out->abort();   // a spooled job is dropped
        // Ending the painter completes the output, so a failure here fails the job even when each
        // page went out.
        if (painter.isActive())
            ok = painter.end() && ok;
        const bool done = ok && !cancelled;
        QMetaObject::invokeMethod(self.data(), [self, done] { if (self) self->OnWorkerDone(done); },
                                  Qt::QueuedConnection);
    });
    UpdateProgress();
    progress_->show();
    pump_->start();
    return true;
}

void PrintJob::SetProgressUnits(int value, int maximum)
{
    // The units are kept for later updates too; a maximum of 0 or less makes the bar count pages
    // again.
    unitValue_ = value;
    unitMax_ = maximum;
    UpdateProgress();
}

void PrintJob::DrawNextPage()
{
    // drawing_ stops a second entry if the drawer runs an event loop and the pump fires during it.
    if (!running_ || drawing_)
        return;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        // Returning here does not stall the job: with 3 pages waiting, each one the worker plays
        // posts OnPagePlayed, which starts the pump again.
        if (shared_->cancel || shared_->noMore || static_cast<int>(shared_->pages.size()) >= kPagesAhead)
            return;   // a played page draws the next
    }
    auto page = std::make_shared<PageRecording>(shared_->sheet);
    bool more = false;
    drawing_ = true;
    {
        // The inner scope ends the painter, and with it the recording, before the page is handed
        // on.
        QPainter painter(page.get());
        more = drawer_(painter, drawn_ + 1);
    }
    drawing_ = false;
    if (!running_)
        return;   // cancelled from inside the drawer
    ++drawn_;
    // A known count overrules the drawer: with 5 pages, the fifth is the last even if the drawer
    // returns true. The drawer can still end the job sooner by returning false.
    if (pageCount_ > 0 && drawn_ >= pageCount_)
        more = false;
    if (recordOnly_) {
        recordings_.push_back(std::move(page));
        printed_ = drawn_;
        UpdateProgress();
        if (more)
            pump_->start();
        else
            Finish(true);
        // Nothing follows Finish here, so a handler of finished can act on a job that is done with
        // its work.
        return;
    }
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->pages.push_back(std::move(page));
        // Set under the same lock as the push, so the worker cannot see noMore while the last page
        // is still missing and leave without it.
        shared_->noMore = !more;
    }
    shared_->wake.notify_all();
    UpdateProgress();
    if (more)
        pump_->start();
}

void PrintJob::OnPagePlayed(int printed)
{
    // A call posted before Cancel can still arrive after it and is dropped here.
    if (!running_)
        return;
    printed_ = printed;
    UpdateProgress();
    if (!pump_->isActive())
        pump_->start();
}

void PrintJob::OnWorkerDone(bool ok)
{
    if (!running_)
        return;
    // The worker posts this call as its last act, so the join is short. After it the printer
    // belongs to the GUI thread again.
    StopWorker(false);
    if (!tempPath_.empty()) {
        // The rename comes only after the painter has ended and the worker is joined, when the
        // file is complete. If it fails, the temporary file is removed like that of a failed
        // print.
        if (ok && !plat::AtomicReplace(tempPath_, plat::ReplaceTargetOf(finalPath_))) {
            error_ = std::strerror(errno);
            ok = false;
        }
        if (!ok)
            plat::RemoveFile(tempPath_);
        tempPath_.clear();
        shared_->printer->setOutputFileName(QString::fromStdString(finalPath_));
    }
    // A rename error already recorded is kept, as it says more than this general text.
    if (!ok && error_.empty())
        error_ = "the printer stopped";
    Finish(ok);
}

void PrintJob::Cancel()
{
    if (!running_)
        return;
    pump_->stop();
    // Blocks the GUI thread until the page in hand is played, so that the worker no longer writes
    // to the file removed below.
    StopWorker(true);
    if (!tempPath_.empty()) {
        plat::RemoveFile(tempPath_);
        tempPath_.clear();
        shared_->printer->setOutputFileName(QString::fromStdString(finalPath_));
    }
    Finish(false);
}

void PrintJob::StopWorker(bool cancel)
{
    if (cancel) {
        // The flag is set under the lock so that the worker cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->cancel = true;
    }
    shared_->wake.notify_all();
    // Not joinable when no worker was started or it was joined before, so the destructor can call
    // this after a finished job.
    if (shared_->worker.joinable())
        shared_->worker.join();
}

void PrintJob::Finish(bool completed)
{
    running_ = false;
    over_ = true;
    pump_->stop();
    if (progress_) {
        progress_->disconnect(this);
        progress_->hide();
        // Finish can run from the dialog's own canceled signal, so the dialog must outlive the
        // call.
        progress_->deleteLater();
        progress_ = nullptr;
    }
    // Emitted last, when running_ and over_ are settled and the dialog is detached.
    emit finished(completed);
}

void PrintJob::UpdateProgress()
{
    if (!progress_)
        return;
    // Names the page being worked on: with 5 pages, 0 played shows page 1, and 5 played still
    // shows page 5 rather than 6.
    const int page = pageCount_ > 0 ? std::min(printed_ + 1, pageCount_) : printed_ + 1;
    const QString doing = recordOnly_ ? QStringLiteral("Preparing page") : QStringLiteral("Printing page");
    progress_->setLabelText(pageCount_ > 0 ? QStringLiteral("%1 %2 of %3").arg(doing).arg(page).arg(pageCount_)
                                           : QStringLiteral("%1 %2").arg(doing).arg(page));
    if (unitMax_ > 0) {
        progress_->setMaximum(unitMax_);
        progress_->setValue(std::clamp(unitValue_, 0, unitMax_));
    } else {
        progress_->setMaximum(std::max(1, pageCount_));
        progress_->setValue(std::min(printed_, std::max(1, pageCount_)));
    }
}

bool PrintJob::StartOrSay(std::unique_ptr<PrintJob>& job, const QString& output)
{
    if (job->Start())
        return true;
    // Copied first, because the reset destroys the job that owns the text. The caller's pointer is
    // empty after a failure.
    const std::string error = job->ErrorText();
    job.reset();
    MessageBox(plat::Format("Cannot print to %s\n%s", output.toStdString().c_str(), error.c_str()), "Print",
               MB_ICONWARNING);
    return false;
}

} // namespace uikit
