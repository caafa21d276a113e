/*
 * Runs a problem report from collection to mailing without blocking the GUI. Step does one piece
 * of work and schedules the next through a zero timer; the link status and trace steps instead
 * pause until OnDeviceMessage brings the reply that resumes the chain. OnReady then enables
 * sending, and control passes from OnSend through a packing thread to OnPacked, SendMail, a mail
 * thread and OnMailed. The threads hand their results back as queued calls, so widgets are touched
 * on the GUI thread. busy_ and ready_ decide what a close request means, cancel_ is the atomic
 * flag shared with the packer, and Finish cleans up and ends the dialog.
 */
#include "app/ui/CollectDebugDataProgress.h"
#include "app/ui/BusyFlag.h"

#include "app/CrashHandler.h"
#include "app/ProblemReportText.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "crashreport/MailSender.h"
#include "crashreport/RegistryExport.h"
#include "crashreport/ReportZip.h"
#include "crashreport/ui/CDetails.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Waitable.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

namespace {

// One row of the report. The name is appended to the log folder both when OnReady lists the files
// and when Finish removes them, so a new row takes part in both.
struct ReportFile {
    const char* name;
    const char* description;
    const char* type;
};
// The list order.
constexpr ReportFile kReportFiles[] = {
    {"PROBLEMDUMPDESC.TXT", "Problem Description", "Text Document"},
    {"PROBLEMDUMPSYSTEMINFO.TXT", "System Info", "Text Document"},
    {"DEVICEMESSAGES.LOG", "Device Messages", "LOG File"},
    {"PROBLEMDUMPDEVICEINFO.TXT", "Device Info", "Text Document"},
    {"PROBLEMDUMPREGISTRY.TXT", "Registry File", "Text Document"},
    {"PROBLEMDUMPTRACE.RTS", "Raw Trace Dump", "Bin File"},
    {"PROBLEMDUMPSETUP.STP", "Setup", "STP File"},
};
// 0xA00000 is 10485760 bytes, or 10 MiB. OnPacked asks above this size; an archive of exactly 10
// MiB is mailed without a question.
constexpr std::uint64_t kLargeArchive = 0xA00000;
constexpr const char* kSupportFtpSite = "ftp://ftp.halvarex.example/incoming";

bool WriteText(const std::string& path, const std::string& text)
{
    return plat::WriteFileAtomicMode(path, text.data(), text.size(), 0600);
}

} // namespace

CCollectDebugDataProgress::CCollectDebugDataProgress(Context context, QWidget* parent)
    : QDialog(parent), context_(std::move(context))
{
    auto* layout = new QVBoxLayout(this);
    mainText_ = new QLabel;
    QFont bold = mainText_->font();
    bold.setBold(true);
    mainText_->setFont(bold);
    layout->addWidget(mainText_);
    currentText_ = new QLabel;
    layout->addWidget(currentText_);
    bar_ = new QProgressBar;
    layout->addWidget(bar_);
    timeLeft_ = new QLabel;
    timeLeft_->setToolTip(QStringLiteral("Estimated time left of problem report packing"));
    layout->addWidget(timeLeft_);
    ticker_ = new QTimer(this);
    ticker_->setInterval(1000);
    connect(ticker_, &QTimer::timeout, this, &CCollectDebugDataProgress::OnTimeLeftTick);
    detailsLink_ = new QLabel(QStringLiteral("To see what the report contains, <a href=\"#\">click here.</a>"));
    detailsLink_->setEnabled(false);
    layout->addWidget(detailsLink_);
    auto* buttons = new QHBoxLayout;
    send_ = new QPushButton(QStringLiteral("Send Report"));
    send_->setEnabled(false);
    send_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(send_, &QPushButton::clicked, this, &CCollectDebugDataProgress::OnSend);
    connect(close_, &QPushButton::clicked, this, &CCollectDebugDataProgress::OnClose);
    // The list is empty until OnReady fills it. OnSend disables the link again because the packing
    // thread reads the same list.
    connect(detailsLink_, &QLabel::linkActivated, this, [this] {
        if (files_.empty()) return;
        crash::CDetails details(files_, this);
        uikit::RunModal(details);
    });
    // From here on device replies can reach OnDeviceMessage. The destructor gives the slot back.
    if (context_.setConsumer) context_.setConsumer(this, true);
    // Set before the first step is queued, so that a close request arriving before it runs counts
    // as a cancel.
    busy_ = true;
    SetTexts("Collect Problem Report Data", "Please wait while collecting problem report data.\nThis may take a while!", " ");
    // The first step waits for the event loop, so the constructor returns before any file is
    // written or message box shown. With this as the context, the call is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { Step(0); });
}

