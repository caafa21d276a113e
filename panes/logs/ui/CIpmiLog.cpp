/*
 * Runs the capture of IPMI traffic and turns the received words into coloured list lines.
 * OnIpmiData pushes words into queue_ and posts ProcessQueue, which decodes them in batches and
 * passes each line through AddLine, where the display switches decide whether it is kept. logging_
 * gates both ends: it is set by ResetForStart and cleared by a stop, a disconnect or the
 * destructor. Start, stop and connection changes announce themselves with state lines that are
 * queued to the event loop rather than added on the spot.
 */
#include "panes/logs/ui/CIpmiLog.h"

#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/ui/CIpmiLogOptionsDlg.h"
#include "panes/logs/ui/CIpmiTriggerSettingsDlg.h"
#include "uikit/DockingMenuItems.h"
#include "panes/logs/ui/CLogBarLines.h"
#include "panes/logs/ui/LogBarIcon.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMetaObject>
#include <QVBoxLayout>

namespace {
constexpr std::uint16_t kIpmiLogCommand = 314;
}

CIpmiLog::CIpmiLog(logs::LogBarServices services, QWidget* parent) : QWidget(parent), services_(std::move(services))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new grid::CHistoryCtrl(this, 500);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPixelSize(13);
    list_->setFont(courier);
    layout->addWidget(list_);

    // The decoder library: by absolute path only; without it, no advanced decoding.
    plat::SettingsStore& store = *services_.store;
    const std::string& key = services_.sectionKey;
    logs::IpmiDisplay display;
    display.rightAlign = store.GetDword(key, "RightAlign7bitAddr", 0) != 0;
    display.showData = store.GetDword(key, "ShowData", 1) != 0;
    display.showEvent = store.GetDword(key, "ShowEvent", 1) != 0;
    display.showReset = store.GetDword(key, "ShowReset", 1) != 0;
    display.advancedDecode = store.GetDword(key, "AdvanceDecodeOn", 1) != 0;
    // An empty path skips the load. The callback reaches library_ through this, so it is usable
    // only while the widget lives.
    if (!services_.decoderPath.empty() && library_.Load(services_.decoderPath)) {
        decoder_.SetAdvancedDecode([this](const std::uint16_t* w, std::uint32_t n, std::string& text) {
            return library_.Decode(w, n, text);
        });
    } else {
        display.advancedDecode = false;
    }
    // Set after the load attempt, because a failed load has just switched advancedDecode off.
    decoder_.SetDisplay(display);

    lines_ = std::make_unique<CLogBarLines>(list_, store, key, services_.logFolder + kFileName);
    lines_->Load();
    decoder_.SetTrigger(logs::LoadTrigger(store, key));

    menu_ = new QMenu(this);
    start_ = menu_->addAction(tr("&Start Logging"), this, &CIpmiLog::OnStartLogging);
    stop_ = menu_->addAction(tr("S&top Logging"), this, &CIpmiLog::OnStopLogging);
    trigger_ = menu_->addAction(tr("T&rigger Settings..."), this, &CIpmiLog::OnTriggerSettings);
    // The click flips the decoder's flag and UpdateActions redraws the check mark from it, so the
    // flag and not the action's own state is what counts.
    auto toggle = [this](QMenu* into, const QString& text, bool logs::IpmiDisplay::*flag) {
        QAction* a = into->addAction(text, this, [this, flag] {
            decoder_.Display().*flag = !(decoder_.Display().*flag);
            UpdateActions();
        });
        a->setCheckable(true);
        return a;
    };
    advanced_ = toggle(menu_, tr("Advanced &Decode"), &logs::IpmiDisplay::advancedDecode);
    rightAlign_ = toggle(menu_, tr("Use 7 bit Slave &Address (right aligned)"), &logs::IpmiDisplay::rightAlign);
    QMenu* show = menu_->addMenu(tr("&Show"));
    showData_ = toggle(show, tr("&Data"), &logs::IpmiDisplay::showData);
    showEvent_ = toggle(show, tr("&Event"), &logs::IpmiDisplay::showEvent);
    showReset_ = toggle(show, tr("&Reset"), &logs::IpmiDisplay::showReset);
    menu_->addSeparator();
    copy_ = menu_->addAction(tr("&Copy"), this, [this] { list_->CopySelection(); });
    menu_->addSeparator();
    clear_ = menu_->addAction(tr("C&lear history"), this, [this] { lines_->Clear(); });
    moveToTop_ = menu_->addAction(tr("&Move Window to Top When Updated"), this, &CIpmiLog::OnMoveToTop);
    moveToTop_->setCheckable(true);
    options_ = menu_->addAction(tr("&Options..."), this, &CIpmiLog::OnOptions);
    docking_ = new uikit::DockingMenuItems(menu_, this, {services_.barId, services_.setContextBarId, services_.command},
                                           logs::LogBarIcon(logs::kIpmiLogIcon));
    connect(menu_, &QMenu::aboutToShow, this, &CIpmiLog::UpdateActions);
    connect(list_, &grid::CHistoryCtrl::contextMenuWanted, this, [this](const QPoint& at) { ContextMenu()->popup(at); });
    UpdateActions();
}

