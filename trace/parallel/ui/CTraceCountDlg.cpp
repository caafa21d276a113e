/*
 * Counts events in a range of a parallel or serial trace on a worker thread and lists the results,
 * which can be copied or saved as text. OnCount copies the settings into the count members and
 * sets startEvent_; Run wakes and calls CountOnce, which posts progress and results back to the UI
 * thread as queued calls. CountOnce holds lock_ for the whole count, so OnCancel and the
 * destructor request a stop and then take that lock to wait for its end. The worker must not touch
 * widgets directly or block on the UI thread.
 */
#include "trace/parallel/ui/CTraceCountDlg.h"

#include "appbase/FrameServices.h"
#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "trace/CQBTrace.h"
#include "trace/parallel/TraceCountJob.h"
#include "trace/parallel/TraceCountSources.h"
#include "trace/TraceSaveRange.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/ui/TraceDialogPlacement.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Position of the start event in the thread's handle table. Slot 0 holds the stop handle, which
// CountOnce fetches with GetHandle(0).
enum : unsigned { kStartSlot = 1 };

// One maker shared by all dialogs, created on first use. While it is empty, CountOnce builds the
// source that fits the trace. The worker reads it without a lock, so it should be set before a
// count starts.
CTraceCountDlg::SourceMaker& Maker()
{
    static CTraceCountDlg::SourceMaker maker;
    return maker;
}

} // namespace

void CTraceCountDlg::SetSourceMaker(SourceMaker maker)
{
    Maker() = std::move(maker);
}