CCollectDebugDataProgress::~CCollectDebugDataProgress()
{
    // The order matters: the flag tells a running packer to stop, and freeing the slot keeps
    // replies away from a dying dialog. The threads are then ended while files_, cancel_ and
    // context_ still exist, because their code uses these members.
    cancel_ = true;
    if (context_.setConsumer) context_.setConsumer(this, false);
    packer_.reset();   // joins a running worker
    mailer_.reset();
}

void CCollectDebugDataProgress::SetTexts(const char* title, const char* main, const std::string& current)
{
    // A null title or main text leaves the present one standing; the current line is replaced on
    // each call.
    if (title) setWindowTitle(QString::fromUtf8(title));
    if (main) mainText_->setText(QString::fromUtf8(main));
    currentText_->setText(QString::fromStdString(current));
}

void CCollectDebugDataProgress::Step(int step)
{
    // A cancel is noticed between steps: the running step completes, and the next entry here ends
    // the dialog. Steps 0 to 4 collect, and any higher number means ready, which is why EndTrace
    // continues with 5.
    if (cancel_) return Finish(false, 1);
    bool ok = true;
    switch (step) {
    case 0: ok = WriteSystemInfo(); break;
    case 1:
        // If the status is not wanted or the request is not sent, the step falls through and
        // writes the device information without a link section. If it is sent, OnDeviceMessage
        // writes the file and goes on with step 2.
        if (context_.linkStatusWanted && context_.sendRequest && context_.sendRequest(HOST_CMD_READ_LINK_STATUS)) {
            SetTexts(nullptr, nullptr, "Collecting Device Information");
            bar_->setRange(0, 4);
            bar_->setValue(1);
            waitingForLink_ = true;   // the reply continues with the next step
            return;
        }
        ok = WriteDeviceInfo();
        break;
    case 2: ExportRegistry(); break;
    case 3: SaveRunSetup(); break;
    case 4:
        if (StartTrace()) return;   // the replies continue with the next step
        break;
    default: return OnReady();
    }
    // Only steps 0 and 1 can clear ok. The registry, setup and trace steps add what they can and
    // let the report go on.
    if (!ok) return Finish(false, 1);
    QTimer::singleShot(0, this, [this, step] { Step(step + 1); });
}

bool CCollectDebugDataProgress::WriteSystemInfo()
{
    SetTexts(nullptr, nullptr, "Collecting System Information");
    bar_->setRange(0, 3);
    bar_->setValue(0);
    std::string text = app::FormatStatusSection(context_.version, context_.hiddenMode, context_.statusText);
    bar_->setValue(1);
    text += "\r\n" + app::FormatSystemInfoSection(app::FormatSystemInformationLines(), std::time(nullptr));
    bar_->setValue(2);
    text += "\r\n\r\n===== [end of PROBLEMDUMPSYSTEMINFO.TXT] =====\r\n";
    bar_->setValue(3);
    // The first step makes the folder, and the later steps write into it without making it again.
    plat::MakeFolders(context_.logFolder);
    if (WriteText(context_.logFolder + "PROBLEMDUMPSYSTEMINFO.TXT", text)) return true;
    uikit::MessageBox("The file cannot be written:\n" + context_.logFolder + "PROBLEMDUMPSYSTEMINFO.TXT", {},
                      uikit::MB_ICONERROR, this);
    return false;
}

bool CCollectDebugDataProgress::OnDeviceMessage(CMessage* message)
{
    // Returning true means the message was taken and deleted here; false leaves it with the
    // caller. The payload is copied first, so the message can be freed before the handler runs,
    // which may open a question and stay there for a long time.
    if (readingTrace_ && message && message->GetCommand() == HOST_CMD_READ_RAW_TRACE) {
        const std::vector<std::uint8_t> payload(message->GetPayload(), message->GetPayload() + message->GetPayloadLength());
        delete message;   // taken, whatever it holds
        OnRawTraceReply(payload.empty() ? nullptr : payload.data(), static_cast<std::uint32_t>(payload.size()));
        return true;
    }
    if (!waitingForLink_ || !message || message->GetCommand() != HOST_CMD_READ_LINK_STATUS) return false;
    // Lowered at once, so a second link status reply is not taken and cannot start step 2 twice.
    waitingForLink_ = false;
    // The section is formatted before the delete because it reads the message's own payload.
    const std::string section =
        app::FormatLinkStatusSection(message->GetPayload(), message->GetPayloadLength(), context_.linkWidth);
    delete message;
    if (!WriteDeviceInfo(section)) {
        Finish(false, 1);
    } else {
        QTimer::singleShot(0, this, [this] { Step(2); });
    }
    return true;
}

