/*
 * Puts the Log list and the Current Status page on two tabs and gives them one shared context
 * menu. Messages go through lines_, which stamps, colours and optionally files them, while status
 * calls are handed on to current_, which keeps and paints them. Both pages report a wanted context
 * menu by signal, and the menu's states are refreshed before it appears. A time format chosen in
 * the options reaches both pages.
 */
#include "panes/logs/ui/CStatusLog.h"

#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/LogFormat.h"
#include "uikit/DockingMenuItems.h"
#include "panes/logs/ui/CLogBarLines.h"
#include "panes/logs/ui/LogBarIcon.h"
#include "panes/logs/ui/CStatusLogCurrent.h"
#include "panes/logs/ui/CStatusLogOptionsDlg.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

CStatusLog::CStatusLog(logs::LogBarServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_);
    list_ = new grid::CHistoryCtrl(tabs_, 500);
    current_ = new CStatusLogCurrent(services_.board, services_.exerciserEnabled, tabs_);
    tabs_->addTab(list_, tr("Log"));
    tabs_->addTab(current_, tr("Current Status"));
    tabs_->setCurrentIndex(0);

    // lines_ works on list_ and the store, so it is made after the list and the store has to
    // outlive it. Load comes before SetTimeFormat because it reads the format that current_ is
    // given.
    lines_ = std::make_unique<CLogBarLines>(list_, *services_.store, services_.sectionKey,
                                            services_.logFolder + kFileName);
    lines_->Load();
    current_->SetTimeFormat(lines_->TimeFormat());

    menu_ = new QMenu(this);
    copy_ = menu_->addAction(tr("&Copy"), this, &CStatusLog::OnCopy);
    menu_->addSeparator();
    clear_ = menu_->addAction(tr("C&lear history"), this, &CStatusLog::OnClearHistory);
    moveToTop_ = menu_->addAction(tr("&Move Window to Top When Updated"), this, &CStatusLog::OnMoveToTop);
    moveToTop_->setCheckable(true);
    options_ = menu_->addAction(tr("&Options..."), this, &CStatusLog::OnOptions);
    docking_ = new uikit::DockingMenuItems(menu_, this, {services_.barId, services_.setContextBarId, services_.command},
                                           logs::LogBarIcon(logs::kStatusLogIcon));
    connect(menu_, &QMenu::aboutToShow, this, &CStatusLog::UpdateActions);
    connect(list_, &grid::CHistoryCtrl::contextMenuWanted, this, &CStatusLog::ShowContextMenu);
    connect(current_, &CStatusLogCurrent::contextMenuWanted, this, &CStatusLog::ShowContextMenu);
    UpdateActions();
}

// A flush still queued is dropped together with lines_, so waiting lines are written here. list_
// is still alive at this point, as child widgets are deleted later, in the QWidget destructor.
CStatusLog::~CStatusLog() { lines_->Flush(); }

void CStatusLog::AddMessage(int kind, const std::string& text)
{
    lines_->Add(text, logs::StatusKindColor(kind));
}

bool CStatusLog::GetMoveToTop() const { return lines_->GetMoveToTop(); }

void CStatusLog::SetCurrentStatus(int index, int state, const std::string& text)
{
    current_->SetStatusLine(index, state, text);
}

// These calls keep nothing in the bar; the page's model holds the values and the page repaints
// itself.
void CStatusLog::SetModuleIndicator(int index, unsigned bitmapId) { current_->SetModuleBitmap(index, bitmapId); }
void CStatusLog::SetDmaState(int channel, int state) { current_->SetDmaState(channel, state); }
void CStatusLog::SetInterruptLines(const std::array<std::uint32_t, 4>& l) { current_->SetInterruptLines(l); }
void CStatusLog::SetInterruptLevels(const std::array<std::uint32_t, 7>& l) { current_->SetInterruptLevels(l); }
void CStatusLog::SetPcMemoryTarget(const WdSystemMemory_T& memory) { current_->SetPcMemoryTarget(memory); }
void CStatusLog::SetTargetBars(const logs::TargetBarList& list) { current_->SetTargetBars(list); }
void CStatusLog::SetTargetWindows(const logs::TargetWindows& windows) { current_->SetTargetWindows(windows); }
void CStatusLog::SetMemorySlave(const logs::MemorySlave& slave) { current_->SetMemorySlave(slave); }

void CStatusLog::OnCopy() { list_->CopySelection(); }

// Empties the list and resets the status rows to state 0 without text. The memory, interrupt and
// DMA values of the page stay, and so does what the log file already holds.
void CStatusLog::OnClearHistory()
{
    lines_->Clear();
    for (int i = 0; i < logs::CCurrentStatus::kLines; ++i) current_->SetLine(i, 0, std::string());
}

void CStatusLog::OnMoveToTop()
{
    lines_->ToggleMoveToTop();
    UpdateActions();
}

void CStatusLog::OnOptions()
{
    CStatusLogOptionsDlg dialog(this);
    // The callback runs only after OK, so a cancelled dialog leaves the page's time format as it
    // was.
    lines_->RunOptions(dialog, services_.logFolder, [this](const std::string& format) { current_->SetTimeFormat(format); });
}

void CStatusLog::UpdateActions()
{
    // The menu serves both pages, but Copy acts on the Log list, so its state follows the list's
    // selection even when the menu is opened over Current Status.
    copy_->setEnabled(list_->HasSelection());
    moveToTop_->setChecked(lines_->GetMoveToTop());
    docking_->UpdateStates();
}

// Refreshes the states itself so that a caller can inspect the menu without showing it; when it
// does pop up, aboutToShow refreshes them again.
QMenu* CStatusLog::ContextMenu()
{
    UpdateActions();
    return menu_;
}

void CStatusLog::ShowContextMenu(const QPoint& globalPos) { ContextMenu()->popup(globalPos); }

QString CStatusLog::toPlainText() const
{
    QStringList out;
    for (const grid::HistoryEntry& e : list_->Lines().Lines(0, list_->GetCount())) out.push_back(QString::fromStdString(e.text));
    return out.join(QLatin1Char('\n'));
}

QString CStatusLog::LastLine(int* kind) const
{
    const std::vector<grid::HistoryEntry> last = list_->Lines().Lines(list_->GetCount() - 1, 1);
    if (last.empty()) {
        if (kind) *kind = 0;
        return {};
    }
    // The kind is not stored with a line but read back from its colour: blue gives 1, red gives 2,
    // and anything else gives 0. A message added with kind 5 in the normal colour therefore comes
    // back as 0.
    if (kind) *kind = last[0].textColor == logs::kBlue ? 1 : last[0].textColor == logs::kRed ? 2 : 0;
    return QString::fromStdString(last[0].text);
}

void CStatusLog::SetLogFolder(const std::string& folder)
{
    // services_.logFolder must still hold the old folder during the call, as the default file name
    // is compared with it. If the new folder is empty the old one is kept, and the next change is
    // compared with that.
    if (lines_->FollowLogFolder(services_.logFolder, folder, kFileName)) services_.logFolder = folder;
}
