/*
 * Starts the whole program with different arguments and stored settings, then checks the frame,
 * the settings store and the way it ends. Start returns whether the program goes on to run:
 * registration and embedding starts return false and leave no frame, yet still take a Finish.
 * Message boxes are collected in boxes and get the reply held in answer, which a test sets before
 * the action that asks. Tests that start twice call Finish, reset app and then Start again, while
 * the settings in env live on between the two runs.
 */
#include "app/ui/AppFixture.h"
#include <QScreen>

#include "panes/workspace/ui/CWorkSpace.h"
#include "comm/QbWinDriver.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "uikit/DockPane.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <fstream>

namespace {

using qbtest::AppFixture;
// Root key of the program's settings. Sections are appended to it after a backslash.
constexpr const char* kRoot = "Software\\TRELAX\\Quorbit5";

// Has no SetUp that starts the program, so a test can fill the settings store or choose the
// arguments before it calls Start.
class StartUpTest : public AppFixture {};

TEST_F(StartUpTest, FreshStartBuildsTheFrame) {
    ASSERT_TRUE(Start({}));
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);

    // Matched by index with visible below, and the order is that of ToolBars(), so a new bar needs
    // an entry in both arrays at the same place.
    const char* titles[] = {"File/Edit", "Serial Trace", "Exercise", "Script", "Tools", "View", "Window",
                            "Run", "Halt", "Show", "Jump", "Search", "Bookmarks", "Zoom"};
    const bool visible[] = {1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0};
    ASSERT_EQ(frame->ToolBars().size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
        uikit::ToolBar* bar = frame->ToolBars()[i];
        EXPECT_EQ(bar->windowTitle().toStdString(), titles[i]);
        // Bar ids run on from 59424 in creation order: Halt, at index 8, has 59432.
        EXPECT_EQ(bar->BarId(), 59424 + i);
        EXPECT_EQ(bar->isVisible(), visible[i]) << titles[i];
    }
    EXPECT_EQ(frame->ToolBars()[8]->actions().size(), 5);   // Halt: five buttons