// The display switches are stored only here, so toggles made in the menu reach the settings when
// the bar is destroyed.
CIpmiLog::~CIpmiLog()
{
    // Cleared before taking the lock: an OnIpmiData call already inside finishes its push before
    // the queue is emptied, and a later one sees logging_ false and returns.
    logging_ = false;
    {
        std::lock_guard lock(dataLock_);
        queue_.Clear();
    }
    SaveDisplay();
    lines_->Flush();
}

void CIpmiLog::SaveDisplay()
{
    plat::SettingsStore& store = *services_.store;
    const std::string& key = services_.sectionKey;
    const logs::IpmiDisplay& d = decoder_.Display();
    store.SetDword(key, "RightAlign7bitAddr", d.rightAlign);
    store.SetDword(key, "ShowData", d.showData);
    store.SetDword(key, "ShowEvent", d.showEvent);
    store.SetDword(key, "ShowReset", d.showReset);
    store.SetDword(key, "AdvanceDecodeOn", d.advancedDecode);
}

// A missing callback counts as not available. With state 1 and busType 4, adapterType 3 or 4 gives
// true and adapterType 2 gives false.
bool CIpmiLog::IsIpmiAvailable() const
{
    if (!services_.connectionState || services_.connectionState() != 1 || !services_.board) return false;
    const logs::BoardFacts board = services_.board();
    return board.busType == 4 && (board.adapterType == 3 || board.adapterType == 4);
}

