#include "uikit/MdiFrame.h"

#include "resources/StringTable.h"
#include "uikit/CommandIcons.h"
#include "uikit/DockPane.h"
#include "uikit/Document.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"
#include "uikit/View.h"
#include "uikit/WinApp.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <algorithm>

namespace uikit {

namespace {
// "Save A&ll\tCtrl+S" -> text and shortcut.
void SplitMenuText(std::string_view text, QString& label, QString& shortcut) {
    const std::size_t tab = text.find('\t');
    label = QString::fromUtf8(text.substr(0, tab).data(), static_cast<int>(text.substr(0, tab).size()));
    shortcut = tab == std::string_view::npos ? QString() : QString::fromUtf8(text.substr(tab + 1).data(),
                                                                            static_cast<int>(text.size() - tab - 1));
}
} // namespace

MdiFrame::MdiFrame(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainFrame"));
    // Tooltips (toolbar buttons, grid hints) show wherever the pointer
    // rests, also while another program or no window has the focus (a
    // desktop without a window manager activates none).
    setAttribute(Qt::WA_AlwaysShowToolTips);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    statusBar_ = new StatusBar(this);
    setStatusBar(statusBar_);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(250);
    connect(updateTimer_, &QTimer::timeout, this, [this] {
        if (isVisible()) UpdateCommandUI();
    });
    updateTimer_->start();
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandUI(); });
    // Ctrl+Tab and Ctrl+F6 go to the next child window, with Shift to the
    // previous one, wherever the focus is inside the frame.
    const auto windowKeys = [this](const QString& name, QList<QKeySequence> keys, void (QMdiArea::*step)()) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, mdiArea_, step);
        addAction(action);
    };
    windowKeys(QStringLiteral("NextWindow"),
               {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_F6)},
               &QMdiArea::activateNextSubWindow);
    windowKeys(QStringLiteral("PreviousWindow"),
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6)},
               &QMdiArea::activatePreviousSubWindow);
}

MdiFrame::~MdiFrame() { *alive_ = false; }

QAction* MdiFrame::CommandAction(res::Id id) {
    if (auto it = actions_.find(id); it != actions_.end()) return it->second;
    auto* action = new QAction(this);
    action->setData(static_cast<uint>(id));
    QString label = QString::fromStdString(res::CommandTooltip(id));
    if (label.isEmpty()) label = QStringLiteral("Command %1").arg(id);
    action->setText(label);
    action->setToolTip(label);
    action->setIcon(CommandIcon(id));
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    connect(action, &QAction::hovered, this, [this, id] { ShowCommandPrompt(id, nullptr); });
    addAction(action);   // shortcuts work without a visible menu or bar
    actions_[id] = action;
    return action;
}

void MdiFrame::AddMenuItems(QMenu* menu, std::span<const res::MenuItem> items) {
    for (const res::MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            QString label, shortcut;
            SplitMenuText(item.text, label, shortcut);
            QMenu* sub = menu->addMenu(label);
            AddMenuItems(sub, item.children);
        } else {
            QAction* action = CommandAction(item.id);
            QString label, shortcut;
            SplitMenuText(item.text, label, shortcut);
            action->setText(label);
            if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
            menu->addAction(action);
        }
    }
    connect(menu, &QMenu::aboutToShow, this, &MdiFrame::UpdateCommandUI);
}

void MdiFrame::BuildMenuBar(std::span<const res::MenuItem> menu) {
    menuBar()->clear();
    for (const res::MenuItem& top : menu) {
        QString label, shortcut;
        SplitMenuText(top.text, label, shortcut);
        QMenu* m = menuBar()->addMenu(label);
        AddMenuItems(m, top.children);
    }
}

QMenu* MdiFrame::CreatePopupMenu(std::span<const res::MenuItem> items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AddMenuItems(menu, items);
    return menu;
}

QMenu* MdiFrame::CreateContextMenu(std::span<const res::MenuItem> items, QWidget* parent, QPointer<QMenu>& current,
                                   const QString& objectName) {
    if (current)
        current->deleteLater();
    QMenu* menu = CreatePopupMenu(items, parent);
    if (!objectName.isEmpty())
        menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (DockPane* pane = DockPaneOf(parent))
        if (DockingMenuItems::Target target = DockingTarget(pane->Id()))
            new DockingMenuItems(menu, parent, std::move(target));
    current = menu;
    UpdateCommandUI();
    return menu;
}

ToolBar* MdiFrame::CreateToolBar(res::Id resourceId, res::Id barId, const QString& title) {
    auto* bar = new ToolBar(this, resourceId, barId, title);
    if (!bar->LoadToolBar()) {
        delete bar;
        return nullptr;
    }
    toolBars_.push_back(bar);
    return bar;
}

ToolBar* MdiFrame::FindToolBar(res::Id barId) const {
    for (ToolBar* b : toolBars_)
        if (b->BarId() == barId) return b;
    return nullptr;
}

DockPane* MdiFrame::CreateDockPane(res::Id id, const QString& title, Qt::DockWidgetArea area) {
    auto* pane = new DockPane(id, title, this);
    addDockWidget(area, pane);
    panes_.push_back(pane);
    return pane;
}

DockPane* MdiFrame::DockPaneOf(const QWidget* window) const {
    for (DockPane* p : panes_)
        if (window && (window == p || p->isAncestorOf(window))) return p;
    return nullptr;
}

DockingMenuItems::Target MdiFrame::DockingTarget(res::Id paneId) {
    return {paneId, {}, {}};
}

DockPane* MdiFrame::FindDockPane(res::Id id) const {
    for (DockPane* p : panes_)
        if (p->Id() == id) return p;
    return nullptr;
}