    uikit::StatusBar* bar = frame->GetStatusBar();
    // The index in this list is the pane number the status bar calls take: 34258 is pane 4 and
    // 34259 is pane 10.
    const res::Id panes[] = {0, 34255, 34256, 34257, 34258, 34260, 34261, 34262, 34263, 59140, 34259};
    ASSERT_EQ(bar->PaneCount(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(bar->PaneId(i), panes[i]);
    EXPECT_EQ(bar->PaneTooltip(8).toStdString(), "Protocol Checker Status");
    EXPECT_EQ(bar->PaneTooltip(10).toStdString(), "LED light green when connected, else dark green");
    EXPECT_TRUE(bar->HasPaneBitmap(10));
    // Panes 2 to 4 appear here because they carry the progress displays, which are hidden until
    // some progress is shown.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(bar->IsPaneVisible(i)) << i;

    const std::pair<res::Id, const char*> docks[] = {
        {34016, "Bus Utilization"}, {34161, "Temp and Volt"},  {34017, "Bus Devices"}, {34018, "Packet Details"},
        {411, "Packet Distribution"}, {34330, "IPMI Log"},     {34015, "Status"},      {34014, "Workspace"}};
    ASSERT_EQ(frame->DockPanes().size(), 8u);
    for (auto [id, title] : docks) {
        // Looked up by id, so the order of the table does not matter. The size check before the
        // loop is what catches an extra pane.
        uikit::DockPane* pane = frame->FindDockPane(id);
        ASSERT_NE(pane, nullptr) << title;
        EXPECT_EQ(pane->windowTitle().toStdString(), title);
    }
    EXPECT_EQ(frame->dockWidgetArea(frame->FindDockPane(34014)), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->FindDockPane(34015)), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(frame->isVisible());
    // A nonzero id means the workspace timer is still pending. It is the id that OnTimer is given
    // when it fires.
    EXPECT_EQ(frame->WorkspaceTimerId(), 472u);
    EXPECT_EQ(frame->GetAnalyzerState(), 0);
    EXPECT_EQ(frame->GetStatisticsState(), 2);
    EXPECT_EQ(frame->GetProtocolCheckerState(), 2);
    EXPECT_TRUE(boxes.empty());
    // A picture of the window for a look at it by eye.
    if (const char* picture = std::getenv("QB_SCREENSHOT")) {
        // Runs only when QB_SCREENSHOT names a file. Pending events are handled first so that the
        // picture shows the finished layout.
        QApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(QString::fromUtf8(picture)));
    }
}

TEST_F(StartUpTest, FreshStartWritesTheSettingsDefaults) {
    ASSERT_TRUE(Start({}));
    // One expected setting. A text that is not null is compared as a string, otherwise number is
    // compared as a DWORD.
    struct Default {
        const char* section;
        const char* value;
        std::uint32_t number;
        const char* text;
    };
    // Eighteen of these rows belong to CustomizeTracePage, the very count checked after the loop,
    // so a default added to that page changes both places.
    const Default defaults[] = {
        {"CustomizeMiscellaneous", "MenuTakeEntireRow", 1, nullptr}, {"CustomizeMiscellaneous", "RecentWindows", 10, nullptr},
        {"CustomizeMiscellaneous", "RecentFiles", 6, nullptr},       {"CustomizeMiscellaneous", "HideMenu", 0, nullptr},
        {"CustomizeMiscellaneous", "HideWindowsTaskbar", 0, nullptr}, {"CustomizeMiscellaneous", "HideMTI", 0, nullptr},
        {"CustomizeMiscellaneous", "EscKey", 1, nullptr},            {"CustomizeMiscellaneous", "DialogToolTips", 0, nullptr},
        {"CustomizeMiscellaneous", "BeepChar", 1, nullptr},          {"CustomizeMiscellaneous", "BeepSelection", 1, nullptr},
        {"CustomizeSetupPage", "EventGrid", 1, nullptr},             {"CustomizeSetupPage", "FieldSwapping", 1, nullptr},
        {"CustomizeSetupPage", "FieldTooltips", 1, nullptr},
        {"CustomizeTracePage", "FieldSwapping", 1, nullptr},         {"CustomizeTracePage", "BallisticMode", 3, nullptr},
        {"CustomizeTracePage", "ScrollTracking", 1, nullptr},        {"CustomizeTracePage", "TooltipTraceField", 1, nullptr},
        {"CustomizeTracePage", "TooltipData", 1, nullptr},           {"CustomizeTracePage", "TooltipBookMark", 1, nullptr},
        {"CustomizeTracePage", "ColorTransactionHeader", 0xA80000, nullptr},
        {"CustomizeTracePage", "ColorTransactionBody", 0, nullptr},  {"CustomizeTracePage", "ColorProtocolError", 0xC0, nullptr},
        {"CustomizeTracePage", "ColorClock", 0xA80000, nullptr},     {"CustomizeTracePage", "ColorLadder", 0, nullptr},
        {"CustomizeTracePage", "ColorWave", 0, nullptr},             {"CustomizeTracePage", "ColorWaveGrid", 0xFFF5F5, nullptr},
        {"CustomizeTracePage", "ColorSearchHighlight", 0xDCDCDC, nullptr},
        {"CustomizeTracePage", "ColorDiffLine", 0xE0FFFF, nullptr},  {"CustomizeTracePage", "ColorDiffField", 0x5BADFF, nullptr},
        {"CustomizeTracePage", "ColorSearchHighlightAndDiffLine", 0xB4FFFF, nullptr},
        {"CustomizeTracePage", "ColorSearchHighlightAndDiffField", 0x498BFF, nullptr},
        {"CustomizeStatisticsSetupPage", "Grid", 1, nullptr},        {"CustomizeStatisticsSetupPage", "FieldSwapping", 1, nullptr},
        {"CustomizeStatisticsSetupPage", "FieldTooltips", 1, nullptr},
        {"CustomizeBatPage", "ShowDetails", 1, nullptr},             {"CustomizeBatPage", "TooltipDetails", 0, nullptr},
    };
    plat::SettingsStore& store = env.Store();
    for (const Default& d : defaults) {
        const std::string key = std::string(kRoot) + "\\" + d.section;
        // Comparing with an optional tells a missing value from a stored zero: HideMenu must exist
        // and be 0, not merely be absent.
        if (d.text) EXPECT_EQ(store.GetString(key, d.value), std::optional<std::string>(d.text)) << d.section << " " << d.value;
        else EXPECT_EQ(store.GetDword(key, d.value), std::optional<std::uint32_t>(d.number)) << d.section << " " << d.value;
    }
    // Values of the pages that are not stored by the section read.
    EXPECT_EQ(store.EnumValues(std::string(kRoot) + "\\CustomizeTracePage").size(), 18u);
    // Fonts are font records, stored by the pages only: no face name strings.
    EXPECT_FALSE(store.ValueExists(std::string(kRoot) + "\\CustomizeSetupPage", "EventFont"));
    EXPECT_FALSE(store.ValueExists(std::string(kRoot) + "\\CustomizeNotepadPage", "Font"));
    // The miscellaneous page's values reach the application.
    int charBeep = 0, selectionBeep = 0;
    // Both variables start at 0, so reading 1 shows that the call filled them in.
    app->GetBeepSettings(charBeep, selectionBeep);
    EXPECT_EQ(charBeep, 1);
    EXPECT_EQ(selectionBeep, 1);
    EXPECT_EQ(app->GetDocumentsFolder(false), plat::DocumentsFolder() + "Quorbit/Documents");

    // A value the user changed is kept.
    app->Finish();
    // The first run is finished and destroyed before the value is changed, so nothing it writes on
    // exit can replace the 3.
    app.reset();
    store.SetDword(std::string(kRoot) + "\\CustomizeMiscellaneous", "RecentFiles", 3);
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(store.GetDword(std::string(kRoot) + "\\CustomizeMiscellaneous", "RecentFiles"), std::optional<std::uint32_t>(3));
    app->UpdateRecentFileMenu();
    // The list takes its size from the setting: 3 as changed by the user, not the default of 6.
    EXPECT_EQ(app->RecentFiles().Size(), 3);
}

TEST_F(StartUpTest, ExitWritesTheVersion) {
    // The library's state is shared by the whole process and may be left over from an earlier
    // test. Freeing it first makes the next check prove that Start loaded it.
    CQbWinDriver::FreeLibrary();
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(CQbWinDriver::IsLibraryInitialized());   // the driver library at the end of the start
    app->Finish();
    EXPECT_FALSE(CQbWinDriver::IsLibraryInitialized());  // and freed at exit
    app.reset();
    EXPECT_EQ(env.Store().GetString(kRoot, "Version"), std::optional<std::string>("5.40.000"));
}

// Registering the file types is all this start does: it writes the MIME package and the desktop
// entry, and Finish returns 0 although Start returned false.
TEST_F(StartUpTest, FileExtensionRegistrationStartCreatesNoWindow) {
    EXPECT_FALSE(Start({"-vistafileextreg"}));
    EXPECT_EQ(Frame(), nullptr);
    // Top-level widgets may exist, but none may be visible.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_TRUE(plat::FileExists(env.Path("data/mime/packages/quorbit5.xml")));
    EXPECT_TRUE(plat::FileExists(env.Path("data/applications/quorbit5.desktop")));
    EXPECT_EQ(app->Finish(), 0);
}

TEST_F(StartUpTest, DeviceListSwitchAndFileToOpen) {
    const std::string file = env.Path("a.stp");
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the program opens the file.
    std::ofstream(file) << "setup";
    // Not an analyzer setup: opening is refused with a message and the program starts without it.
    EXPECT_TRUE(Start({"-cdevlist.ini", file}));
    EXPECT_TRUE(Frame()->isVisible());
    // The path is whatever follows the letter c within the same argument, here devlist.ini. The
    // separate argument after it is the file to open.
    EXPECT_EQ(app->GetDeviceListPath(), "devlist.ini");
    ASSERT_NE(app->CommandLine(), nullptr);
    EXPECT_EQ(app->CommandLine()->m_nShellCommand, app::CCommandLineInfo::FileOpen);
    EXPECT_EQ(app->CommandLine()->m_strFileName, file);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(file), std::string::npos);
    std::string content;
    std::getline(std::ifstream(file), content);
    EXPECT_EQ(content, "setup");   // the file is untouched
}