bool CIpmiLog::SendLogging(bool on)
{
    if (!services_.send) return false;
    const std::uint32_t value = on ? 1 : 0;
    std::vector<std::uint8_t> payload(4);
    // Least significant byte first: "on" is sent as 01 00 00 00, "off" as four zero bytes.
    for (int i = 0; i < 4; ++i) payload[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return services_.send(kIpmiLogCommand, payload);
}

// Words left over from an earlier run are discarded so that they cannot appear in the new log.
void CIpmiLog::ResetForStart()
{
    decoder_.Restart();
    logging_ = true;
    lines_->Clear();
    queue_.Clear();
    // The count is read only to reset it; otherwise the new log could open with a "words dropped"
    // line that belongs to the last run.
    queue_.TakeDropped();
}

void CIpmiLog::OnStartLogging()
{
    SendLogging(true);
    ResetForStart();
    // Must follow ResetForStart, which clears the list.
    PostStateLine("Logging Started");
}

// When the command cannot be sent, logging_ stays set and no state line is written, so the caller
// can try again.
bool CIpmiLog::StopLogging(bool byTrigger)
{
    if (!SendLogging(false)) return false;
    logging_ = false;
    PostStateLine(byTrigger ? "Logging Stopped (Trigger Found)" : "Logging Stopped");
    return true;
}

// Matters only during a run. State 2 leaves logging_ set, so a following state 1 finds it and
// restarts with an empty log; any other state clears it, and a later connection does not resume by
// itself.
void CIpmiLog::OnConnectionChanged(int state)
{
    if (!logging_) return;
    if (state == 1) {
        SendLogging(true);
        ResetForStart();
        PostStateLine("Logging Restarted");
    } else if (state == 2) {
        PostStateLine("Logging Paused (Connection Lost)");
    } else {
        logging_ = false;
        PostStateLine("Logging Stopped (Disconnected)");
    }
}

// The text is copied into the closure because the line is added later, from the event loop. On a
// trigger stop this places the state line after the lines of the word that fired.
void CIpmiLog::PostStateLine(const char* text)
{
    QMetaObject::invokeMethod(this, [this, line = std::string(text)] { AddLine(logs::kIpmiState, line, -1); },
                              Qt::QueuedConnection);
}

void CIpmiLog::OnIpmiData(const std::uint8_t* payload, std::size_t length)
{
    std::lock_guard lock(dataLock_);
    if (!logging_) return;
    const std::vector<std::uint16_t> words = logs::IpmiWordsFromReply(payload, length);
    if (words.empty()) return;
    queue_.Push(words);
    PostProcess();
}

void CIpmiLog::PostProcess()
{
    // Only the caller that turns the flag from false to true posts, so a burst of replies leaves
    // one ProcessQueue call waiting instead of one per reply.
    if (posted_.exchange(true)) return;
    QMetaObject::invokeMethod(this, &CIpmiLog::ProcessQueue, Qt::QueuedConnection);
}

void CIpmiLog::ProcessQueue()
{
    // Lowered before words are taken: a reply that arrives during the drain then posts a new call.
    // Lowering it at the end could strand words pushed after the last Take.
    posted_ = false;
    const auto begin = std::chrono::steady_clock::now();
    if (const std::uint64_t dropped = queue_.TakeDropped())
        AddLine(logs::kIpmiUnexpected, "   " + std::to_string(dropped) + " words dropped (the queue was full)", -1);
    decoder_.SetDebugMode(services_.debugMode && services_.debugMode());
    while (logging_) {
        const std::vector<std::uint16_t> batch = queue_.Take(kBatchWords);
        if (batch.empty()) break;
        // A stop the device refused is asked for again in the next batch.
        bool stopTried = false;
        for (std::uint16_t word : batch) {
            // A stop within this batch ends the run at that word; the rest of the batch is
            // discarded.
            if (!logging_) break;
            pending_.clear();
            decoder_.Process(word, pending_);
            for (const logs::IpmiLine& line : pending_) AddLine(line.kind, line.text, line.result);
            // A successful stop clears logging_ and ends both loops. After a refused one,
            // stopTried limits the attempts to one per batch instead of one per word.
            if (decoder_.StopWanted() && !stopTried && !StopLogging(true)) stopTried = true;
        }
        // The clock is read only after a whole batch, so a slice can exceed 20 ms by the time one
        // batch takes. Remaining words wait for a newly posted call, which lets other window
        // events run in between.
        if (std::chrono::steady_clock::now() - begin >= kSliceBudget) {
            if (logging_ && queue_.Size() > 0) PostProcess();
            break;
        }
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    longestSlice_ = std::max(longestSlice_, took);
}

// The kind is settled first because the filter and the colour both depend on it. A line of a
// switched-off kind is dropped, not hidden: switching the kind on later does not bring it back.
void CIpmiLog::AddLine(int kind, const std::string& text, int result)
{
    kind = logs::FinalIpmiKind(kind, text);
    if (!logs::IpmiKindShown(kind, decoder_.Display())) return;
    lines_->Add(text, logs::IpmiLineColor(kind, result));
}

void CIpmiLog::OnTriggerSettings()
{
    CIpmiTriggerSettingsDlg dialog(this);
    // Read once, so that the texts are produced and parsed with the same address form.
    const bool rightAlign = decoder_.Display().rightAlign;
    dialog.SetRightAlign(rightAlign);
    dialog.SetTexts(logs::TriggerTexts(decoder_.Trigger(), rightAlign));
    dialog.DoModal();
    // Cancelled or not, the trigger is rebuilt from what the dialog holds (and re-armed).
    const logs::IpmiTrigger trigger = logs::TriggerFromTexts(dialog.Texts(), rightAlign);
    decoder_.SetTrigger(trigger);
    logs::SaveTrigger(*services_.store, services_.sectionKey, trigger);
}

void CIpmiLog::OnOptions()
{
    CIpmiLogOptionsDlg dialog(this);
    lines_->RunOptions(dialog, services_.logFolder);
}

void CIpmiLog::OnMoveToTop()
{
    lines_->ToggleMoveToTop();
    UpdateActions();
}

void CIpmiLog::UpdateActions()
{
    const bool available = IsIpmiAvailable();
    const bool connected = services_.connectionState && services_.connectionState() == 1;
    const logs::IpmiDisplay& d = decoder_.Display();
    start_->setEnabled(!logging_ && available);
    // Depends on logging_ alone, so a run can still be ended when the board no longer counts as
    // available.
    stop_->setEnabled(logging_);
    trigger_->setEnabled(!logging_ && connected && available);
    advanced_->setEnabled(library_.IsLoaded() && available);
    advanced_->setChecked(d.advancedDecode);
    for (QAction* a : {rightAlign_, showData_, showEvent_, showReset_}) a->setEnabled(available);
    rightAlign_->setChecked(d.rightAlign);
    showData_->setChecked(d.showData);
    showEvent_->setChecked(d.showEvent);
    showReset_->setChecked(d.showReset);
    copy_->setEnabled(list_->HasSelection());
    moveToTop_->setChecked(lines_->GetMoveToTop());
    docking_->UpdateStates();
}

QMenu* CIpmiLog::ContextMenu()
{
    UpdateActions();
    return menu_;
}

QString CIpmiLog::toPlainText() const
{
    QStringList out;
    for (const grid::HistoryEntry& e : list_->Lines().Lines(0, list_->GetCount())) out.push_back(QString::fromStdString(e.text));
    return out.join(QLatin1Char('\n'));
}

// An index that yields no entry gives 0.
std::uint32_t CIpmiLog::LineColor(int index) const
{
    const std::vector<grid::HistoryEntry> line = list_->Lines().Lines(index, 1);
    return line.empty() ? 0 : line[0].textColor;
}

// Returns the maximum and resets it to zero, so each call covers only the slices since the
// previous one.
std::chrono::microseconds CIpmiLog::TakeLongestSlice() { return std::exchange(longestSlice_, std::chrono::microseconds{0}); }

void CIpmiLog::SetLogFolder(const std::string& folder)
{
    // The stored folder changes only when the move is reported as done; until then the old one
    // remains the starting point for the next attempt.
    if (lines_->FollowLogFolder(services_.logFolder, folder, kFileName)) services_.logFolder = folder;
}
