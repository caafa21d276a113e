// The View menu of the frame: the pane toggles, the Toolbars toggle, full
// screen, and the docking commands of the panes' context menus.
#include "app/ui/MainFrame.h"

#include "uikit/DockPane.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Each pane toggle and the pane it shows, in the order full screen hides them.
constexpr std::pair<res::Id, res::Id> kPaneToggles[] = {
    {res::ID_VIEW_WORKSPACE, res::ID_VIEW_WORKSPACE},
    {res::ID_VIEW_STATUS_LOG, res::ID_VIEW_STATUS_LOG},
    {res::ID_VIEW_IPMI_LOG, res::ID_VIEW_IPMI_LOG},
    {res::ID_VIEW_PACKET_DETAILS, res::ID_VIEW_PACKET_DETAILS},
    {res::ID_VIEW_PACKET_DISTRIBUTION, res::IDC_PACKET_DISTRIBUTION_PANE},
    {res::ID_VIEW_BUS_UTILIZATION, res::ID_VIEW_BUS_UTILIZATION},
    {res::ID_VIEW_BUS_DEVICES, res::ID_VIEW_BUS_DEVICES},
    {res::ID_VIEW_TEMP_VOLT, res::ID_VIEW_TEMP_VOLT},
};


} // namespace

struct CMainFrame::ViewState {
    std::vector<QPointer<uikit::ToolBar>> toolbarsHidden;    // by the Toolbars toggle
    std::vector<QPointer<uikit::ToolBar>> fullScreenHidden;  // by full screen
    bool fullScreen = false;
    bool menuVisible = true, statusBarVisible = true, childMaximized = false, tabsSwitchedOff = false;
    std::vector<std::pair<QPointer<uikit::DockPane>, bool>> panes;
    QRect geometry;
    Qt::WindowFlags flags;
    QPointer<QToolBar> fullScreenBar;
    QPointer<QShortcut> escape;
};

CMainFrame::ViewState& CMainFrame::Views() {
    if (!viewState_) viewState_ = std::make_shared<ViewState>();
    return *viewState_;
}

bool CMainFrame::IsFullScreen() const { return viewState_ && viewState_->fullScreen; }

QRect CMainFrame::FullScreenRect(const QRect& screen, const QRect& available, bool hideTaskbar) {
    return (hideTaskbar ? screen : available).adjusted(-4, -4, 4, 4);
}


void CMainFrame::ShowTempVoltBar() {
    if (uikit::DockPane* pane = FindDockPane(res::ID_VIEW_TEMP_VOLT); pane && !pane->isVisible()) {
        pane->show();
        pane->raise();
    }
}

void CMainFrame::RegisterViewCommands() {
    // Toggles not wired by their panes' own code.
    for (const auto& [toggle, paneId] : kPaneToggles) {
        const res::Id id = paneId;
        if (!HasCommandHandler(toggle))
            OnCommand(toggle, [this, id] {
                if (uikit::DockPane* pane = FindDockPane(id)) {
                    pane->setVisible(!pane->isVisible());
                    if (pane->isVisible()) pane->raise();
                }
            });
        if (toggle != res::ID_VIEW_BUS_DEVICES)
            OnUpdate(toggle, [this, id](uikit::CmdUI& ui) {
                uikit::DockPane* pane = FindDockPane(id);
                ui.Enable(true);
                ui.SetCheck(pane && pane->isVisible());
            });
    }
    OnCommand(res::ID_VIEW_TOOLBARS, [this] { OnToolbarsToggle(); });
    OnUpdate(res::ID_VIEW_TOOLBARS, [this](uikit::CmdUI& ui) {
        bool any = false;
        for (uikit::ToolBar* bar : ToolBars()) any = any || bar->isVisible();
        ui.SetCheck(any);
    });
    OnCommand(res::ID_VIEW_STATUS_BAR, [this] {
        uikit::StatusBar* bar = GetStatusBar();
        bar->setVisible(!bar->isVisible());
    });
    OnUpdate(res::ID_VIEW_STATUS_BAR, [this](uikit::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(GetStatusBar()->isVisible());
    });
    OnCommand(res::ID_VIEW_FULL_SCREEN, [this] {
        if (IsFullScreen()) LeaveFullScreen();
        else EnterFullScreen();
    });
    OnUpdate(res::ID_VIEW_FULL_SCREEN, [this](uikit::CmdUI& ui) {
        ui.Enable(IsFullScreen() || ActiveChildFrame() != nullptr, "no document window is active");
        ui.SetCheck(IsFullScreen());
    });
    RegisterWindowCommands();
    RegisterTipCommands();
    RegisterBookmarkCommands();
}