// Serves both ways through step 1: Step calls it with the empty default, OnDeviceMessage with the
// formatted link section. The caller decides how to go on from the result.
bool CCollectDebugDataProgress::WriteDeviceInfo(const std::string& linkSection)
{
    SetTexts(nullptr, nullptr, "Collecting Device Information");
    bar_->setRange(0, 2);
    bar_->setValue(1);
    const std::string text = app::FormatHardwareInfoSection(context_.connected, app::WithCrLf(context_.hardwareText)) +
                             linkSection + "\r\n===== [end of PROBLEMDUMPDEVICEINFO.TXT] =====\r\n";
    bar_->setValue(2);
    if (WriteText(context_.logFolder + "PROBLEMDUMPDEVICEINFO.TXT", text)) return true;
    uikit::MessageBox("The file cannot be written:\n" + context_.logFolder + "PROBLEMDUMPDEVICEINFO.TXT", {},
                      uikit::MB_ICONERROR, this);
    return false;
}

// The step has no failure of its own: without a run setup, or when it cannot
// be saved, there is no setup file.
void CCollectDebugDataProgress::SaveRunSetup()
{
    SetTexts(nullptr, nullptr, "Collecting Setup");
    const std::string path = context_.logFolder + "PROBLEMDUMPSETUP.STP";
    // Without a newly saved setup, a file of that name from an earlier report is removed, so that
    // it does not get into this one.
    if (!context_.saveRunSetup || !context_.saveRunSetup(path))
        if (plat::FileExists(path)) plat::RemoveFile(path);
}

void CCollectDebugDataProgress::ExportRegistry()
{
    SetTexts(nullptr, nullptr, "Collecting Quorbit Registry Details");
    bar_->setRange(0, 1);
    crash::ExportRegistryKey("HKCU\\Software\\TRELAX\\Quorbit5", context_.logFolder + "PROBLEMDUMPREGISTRY.TXT");
    bar_->setValue(1);
}

// The header request; false when the trace is not wanted or not asked for.
bool CCollectDebugDataProgress::StartTrace()
{
    SetTexts(nullptr, nullptr, "Collecting Trace (0%)");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    if (!context_.traceWanted || !context_.sendTraceRequest) return false;
    // OnDeviceMessage takes trace replies only while this flag is set, so it goes up before the
    // request leaves and comes down again if nothing was sent.
    readingTrace_ = true;
    if (context_.sendTraceRequest(qb::comm::kRawTraceHeaderRequest)) return true;
    readingTrace_ = false;
    return false;
}