CTraceCountDlg::CTraceCountDlg(CQBTrace* trace, CSerialTrace* serialTrace, QWidget* parent)
    : QDialog(parent), CBasicThread("qb-trace-count"), trace_(trace), serial_(serialTrace)
{
    setWindowTitle(QStringLiteral("Trace Counting"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    fromLabel_ = new QLabel(QStringLiteral("&From Trace Line Number"), this);
    fromEdit_ = new QLineEdit(this);
    fromLabel_->setBuddy(fromEdit_);
    toLabel_ = new QLabel(QStringLiteral("&To Trace Line Number"), this);
    toEdit_ = new QLineEdit(this);
    toLabel_->setBuddy(toEdit_);
    rangeLabel_ = new QLabel(QStringLiteral("Count only for &Address Range"), this);
    rangeEdit_ = new QLineEdit(this);
    rangeLabel_->setBuddy(rangeEdit_);
    wideBox_ = new QCheckBox(QStringLiteral("&64 Bit"), this);
    grid->addWidget(fromLabel_, 0, 0);
    grid->addWidget(fromEdit_, 0, 1);
    grid->addWidget(toLabel_, 1, 0);
    grid->addWidget(toEdit_, 1, 1);
    grid->addWidget(rangeLabel_, 2, 0);
    grid->addWidget(rangeEdit_, 2, 1);
    grid->addWidget(wideBox_, 2, 2);
    // The order defines the value of direction: 0 Down, 1 Up, 2 Both. ShowValues and ReadControls
    // rely on the same index.
    const char* directionTexts[3] = {"&Down", "&Up", "&Both"};
    auto* directions = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        directionButtons_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(directionTexts[i]), this);
        directions->addWidget(directionButtons_[static_cast<std::size_t>(i)]);
    }
    // Shares grid cell (2, 1) with the address range edit. OnInitDialog shows the radios for a
    // serial trace and the edit for a parallel one, so the two do not appear together.
    grid->addLayout(directions, 2, 1);
    layout->addLayout(grid);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Count Item"), QStringLiteral("Value")});
    list_->setColumnWidth(0, 180);
    list_->setColumnWidth(1, 130);
    list_->setColumnWidth(2, 120);
    list_->headerItem()->setTextAlignment(2, Qt::AlignRight);
    layout->addWidget(list_, 1);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->hide();
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    countButton_ = new QPushButton(QStringLiteral("Count"), this);
    countButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(countButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    connect(countButton_, &QPushButton::clicked, this, [this] { OnCount(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(fromEdit_, &QLineEdit::editingFinished, this, [this] { OnFromEdited(); });
    connect(toEdit_, &QLineEdit::editingFinished, this, [this] { OnToEdited(); });
    connect(rangeEdit_, &QLineEdit::editingFinished, this, [this] { OnRangeEdited(); });
    connect(wideBox_, &QCheckBox::clicked, this, [this] { On64Bit(); });
    resize(500, 420);
}

CTraceCountDlg::~CTraceCountDlg()
{
    // The worker must have ended before the members go.
    Stop();
    { std::lock_guard<std::mutex> wait(lock_); }
    // The thread runs members of this object, so it has to be joined here, while they still exist,
    // and not in a base class destructor.
    StopAndWait();
}

int CTraceCountDlg::DoModal()
{
    OnInitDialog();
    return uikit::RunModal(*this);
}

void CTraceCountDlg::OnInitDialog()
{
    RestoreTraceDialogPlacement(*this, kSection);
    const bool serial = serial_ != nullptr;
    if (serial) {
        fromLabel_->setText(QStringLiteral("&From Trace Packet Number"));
        toLabel_->setText(QStringLiteral("&To Trace Packet Number"));
        rangeLabel_->setText(QStringLiteral("&Count only for Direction"));
    }
    rangeEdit_->setVisible(!serial);
    wideBox_->setVisible(!serial);
    for (QRadioButton* b : directionButtons_)
        b->setVisible(serial);
    if (appbase::FrameServices().GetDialogToolTips()) {
        fromEdit_->setToolTip(QStringLiteral("First line or packet to count"));
        toEdit_->setToolTip(QStringLiteral("Last line or packet to count"));
        rangeEdit_->setToolTip(QStringLiteral("Address range counted"));
        list_->setToolTip(QStringLiteral("Count results"));
        progress_->setToolTip(QStringLiteral("Count progress"));
    }
    // The widgets get their values before the worker is started. OnCount ignores clicks until Init
    // has created startEvent_.
    ShowValues();
    Start(this);
}

void CTraceCountDlg::ShowValues()
{
    fromEdit_->setText(QString::number(from));
    toEdit_->setText(QString::number(to));
    // The length limit follows the 32 or 64 bit mask and is set before the text, because QLineEdit
    // cuts text that is longer than its current limit.
    rangeEdit_->setMaxLength(static_cast<int>(std::strlen(TraceCountWindowMask(wide))));
    rangeEdit_->setText(QString::fromStdString(rangeText));
    wideBox_->setChecked(wide);
    for (int i = 0; i < 3; ++i)
        directionButtons_[static_cast<std::size_t>(i)]->setChecked(direction == i);
}

// Yields the trigger position and the number of samples or packets that line numbers are limited
// with. A parallel trace takes precedence over a serial one, and with neither both values are 0.
void CTraceCountDlg::GetLimits(std::int64_t& trigger, std::int64_t& count)
{
    trigger = 0;
    count = 0;
    if (trace_) {
        CTraceInfo info;
        trace_->GetTraceInfo(info);
        trigger = info[CTraceInfo::kTriggerPosition];
        count = info[CTraceInfo::kSampleCount];
    } else if (serial_) {
        const SerialTraceInfo_T info = serial_->GetTraceInfo();
        trigger = info.triggerIndex;
        count = info.packetCount;
    }
}

// Takes over all fields at once for a count. Text that is not a number keeps the previous limit.
// If the range is reversed, the end is raised to the start: 50 to 20 becomes 50 to 50, provided
// both lie within the trace.
void CTraceCountDlg::ReadControls()
{
    std::int64_t trigger = 0, count = 0;
    GetLimits(trigger, count);
    bool ok = false;
    const qlonglong f = fromEdit_->text().trimmed().toLongLong(&ok);
    if (ok)
        from = LimitTraceCountLine(f, trigger, count);
    const qlonglong t = toEdit_->text().trimmed().toLongLong(&ok);
    if (ok)
        to = LimitTraceCountLine(t, trigger, count);
    if (to < from)
        to = from;
    // Read before the range text, whose normalised form depends on the width.
    wide = wideBox_->isChecked();
    rangeText = NormaliseTraceCountWindow(rangeEdit_->text().toStdString(), wide);
    for (int i = 0; i < 3; ++i)
        if (directionButtons_[static_cast<std::size_t>(i)]->isChecked())
            direction = i;
}

// The field just edited wins. With 10 to 20 and 30 entered as start, the range becomes 30 to 30,
// if the trace reaches that far. Unreadable text brings back the last valid start.
void CTraceCountDlg::OnFromEdited()
{
    std::int64_t trigger = 0, count = 0;
    GetLimits(trigger, count);
    bool ok = false;
    const qlonglong v = fromEdit_->text().trimmed().toLongLong(&ok);
    from = LimitTraceCountLine(ok ? v : from, trigger, count);
    if (to < from)
        to = from;
    fromEdit_->setText(QString::number(from));
    toEdit_->setText(QString::number(to));
}

// Counterpart of OnFromEdited, where the end wins: with 10 to 20 and 5 entered as end, the start
// is pulled down and the range becomes 5 to 5, if the trace has such a line.
void CTraceCountDlg::OnToEdited()
{
    std::int64_t trigger = 0, count = 0;
    GetLimits(trigger, count);
    bool ok = false;
    const qlonglong v = toEdit_->text().trimmed().toLongLong(&ok);
    to = LimitTraceCountLine(ok ? v : to, trigger, count);
    if (from > to)
        from = to;
    fromEdit_->setText(QString::number(from));
    toEdit_->setText(QString::number(to));
}

void CTraceCountDlg::OnRangeEdited()
{
    rangeText = NormaliseTraceCountWindow(rangeEdit_->text().toStdString(), wide);
    rangeEdit_->setText(QString::fromStdString(rangeText));
}

// The box has already toggled when this runs, while wide still holds the old width. The text is
// therefore normalised in the old width first and then converted to the new one; reading wide from
// the box first would interpret the old text in the wrong format.
void CTraceCountDlg::On64Bit()
{
    const std::string normalised = NormaliseTraceCountWindow(rangeEdit_->text().toStdString(), wide);
    wide = wideBox_->isChecked();
    rangeText = NormaliseTraceCountWindow(normalised, wide);
    rangeEdit_->setMaxLength(static_cast<int>(std::strlen(TraceCountWindowMask(wide))));
    rangeEdit_->setText(QString::fromStdString(rangeText));
}

void CTraceCountDlg::OnCount()
{
    // A count that is still running must end first, since the worker reads the count members that
    // are overwritten below.
    if (closed_ || !startEvent_ || counting_.load())
        return;
    ReadControls();
    ShowValues();
    // The worker gets its own copies, so edits made during a count affect neither its range nor
    // the header of its results. They must be complete before the event is set.
    countFrom_ = from;
    countTo_ = to;
    countRange_ = rangeText;
    countDirection_ = direction;
    countButton_->setEnabled(false);
    counting_.store(true);
    startEvent_->Set();
}

// The stop request comes before the lock: CountOnce polls it through its hooks and gives up lock_
// early, whereas locking first would wait for the full count. While a save is in progress its
// dialogs are still open on top of this one, so closing is left to the end of OnSave.
void CTraceCountDlg::OnCancel()
{
    Stop();
    {
        // After a running count has ended.
        std::lock_guard<std::mutex> wait(lock_);
    }
    if (!saving_)
        CloseNow();
}

// Can be reached from both OnCancel and OnSave; closed_ makes sure that the placement is saved and
// the dialog ended just once.
void CTraceCountDlg::CloseNow()
{
    if (closed_)
        return;
    closed_ = true;
    SaveTraceDialogPlacement(*this, kSection);
    QDialog::done(uikit::IDCANCEL);
}

// A failure to create the event is turned into a false result, so the exception does not leave the
// thread's setup.
bool CTraceCountDlg::Init()
{
    try {
        startEvent_ = plat::Event::Create(false, false);
    } catch (const std::exception&) {
        return false;
    }
    return SetHandle(kStartSlot, startEvent_);
}

int CTraceCountDlg::Run()
{
    while (!IsStopRequested()) {
        const int r = WaitTable(plat::kInfinite);
        // Any result other than the start slot ends the loop, including the stop handle and a
        // failed wait. The second test keeps a start that arrives together with a stop from
        // beginning another count.
        if (r != static_cast<int>(kStartSlot) || IsStopRequested())
            break;
        CountOnce();
    }
    return 0;
}

// Runs one count on the worker thread from the copies made by OnCount. Without a model, end stays
// kStopped and the list keeps its earlier results.
void CTraceCountDlg::CountOnce()
{
    std::unique_lock<std::mutex> guard(lock_);
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : serial_ ? serial_->GetModelDefinition() : nullptr;
    TraceCountParameters p;
    p.from = countFrom_;
    p.to = countTo_;
    p.window = ParseTraceCountWindow(countRange_);
    p.direction = countDirection_;
    if (trace_) {
        CTraceInfo info;
        trace_->GetTraceInfo(info);
        p.trigger = info[CTraceInfo::kTriggerPosition];
        p.period = info[CTraceInfo::kClockPeriod];
        p.modeValue = static_cast<int>(info[CTraceInfo::kSamplingMode]);
    } else if (serial_) {
        const SerialTraceInfo_T info = serial_->GetTraceInfo();
        p.trigger = info.triggerIndex;
        p.period = info.samplingPeriod;
        p.modeValue = static_cast<int>(info.linkWidth);
        p.serial = true;
    }
    TraceCountEnd end = TraceCountEnd::kStopped;
    std::vector<TraceCountLine> lines;
    if (model) {
        // Queued and not blocking, like the other calls to the UI thread: that thread may be
        // waiting for lock_ in OnCancel, and a blocking call would then deadlock.
        QMetaObject::invokeMethod(this, [this] { progress_->setValue(0); progress_->show(); }, Qt::QueuedConnection);
        std::unique_ptr<ITraceCountSource> source;
        // A maker that was set takes precedence. In the last branch serial_ cannot be null,
        // because model was obtained from one of the two traces.
        if (Maker())
            source = Maker()(trace_, serial_);
        else if (trace_)
            source = std::make_unique<CQBTraceCountSource>(*trace_);
        else
            source = std::make_unique<CSerialTraceCountSource>(*serial_);
        plat::Handle stop = GetHandle(0);
        TraceCountHooks hooks;
        hooks.stopped = [this] { return IsStopRequested(); };
        // Waits on the stop handle instead of sleeping, so that a stop request cuts the pause
        // short. The result is true when a stop was requested or there is no stop handle to wait
        // on.
        hooks.waitBeforeRetry = [this, stop] {
            const plat::Handle handles[1] = {stop};
            return !stop || plat::WaitAny(handles, 20) == 0 || IsStopRequested();
        };
        hooks.progress = [this](int percent) {
            QMetaObject::invokeMethod(this, [this, percent] { progress_->setValue(percent); }, Qt::QueuedConnection);
        };
        if (source)
            end = RunTraceCount(*model, p, *source, hooks);
        if (end == TraceCountEnd::kDone)
            lines = BuildTraceCountLines(*model, p.modeValue);
    }
    if (end == TraceCountEnd::kDone) {
        // Built from the limits that were counted and not from the edit fields, which may have
        // changed in the meantime.
        std::string header = TraceCountHeader(p.from, p.to, countRange_);
        QMetaObject::invokeMethod(
            this, [this, lines = std::move(lines), header = std::move(header)]() mutable {
                ShowResults(std::move(lines), std::move(header));
            },
            Qt::QueuedConnection);
    }
    // Cleared after the last use of the count members and before the lock is released, so whoever
    // then gets lock_ finds no count marked as running.
    counting_.store(false);
    guard.unlock();
    // Posted after the results. Qt delivers queued calls to one object in order, so the list is
    // already filled when the button comes back and countsDone_ goes up. This also happens after a
    // stopped count.
    QMetaObject::invokeMethod(this, [this] {
        countButton_->setEnabled(true);
        ++countsDone_;
    }, Qt::QueuedConnection);
}

void CTraceCountDlg::ShowResults(std::vector<TraceCountLine> lines, std::string header)
{
    progress_->hide();
    list_->clear();
    for (const TraceCountLine& line : lines) {
        auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(line.type), QString::fromStdString(line.item),
                                                 QString::fromStdString(line.value)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Kept for OnSave, so that the report carries the header of the count shown in the list.
    header_ = std::move(header);
}

// Reads the rows back from the widget, so a saved report holds what the list shows at that moment.
std::vector<TraceCountLine> CTraceCountDlg::Lines() const
{
    std::vector<TraceCountLine> lines;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        lines.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()});
    }
    return lines;
}

void CTraceCountDlg::OnCopy()
{
    std::vector<TraceCountLine> selected;
    // Walks the list from top to bottom instead of using selectedItems, whose order is not that of
    // the rows.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->isSelected())
            selected.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()});
    }
    if (selected.empty())
        return;
    QApplication::clipboard()->setText(QString::fromStdString(TraceCountCopyText(selected)));
}