// With nothing after the letter the path is empty, and the start still succeeds.
TEST_F(StartUpTest, DeviceListSwitchAloneGivesAnEmptyPath) {
    ASSERT_TRUE(Start({"-c"}));
    EXPECT_EQ(app->GetDeviceListPath(), "");
}

TEST_F(StartUpTest, EmbeddingEndsWithoutWindow) {
    EXPECT_FALSE(Start({"-Embedding"}));
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(app->Finish(), 0);
}

TEST_F(StartUpTest, ClosingWithModifiedWorkspaceAsksAndCancelKeepsRunning) {
    ASSERT_TRUE(Start({}));
    auto* ws = Frame()->GetWorkSpaceBar();
    ASSERT_NE(ws, nullptr);
    // Marks the workspace as changed, which is what makes closing ask.
    ws->SetModified(true);
    answer = uikit::IDCANCEL;
    // True means the menu item was found and run, not that the program ended: the question is
    // cancelled and the window stays.
    ASSERT_TRUE(ChooseMenu({"File", "Exit"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save changes to <Workspace>?");
    EXPECT_EQ(boxes[0].caption, "Quorbit5") << "the program's title";
    // The low four bits of a message box type hold its button set. The mask removes the icon and
    // other flags.
    EXPECT_EQ(boxes[0].type & 0xF, uikit::MB_YESNOCANCEL);
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_FALSE(Frame()->IsClosing());

    // No discards the changes and lets the close go through, so the same window that refused
    // before now closes.
    answer = uikit::IDNO;
    EXPECT_TRUE(Frame()->close());
    EXPECT_TRUE(Frame()->IsClosing());
}

// A main window left partly off the screen (or placed on a larger screen)
// comes back inside the screen at the next start.
TEST_F(StartUpTest, MainWindowComesBackOnTheScreen) {
    ASSERT_TRUE(Start({}));
    Frame()->showNormal();
    const QRect screen = Frame()->screen()->availableGeometry();
    // On an available area of 800 by 600 at the origin, right() is 799 and bottom() is 599. The
    // window then starts at 699, 519 with a size of 400 by 300, so most of it lies outside.
    Frame()->setGeometry(screen.right() - 100, screen.bottom() - 80, screen.width() / 2, screen.height() / 2);
    QApplication::processEvents();
    // Half the screen, or the window's smallest size where a small or
    // scaled screen has less room than that.
    const QSize size = Frame()->size();
    // Both preconditions are needed: the window must really stick out, and it must be small enough
    // to fit, or the last checks would prove nothing or could not be met.
    ASSERT_FALSE(screen.contains(Frame()->geometry()));
    ASSERT_TRUE(size.width() <= screen.width() && size.height() <= screen.height());
    answer = uikit::IDNO;
    ASSERT_TRUE(ChooseMenu({"File", "Exit"}));
    app->Finish();
    app.reset();
    ASSERT_TRUE(Start({}));
    QApplication::processEvents();
    const QRect r = Frame()->geometry();
    EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " on "
                                    << screen.width() << "x" << screen.height();
    // The window is moved back, not shrunk to fit.
    EXPECT_EQ(r.size(), size) << "its size stays";
}

TEST_F(StartUpTest, StatusBarServices) {
    ASSERT_TRUE(Start({}));
    CMainFrame* f = Frame();
    uikit::StatusBar* bar = f->GetStatusBar();
    // Widths at and just past the limits: 1 and 32 are shown as numbers, while 0, 33 and negative
    // values give x?.
    const std::pair<int, const char*> widths[] = {{0, "x?"}, {1, "x1"}, {32, "x32"}, {33, "x?"}, {-4, "x?"}};
    for (auto [w, text] : widths) {
        f->ShowLinkWidth(w);
        EXPECT_EQ(bar->PaneText(7).toStdString(), text) << w;
    }
    // A value above 100 is held at 100. The text goes to pane 3 and the bar to pane 4, which is
    // widened to 200.
    f->ShowStatusProgress(150, "Uploading");
    ASSERT_NE(bar->Progress(4), nullptr);
    EXPECT_EQ(bar->Progress(4)->value(), 100);
    EXPECT_EQ(bar->PaneText(3).toStdString(), "Uploading");
    EXPECT_EQ(bar->PaneWidth(4), 200);
    f->ShowStatusProgress(40, "Uploading");
    EXPECT_EQ(bar->Progress(4)->value(), 40);
    f->HideStatusProgress();
    // Hiding removes the progress bar from its pane, so a pointer obtained earlier must not be
    // used after this.
    EXPECT_EQ(bar->Progress(4), nullptr);
    EXPECT_FALSE(bar->IsPaneVisible(3));
    EXPECT_FALSE(f->IsStatusProgressShown());
    // The secondary progress has its own bar in pane 2, apart from the main one in pane 4.
    f->ShowSecondaryProgress(10, "Script");
    EXPECT_EQ(bar->Progress(2)->value(), 10);
    f->HideSecondaryProgress();
    EXPECT_EQ(bar->Progress(2), nullptr);
    f->SetStatusText("Hello");
    EXPECT_EQ(bar->MessageText().toStdString(), "Hello");
    f->SetStatusPaneColor(10, 0, 3);
    // Setting a colour takes the place of the bitmap that pane 10 has after the start.
    EXPECT_FALSE(bar->HasPaneBitmap(10));

    // Consumer slots end at 9: 10 and -1 throw, while 9 is accepted, even with a null consumer.
    EXPECT_THROW(f->GetDataConsumer(10), std::invalid_argument);
    EXPECT_THROW(f->SetDataConsumer(-1, nullptr), std::invalid_argument);
    EXPECT_EQ(f->SetDataConsumer(9, nullptr), 1);
}

TEST_F(StartUpTest, WorkspaceTimerRestoresTheNamedWorkspace) {
    // Settings are stored before Start because the workspace name is read while the program
    // starts.
    env.Store().SetString(kRoot, "Version", "5.40.000");
    env.Store().SetString(std::string(kRoot) + "\\WorkSpace", "FileName", "/w/last.wsp");
    ASSERT_TRUE(Start({}));
    auto* ws = Frame()->GetWorkSpaceBar();
    EXPECT_EQ(ws->GetFileName(), "/w/last.wsp");
    // The root shows the workspace file's base name.
    EXPECT_EQ(ws->RootItem()->text(0).toStdString(), "last");
    // Calls the handler directly instead of waiting for the timer. Afterwards the stored id is 0,
    // so the same id given again no longer matches a pending timer.
    Frame()->OnTimer(472);
    EXPECT_EQ(Frame()->WorkspaceTimerId(), 0u);
    Frame()->OnTimer(472);   // a stale firing does nothing
}

} // namespace

namespace {

// A document named on the command line opens before the main window shows;
// once it shows, the document's window has the cascade size of the area, not
// the few pixels the area had before.
class StartUpWindowTest : public AppFixture {};

TEST_F(StartUpWindowTest, ADocumentOnTheCommandLineOpensAtTheCascadeSize) {
    const std::string path = env.Path("notes.txt");
    {
        // The inner block closes the stream, and so flushes the note, before the program is
        // started with its path.
        std::ofstream out(path);
        out << "a note\n";
    }
    ASSERT_TRUE(Start({path}));
    ASSERT_NE(Frame(), nullptr);
    QApplication::processEvents();
    QApplication::processEvents();
    QMdiArea* area = Frame()->MdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    const QSize viewport = area->viewport()->size();
    // Guards the two shares below: in an area only a few pixels high, a tiny window would pass
    // them as well.
    ASSERT_GT(viewport.height(), 200);
    // At least two thirds of the width and half of the height, in whole pixels: a viewport of 900
    // by 600 asks for 600 by 300.
    EXPECT_GE(windows[0]->width(), viewport.width() * 2 / 3) << windows[0]->width() << " of " << viewport.width();
    EXPECT_GE(windows[0]->height(), viewport.height() / 2) << windows[0]->height() << " of " << viewport.height();
}

} // namespace