std::vector<CommandTarget*> MdiFrame::RouteTargets() const {
    std::vector<CommandTarget*> targets;
    if (View* view = ActiveView()) {
        targets.push_back(view);
        if (view->GetDocument()) targets.push_back(view->GetDocument());
    }
    if (MdiChildFrame* child = ActiveChildFrame()) targets.push_back(child);
    targets.push_back(const_cast<MdiFrame*>(this));
    if (WinApp* app = WinApp::Instance()) targets.push_back(app);
    return targets;
}

bool MdiFrame::ExecuteCommand(res::Id id) {
    CmdUI state = QueryCommand(id);
    if (!state.enabled) return false;
    for (CommandTarget* t : RouteTargets())
        if (t->OnCmdMsg(id)) return true;
    return false;
}

CmdUI MdiFrame::QueryCommand(res::Id id) {
    CmdUI ui(id);
    const auto targets = RouteTargets();
    for (CommandTarget* t : targets)
        if (t->OnUpdateCmdUI(ui)) return ui;
    // No update handler: enabled when some table handles the command.
    bool handled = false;
    for (CommandTarget* t : targets) handled |= t->HasCommandHandler(id);
    ui.Enable(handled);
    return ui;
}

void MdiFrame::UpdateCommandUI() {
    for (auto& [id, action] : actions_) {
        CmdUI ui = QueryCommand(id);
        action->setEnabled(ui.enabled);
        action->setCheckable(ui.checkable);
        if (ui.checkable) action->setChecked(ui.checked);
        if (ui.enabled) reasons_.erase(id);
        else reasons_[id] = ui.reason;
    }
}

std::string MdiFrame::DisabledReason(res::Id id) const {
    auto it = reasons_.find(id);
    return it == reasons_.end() ? std::string() : it->second;
}

void MdiFrame::SetMessageText(const std::string& text) { statusBar_->SetMessageText(QString::fromStdString(text)); }

void MdiFrame::ShowCommandPrompt(res::Id id, ToolBar* bar) {
    QAction* action = actions_.count(id) ? actions_[id] : nullptr;
    if (bar && action && !action->isEnabled()) {
        const std::string reason = DisabledReason(id);
        if (!reason.empty()) {
            SetMessageText("Disabled: " + reason);
            return;
        }
    }
    const std::string prompt = res::CommandPrompt(id);
    SetMessageText(prompt.empty() ? IdleMessage() : prompt);
}

void MdiFrame::RestoreIdleMessage() { SetMessageText(IdleMessage()); }

QRect MdiFrame::CascadeRect(const QSize& area, int spacing, int index) {
    spacing = std::max(spacing, 1);
    const int steps = std::max(area.height() / (3 * spacing), 0);
    const int offset = spacing * (std::max(index, 0) % (steps + 1));
    const QSize size(std::max(area.width() - steps * spacing, 1), std::max(area.height() - steps * spacing, 1));
    return QRect(QPoint(offset, offset), size);
}

int MdiFrame::CascadeSpacing() const {
    QStyleOptionTitleBar option;
    option.initFrom(mdiArea_);
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, &option) +
           style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr) - 1;
}

void MdiFrame::AddChildFrame(MdiChildFrame* frame) {
    const int index = static_cast<int>(mdiArea_->subWindowList().size());
    if (!isVisible() && layout()) layout()->activate();   // the area's size before the frame shows
    mdiArea_->addSubWindow(frame);
    // The view's own size hint would make a window of a few pixels.
    frame->setGeometry(CascadeRect(mdiArea_->viewport()->size(), CascadeSpacing(), index));
    if (!isVisible()) {
        // A document opened before the frame shows (from the command line)
        // gets its place once the area has its real size, unless it was
        // placed otherwise meanwhile.
        const QRect placed = frame->geometry();
        QTimer::singleShot(0, frame, [this, frame, placed, index] {
            if (frame->geometry() == placed && !frame->isMaximized() && !frame->isMinimized())
                frame->setGeometry(CascadeRect(mdiArea_->viewport()->size(), CascadeSpacing(), index));
        });
    }
    connect(frame, &QObject::destroyed, this, [this, frame, alive = alive_] {
        if (*alive) emit childFrameDestroyed(frame);
    });
    emit childFrameCreated(frame);
}

// The child window that was active last: it stays the frame's active child
// while another program (or a popup) has the focus.
MdiChildFrame* MdiFrame::ActiveChildFrame() const {
    return qobject_cast<MdiChildFrame*>(mdiArea_->currentSubWindow());
}

std::vector<MdiChildFrame*> MdiFrame::ChildFrames() const {
    std::vector<MdiChildFrame*> frames;
    for (QMdiSubWindow* w : mdiArea_->subWindowList())
        if (auto* f = qobject_cast<MdiChildFrame*>(w)) frames.push_back(f);
    return frames;
}

View* MdiFrame::ActiveView() const {
    MdiChildFrame* child = ActiveChildFrame();
    return child ? child->GetActiveView() : nullptr;
}

Document* MdiFrame::ActiveDocument() const {
    View* view = ActiveView();
    return view ? view->GetDocument() : nullptr;
}

bool MdiFrame::OnClose() {
    WinApp* app = WinApp::Instance();
    return !app || app->SaveAllModified();
}

void MdiFrame::closeEvent(QCloseEvent* event) {
    if (!OnClose()) {
        event->ignore();
        return;
    }
    if (WinApp* app = WinApp::Instance()) app->CloseAllDocuments();
    event->accept();
}

} // namespace uikit