void CTraceCountDlg::OnClearResult() { list_->clear(); }

// Returns true only when the whole text was written and the file closed without error; cancelling,
// a read-only target and write errors give false. The dialogs opened here run their own event
// loops, so a Cancel can arrive in between. saving_ makes OnCancel hold back until this function
// is done with the members.
bool CTraceCountDlg::OnSave()
{
    saving_ = true;
    const CModelDefinition* model =
        trace_ ? trace_->GetModelDefinition() : serial_ ? serial_->GetModelDefinition() : nullptr;
    const std::string modelName = model ? model->GetBusName() : std::string();
    const bool live = trace_ ? trace_->GetCacheState() != 0 : serial_ && serial_->IsTemporaryFile();
    const std::string path = trace_ ? trace_->GetPath() : serial_ ? serial_->GetPath() : std::string();
    const TraceCountReportName name = MakeTraceCountReportName(live, modelName, path);
    uikit::FileDialogRequest request;
    request.title = "Save Trace Count";
    request.fileName = name.fileName;
    request.filters = {{"Text File (*.txt)", "*.txt"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "txt";
    request.open = false;
    const uikit::FileDialogResult chosen = uikit::RunFileDialog(request, this);
    bool written = false;
    if (chosen.accepted && !chosen.path.empty()) {
        // Tested before the stream is opened, since opening with trunc would already empty the
        // file.
        if (IsTraceFileReadOnly(chosen.path)) {
            uikit::MessageBox(plat::Format(kReadOnlyText, chosen.path.c_str()), {}, uikit::MB_OK, this);
        } else {
            const std::string text = TraceCountReportText(name.traceLabel, modelName, header_, Lines());
            // Binary mode writes the line ends just as the report text has them, without
            // translation by the platform.
            std::ofstream out(chosen.path, std::ios::binary | std::ios::trunc);
            if (!out) {
                uikit::MessageBox(std::strerror(errno), {}, uikit::MB_OK, this);
            } else {
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                // Closed before the check, because buffered data may fail only when it is flushed.
                out.close();
                if (!out) {
                    // The message is copied first, as std::remove can change errno. The incomplete
                    // file is then deleted so that it is not taken for a full report.
                    const std::string error = std::strerror(errno);
                    std::remove(chosen.path.c_str());
                    uikit::MessageBox(error, {}, uikit::MB_OK, this);
                } else {
                    written = true;
                }
            }
        }
    }
    saving_ = false;
    // A Cancel during the save closes the dialog now.
    if (IsStopRequested())
        CloseNow();
    return written;
}

// Save needs at least one row and Copy a selection, while Clear can be chosen at any time.
// Dismissing the menu makes exec return null, which matches none of the actions.
void CTraceCountDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* save = menu.addAction(QStringLiteral("&Save"));
    save->setEnabled(list_->topLevelItemCount() > 0);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"));
    copy->setEnabled(!list_->selectedItems().isEmpty());
    QAction* clear = menu.addAction(QStringLiteral("C&lear Result"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == save)
        OnSave();
    else if (chosen == copy)
        OnCopy();
    else if (chosen == clear)
        OnClearResult();
}