// One reply 41: the header first, then the blocks. A refused reply ends the
// reading without a trace file (the rest of the report stands); a cancel or
// a request that cannot be sent ends the collection.
void CCollectDebugDataProgress::OnRawTraceReply(const std::uint8_t* payload, std::uint32_t length)
{
    // The question below runs the event loop: a reply that comes meanwhile
    // (the header once more) is not asked about again.
    if (askingAboutTrace_) return;
    const std::string path = context_.logFolder + qb::comm::kRawTraceFileName;
    std::string error;
    // The state of trace_ tells the replies apart: while it is closed the payload is read as the
    // header, and once Begin has opened it each payload is a block.
    if (!trace_.IsOpen()) {
        const std::optional<qb::comm::RawTraceHeader> header = qb::comm::ReadRawTraceHeader(payload, length, &error);
        if (!header) {
            plat::Log(plat::LogLevel::Warning, "Problem report: " + error + " No trace file is made.");
            return EndTrace(false);
        }
        if (header->traceSize == 0) return EndTrace(false);   // no trace
        // A size up to and including the limit is accepted without a question. Declining drops
        // just the trace, and the report goes on.
        if (header->traceSize > qb::comm::kRawTraceAskAbove) {
            const BusyFlag asking(askingAboutTrace_);
            if (uikit::MessageBox("Do you want to add the current online trace to your report?\r\nThis file will be "
                                  "approximately " + crash::FormatSizeKBorMB(header->traceSize) + " in size.\r\n",
                                  {}, uikit::MB_YESNO | uikit::MB_ICONQUESTION, this) != uikit::IDYES)
                return EndTrace(false);
        }
        // Failing to begin the file ends the whole collection, unlike a refused header, which
        // merely leaves the trace out.
        if (!trace_.Begin(path, *header, payload)) {
            readingTrace_ = false;
            return Finish(false, 1);
        }
    } else if (trace_.AddBlock(payload, length, &error) == qb::comm::CRawTraceDump::Block::Refused) {
        plat::Log(plat::LogLevel::Warning, "Problem report: " + error + " The trace file is left out.");
        return EndTrace(false);
    }
    bar_->setValue(trace_.Percent());
    currentText_->setText(QStringLiteral("Collecting Trace (%1%)").arg(trace_.Percent()));
    // One block is requested at a time: each accepted reply asks for the next until nothing
    // remains. The cancel test comes first in effect, so a cancel during the last block is not
    // taken for a complete trace.
    if (trace_.Remaining() == 0 && !cancel_) return EndTrace(true);
    if (cancel_ || !context_.sendTraceRequest || !context_.sendTraceRequest(trace_.NextBlock())) {
        trace_.Close();   // the step fails: the report files go
        readingTrace_ = false;
        Finish(false, 1);
    }
}

// The reading is over: the file is closed (removed unless kept) and the
// next step follows.
void CCollectDebugDataProgress::EndTrace(bool keepFile)
{
    // Read before Close, which ends the open state. When the header was refused or declined, Begin
    // has not run and this reading has no file to remove.
    const bool wasOpen = trace_.IsOpen();
    trace_.Close();
    readingTrace_ = false;
    if (wasOpen && !keepFile) plat::RemoveFile(context_.logFolder + qb::comm::kRawTraceFileName);
    QTimer::singleShot(0, this, [this] { Step(5); });
}

void CCollectDebugDataProgress::OnReady()
{
    busy_ = false;
    ready_ = true;
    close_->setText(QStringLiteral("Close"));
    SetTexts("Ready To Send Problem Report",
             "Problem report is ready to be sent.\nPress 'Send Report' to deliver the report,\nselect 'click here' to view "
             "report details.",
             " ");
    // The collection is complete: the bar stands full, whether or not the
    // last step (the trace) had anything to read.
    bar_->setRange(0, 100);
    bar_->setValue(100);
    // Cleared before refilling, so the entries cannot appear twice.
    files_.clear();
    for (const ReportFile& f : kReportFiles)
        crash::AddReportEntry(files_, context_.logFolder + f.name, f.description, f.type);
    send_->setEnabled(true);
    detailsLink_->setEnabled(true);
}