void CMainFrame::OnToolbarsToggle() {
    ViewState& v = Views();
    setUpdatesEnabled(false);
    bool any = false;
    for (uikit::ToolBar* bar : ToolBars()) any = any || bar->isVisible();
    if (any) {
        v.toolbarsHidden.clear();
        for (uikit::ToolBar* bar : ToolBars())
            if (bar->isVisible()) {
                bar->hide();
                v.toolbarsHidden.emplace_back(bar);
            }
    } else {
        for (const QPointer<uikit::ToolBar>& bar : v.toolbarsHidden)
            if (bar) bar->show();
    }
    setUpdatesEnabled(true);
}

void CMainFrame::EnterFullScreen() {
    uikit::MdiChildFrame* active = ActiveChildFrame();
    if (!active) {
        uikit::MessageBox("At least one document must exist to enter full screen mode!", "Stop", uikit::MB_ICONERROR, this);
        return;
    }
    if (active->isWindow()) {   // a child window floating on its own
        uikit::MessageBox("The active documet cannot be a docable window when entring full screen mode!", "Stop",
                          uikit::MB_ICONERROR, this);
        return;
    }
    ViewState& v = Views();
    setUpdatesEnabled(false);
    v.menuVisible = menuBar()->isVisible();
    if (GetFullScreenOptions().hideMenu) menuBar()->hide();
    v.fullScreenHidden.clear();
    for (uikit::ToolBar* bar : ToolBars())
        if (bar->isVisible()) {
            bar->hide();
            v.fullScreenHidden.emplace_back(bar);
        }
    v.statusBarVisible = GetStatusBar()->isVisible();
    GetStatusBar()->hide();
    v.panes.clear();
    for (const auto& [toggle, paneId] : kPaneToggles) {
        uikit::DockPane* pane = FindDockPane(paneId);
        if (!pane) continue;
        v.panes.emplace_back(pane, pane->isVisible());
        pane->hide();
    }
    v.tabsSwitchedOff = false;
    if (GetFullScreenOptions().hideMTI && MdiArea()->viewMode() == QMdiArea::TabbedView) {
        MdiArea()->setViewMode(QMdiArea::SubWindowView);
        v.tabsSwitchedOff = true;
    }
    v.geometry = geometry();
    v.flags = windowFlags();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const bool hideTaskbar = GetFullScreenOptions().hideWindowsTaskbar != 0;
    const QRect r = FullScreenRect(screen->geometry(), screen->availableGeometry(), hideTaskbar);
    Qt::WindowFlags flags = v.flags | Qt::FramelessWindowHint;
    if (hideTaskbar) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setGeometry(r);
    show();
    v.childMaximized = active->isMaximized();
    active->showMaximized();
    if (GetFullScreenOptions().escKey) {
        v.escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] { LeaveFullScreen(); },
                                 Qt::ApplicationShortcut);
    }
    setUpdatesEnabled(true);
    // The button bar is a window of its own: made while the frame's updates
    // were off it would keep them off (a black box), so it comes after; at
    // its own size, inside the screen's right edge.
    auto* bar = new QToolBar(QStringLiteral("Full Screen"), this);
    bar->setObjectName(QStringLiteral("FullScreenBar"));
    bar->addAction(CommandAction(res::ID_VIEW_FULL_SCREEN));
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->adjustSize();
    bar->move(r.right() + 1 - std::max(100, bar->width()), r.top() + 50);
    bar->show();
    v.fullScreenBar = bar;
    v.fullScreen = true;
}

void CMainFrame::LeaveFullScreen() {
    if (!IsFullScreen()) return;
    ViewState& v = Views();
    setUpdatesEnabled(false);
    delete v.fullScreenBar.data();
    delete v.escape.data();
    menuBar()->setVisible(true);
    for (const QPointer<uikit::ToolBar>& bar : v.fullScreenHidden)
        if (bar) bar->show();
    v.fullScreenHidden.clear();
    GetStatusBar()->setVisible(v.statusBarVisible);
    for (const auto& [pane, visible] : v.panes)
        if (pane && visible) pane->show();
    v.panes.clear();
    if (v.tabsSwitchedOff) MdiArea()->setViewMode(QMdiArea::TabbedView);
    setWindowFlags(v.flags);
    setGeometry(v.geometry);
    show();
    if (uikit::MdiChildFrame* active = ActiveChildFrame()) {
        if (v.childMaximized) active->showMaximized();
        else active->showNormal();
    }
    setUpdatesEnabled(true);
    v.fullScreen = false;
}