void CCollectDebugDataProgress::OnSend()
{
    // Guards against a call before the collection is complete or during a send that is already
    // running.
    if (!ready_ || busy_) return;
    busy_ = true;
    ready_ = false;
    // A cancelled packing returns to ready with the flag still set; without this reset the next
    // attempt would be cancelled at once.
    cancel_ = false;
    close_->setText(QStringLiteral("Cancel"));
    send_->setEnabled(false);
    detailsLink_->setEnabled(false);
    SetTexts("Pack Problem Report", "Please wait while packing problem report data.\nThis may take a while!", " ");
    // The estimate: 2 s, for a raw trace 0.4 s for each MiB it began.
    int count = 0;
    int estimate = 2;
    for (const auto& entry : files_) {
        // Entries that are unticked or whose file is gone count neither for the estimate nor for
        // the decision whether an archive is needed.
        if (!entry->send || !plat::FileExists(entry->path)) continue;
        ++count;
        if (crash::GetFileNamePart(entry->path) == qb::comm::kRawTraceFileName) {
            // The shift gives whole MiB and the 1 added stands for the begun one. A trace of 100
            // MiB gives 0.4 * 101 = 40.4, cut to 40 seconds; one of 3 MiB gives 1.6, cut to 1, so
            // the minimum of 2 holds.
            const std::uint64_t mib = plat::FileSize(entry->path).value_or(0) >> 20;
            estimate = std::max(estimate, static_cast<int>(0.4 * static_cast<double>(mib + 1)));
        }
    }
    // With nothing to pack, no thread is started and the mail goes out without an attachment.
    if (count == 0) return OnPacked(0);
    const std::string archive = ArchivePath();
    bar_->setRange(0, estimate);
    bar_->setValue(0);
    StartTimeLeft(estimate);
    // A thread from an earlier, cancelled attempt is waited for before its object is replaced.
    if (packer_) packer_->Join(plat::kInfinite);
    packer_ = std::make_unique<plat::WorkerThread>();
    // The worker packs; its texts and the result come back on the GUI thread.
    packer_->Start([this, archive] {
        crash::ReportZipProgress progress;
        // The packer gets the address of the flag itself, so OnClose can stop it from the GUI
        // thread while it runs.
        progress.cancel = &cancel_;
        const auto show = [this](std::string text) {
            QMetaObject::invokeMethod(
                this, [this, text = std::move(text)] { currentText_->setText(QString::fromStdString(text)); },
                Qt::QueuedConnection);
        };
        progress.creating = [show](const std::string& path) { show("Creating zip file: " + path); };
        progress.packing = [show](int place, int total, const std::string& path) {
            show(plat::Format("Packing (%d of %d): %s", place, total, path.c_str()));
        };
        const int packed = crash::CreateReportZip(files_, archive, true, progress);
        // A cancel wins over the packer's own count, so an archive finished just as the user
        // cancelled is not mailed.
        const int result = cancel_ ? -1 : packed;
        QMetaObject::invokeMethod(this, [this, result] { OnPacked(result); }, Qt::QueuedConnection);
        return 0;
    }, "problem-pack");
}

void CCollectDebugDataProgress::StartTimeLeft(int seconds)
{
    secondsLeft_ = seconds;
    if (!ticker_->isActive()) ticker_->start();
}

void CCollectDebugDataProgress::StopTimeLeft()
{
    ticker_->stop();
    secondsLeft_ = 0;
    timeLeft_->clear();
}

// Each second: the bar steps once, and the estimate counts down.
void CCollectDebugDataProgress::OnTimeLeftTick()
{
    // The bar's maximum is the estimate in seconds. With an estimate of 2, two ticks fill the bar
    // and bring the countdown to 0, and the third clears the text. Longer packing leaves the bar
    // full; shorter packing is filled up by OnPacked.
    if (bar_->value() < bar_->maximum()) bar_->setValue(bar_->value() + 1);
    if (secondsLeft_ <= 0) {
        timeLeft_->clear();
        return;
    }
    --secondsLeft_;
    timeLeft_->setText(QString::fromStdString(app::FormatTimeLeft(secondsLeft_)));
}

// A negative count returns to the ready state for another try, zero mails the text alone, and a
// positive count mails the archive, after a question if it is large.
void CCollectDebugDataProgress::OnPacked(int count)
{
    StopTimeLeft();
    bar_->setValue(bar_->maximum());
    if (count < 0) {   // cancelled or failed: back to ready
        busy_ = false;
        ready_ = true;
        close_->setText(QStringLiteral("Close"));
        send_->setEnabled(true);
        detailsLink_->setEnabled(true);
        return;
    }
    if (count > 0) {
        const std::uint64_t size = plat::FileSize(ArchivePath()).value_or(0);
        if (size > kLargeArchive) {
            const std::string kb = crash::FormatSizeKBorMB(size);
            const int answer = uikit::MessageBox(
                "The problem report is " + kb + ". Do you really want to send it by e-mail?.\r\nAs an alternative copy the "
                "report to the TRELAX FTP site: \r\n\t" + kSupportFtpSite + "\r\nand send a notification about it to: \r\n\t" +
                    context_.supportAddress + "\r\n\r\nSelect 'Yes' to send the report by e-mail, and 'No' to leave without "
                    "sending.\r\nIf you select 'No' the problem report is loacated at:\r\n\t'" + ArchivePath() + "'\r\n",
                {}, uikit::MB_YESNO | uikit::MB_ICONQUESTION, this);
            // The archive is kept because the question has just told the user where to find it;
            // the separate report files are removed.
            if (answer != uikit::IDYES) return Finish(false, 1);
        }
    }
    SendMail(count > 0);
}

void CCollectDebugDataProgress::SendMail(bool withArchive)
{
    SetTexts("Send Problem Report", "Please wait while sending problem report.\nThis may take a while!",
             "Sending Problem Report");
    // Mailing cannot be cancelled. Escape still reaches OnClose, but there it only sets cancel_,
    // which the mail thread does not read.
    close_->setEnabled(false);
    crash::MailMessage message;
    message.recipientAddress = "SMTP:" + context_.supportAddress;
    message.recipientName = "Quorbit Support";
    message.subject = "Quorbit Problem Report Ver. " + context_.version;
    message.body = context_.body;
    if (withArchive) message.attachmentPath = crash::CutText(ArchivePath(), crash::kMailTextLimit);
    if (mailer_) mailer_->Join(plat::kInfinite);
    mailer_ = std::make_unique<plat::WorkerThread>();
    // The message is captured by value, so the thread works on its own copy.
    mailer_->Start([this, message, withArchive] {
        const bool sent = crash::SendMail(message) == crash::MailResult::Sent;
        QMetaObject::invokeMethod(this, [this, sent, withArchive] { OnMailed(sent, withArchive); }, Qt::QueuedConnection);
        return 0;
    }, "problem-mail");
}

void CCollectDebugDataProgress::OnMailed(bool sent, bool withArchive)
{
    close_->setEnabled(true);
    // What is deleted depends on what the user still needs: after a successful mail nothing, after
    // a failed one the archive, and without an archive the description file, which which = 2
    // spares.
    if (sent) return Finish(true, 1);
    if (withArchive) {
        uikit::MessageBox("The problem report was not sent!\r\nPlease send the file: \r\n\t'" + ArchivePath() + "'\r\nto " +
                              context_.supportAddress + "\r\nAs an alternative copy the report to the TRELAX FTP site: \r\n\t" +
                              kSupportFtpSite + "\r\nand send a notification about it to the e-mail address specified above.",
                          {}, uikit::MB_ICONWARNING, this);
        return Finish(false, 1);
    }
    std::string folder = context_.logFolder;
    // The message adds its own separator, so "/logs/" is shortened to "/logs" to avoid a double
    // slash.
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    uikit::MessageBox("The problem report was not sent!\r\nPlease send the file (or it's contents): \r\n\t'" + folder + "/" +
                          "PROBLEMDUMPDESC.TXT'\r\nto " + context_.supportAddress + ".",
                      {}, uikit::MB_ICONWARNING, this);
    Finish(true, 2);
}

// which selects the report files to remove: 0 none, 1 the listed files except DEVICEMESSAGES.LOG,
// 2 the same but with the description kept as well. The archive is governed by deleteArchive
// alone, and result becomes the dialog's return code.
void CCollectDebugDataProgress::Finish(bool deleteArchive, int which, int result)
{
    // With both flags down, OnSend does nothing and a close request goes straight to
    // QDialog::reject.
    busy_ = false;
    ready_ = false;
    SetTexts("Remove Report Data", "Please wait while deleting report data.", " ");
    if (which != 0)
        for (const ReportFile& f : kReportFiles) {
            const std::string name = f.name;
            if (name == "DEVICEMESSAGES.LOG" || (which == 2 && name == "PROBLEMDUMPDESC.TXT")) continue;
            const std::string path = context_.logFolder + name;
            if (plat::FileExists(path)) {
                currentText_->setText(QString::fromStdString("Removing: " + name));
                plat::RemoveFile(path);
            }
        }
    if (deleteArchive && plat::FileExists(ArchivePath())) plat::RemoveFile(ArchivePath());
    done(result);
}

void CCollectDebugDataProgress::OnClose()
{
    if (busy_) {
        cancel_ = true;   // a running step or the packer notices it
        // While a reply is awaited no step is queued that would notice cancel_, so the dialog ends
        // here. Lowering the flags also means that a late reply is no longer taken.
        if (waitingForLink_ || readingTrace_) {   // no waiting for the instrument
            waitingForLink_ = false;
            readingTrace_ = false;
            trace_.Close();
            Finish(false, 1, QDialog::Rejected);
        }
        return;
    }
    if (ready_) {
        // The user leaves without sending, so an archive from an earlier attempt is deleted
        // together with the report files.
        Finish(true, 1, QDialog::Rejected);
        return;
    }
    // The base class is named explicitly; a plain reject() would come back here through the
    // override.
    QDialog::reject();
}

// Qt also calls reject when the window is closed by its title bar, so that way gets the same
// cancel and cleanup as the button.
void CCollectDebugDataProgress::reject() { OnClose(); }
