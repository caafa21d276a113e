// Files and windows as a user meets them: File New's location after a Save
// As, the Open dialog's first filter, trace windows that the device events
// close (never one opened from a file, a whole capture only after asking,
// once, also when further connection events come while it is asked), Save
// As of the current trace in its own window, and the child windows' size,
// icon and keys.

#include "app/ui/TraceWindowFixture.h"
#include "app/ui/QuestionAnswerer.h"

#include "app/ui/Bitmaps.h"
#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "comm/CommDispatcher.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "setup/analyzer/CSetup.h"
#include "setup/ui/CSetupDoc.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsSetup.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "support/BoardRecord.h"
#include "trace/TraceDownloadSupport.h"
#include "trace/TraceMessages.h"
#include "uikit/MdiChildFrame.h"
#include "support/WidgetImage.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace tracetest;

class FilesAndWindows : public qbtest::TraceWindowFixture {
protected:
    void SetUp() override
    {
        TraceWindowFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    void Connect() { Frame()->OnConnectionEvent(kMsgIdentityConfirmed, 0xFFFF); }
    bool Board() { return SendBoardRecord(qbtest::SimulatorBoardRecord(0, kProductPci)); }
    bool State(std::uint32_t state)
    {
        auto* m = new CMessage(HOST_CMD_ANALYZER_STATUS, 0, sizeof state, &state);
        const bool taken = Frame()->OnDeviceMessage(m);
        if (!taken)
            delete m;
        return taken;
    }
    // A run completes: Show Trace opens the current trace (its upload waits
    // for an instrument that is not there).
    void RunCompletes()
    {
        State(0);
        State(1);
        State(3);
    }
    std::vector<CTraceDoc*> CurrentTraces() const
    {
        std::vector<CTraceDoc*> docs;
        for (CTraceDoc* d : TraceDocs())
            if (d->GetPathName().empty())
                docs.push_back(d);
        return docs;
    }
    uikit::MdiChildFrame* FrameOf(uikit::Document* doc) const
    {
        for (uikit::MdiChildFrame* f : Frame()->ChildFrames())
            if (f->GetDocument() == doc)
                return f;
        return nullptr;
    }
    // A current trace uploaded whole from a scripted instrument.
    CTraceDoc* UploadWhole(RecordingSender& sender)
    {
        ScriptedTrace script;
        script.length = 40;
        script.trigger = 20;
        script.samplingMode = 1;
        CTraceDoc* doc = CTraceDoc::OpenForDownload(*app->GetDocTemplate(res::IDR_TRACE));
        if (!doc || doc->Views().empty())
            return nullptr;
        // The run's setup, as Show Trace gives it.
        runSetup_ = std::make_unique<CSetup>();
        runSetup_->InitForBus(CModelDefinition::kBusPci, 0);
        doc->AttachSetup(runSetup_.get(), 0, 0, 0);
        if (!doc->GetTrace().OpenCacheFile(&sender))
            return nullptr;
        const auto send = [&](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
            doc->GetTrace().OnDeviceMessage(Reply(command, payload));
        };
        send(HOST_CMD_TRACE_301, script.Header());
        send(HOST_CMD_TRACE_302, ScriptedTrace::Table({{0, 1}, {10, 2}}));
        send(HOST_CMD_TRACE_303, ScriptedTrace::Table({{5, 2}}));
        send(HOST_CMD_TRACE_304, ScriptedTrace::Table({{20, 1}}));
        std::set<std::uint32_t> answered;
        auto* view = dynamic_cast<CTraceView*>(doc->Views()[0]);
        const bool done = WaitFor([&] {
            for (const Request& r : sender.Requests())
                if (r.command == HOST_CMD_TRACE_305 && answered.insert(r.Word(0)).second)
                    send(HOST_CMD_TRACE_305, script.Block(r.Word(0), std::min(r.Word(1), script.length - 1)));
            return (view && view->IsInitialised() && doc->GetTrace().IsComplete()) || doc->GetTrace().IsFailed();
        });
        return done && doc->GetTrace().IsComplete() ? doc : nullptr;
    }
    // The File New sheet by its menu item: the locations it showed; the
    // first showing is answered OK with the name and location given
    // (location "-" keeps the one shown), a second one is cancelled.
    std::vector<std::string> shownLocations;
    void NewByMenu(const std::string& name, const std::string& location)
    {
        int shown = 0;
        modalAnswer = [&, name, location](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet)
                return QDialog::Rejected;
            shownLocations.push_back(sheet->FilesPage().LocationEdit()->text().toStdString());
            if (++shown > 1)
                return QDialog::Rejected;
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == QStringLiteral("Analyzer Setup"))
                    list->setCurrentRow(i);
            sheet->FilesPage().FileNameEdit()->setText(QString::fromStdString(name));
            if (location != "-")
                sheet->FilesPage().LocationEdit()->setText(QString::fromStdString(location));
            sheet->OkButton()->click();
            return dialog.result();
        };
        ASSERT_TRUE(ChooseMenu({"File", "New..."}));
        modalAnswer = {};
    }
    // A trace's save goes to path, with its whole range.
    void SaveTracesTo(const std::string& path)
    {
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
            uikit::FileDialogResult r;
            r.accepted = true;
            r.path = path;
            r.filterIndex = CTraceDoc::kTraceFileFilter;
            return r;
        });
        modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Accepted; };
    }
    std::unique_ptr<CSetup> runSetup_;
    std::vector<std::string> SetupPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& d : app->GetDocTemplate(res::IDR_SETUP)->Documents())
            paths.push_back(d->GetPathName());
        return paths;
    }
};

TEST_F(FilesAndWindows, FileNewStartsInTheFolderUsedLastAndRefusesAnUnusableLocation)
{
    const std::string documents = app->GetDocumentsFolder(false);
    ASSERT_FALSE(documents.empty());
    ASSERT_TRUE(Board());   // a PCI board: setups can be made
    NewByMenu("", "-");     // an untitled setup, written nowhere
    ASSERT_EQ(shownLocations.size(), 1u);
    EXPECT_EQ(shownLocations[0], documents);

    // Save As of the new setup in another folder: File New starts there.
    const std::string other = env.Path("elsewhere");
    ASSERT_TRUE(plat::MakeFolders(other));
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest&) {
        uikit::FileDialogResult r;
        r.accepted = true;
        r.path = other + "/first.stp";
        return r;
    });
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    ASSERT_TRUE(plat::FileExists(other + "/first.stp"));
    NewByMenu("second", "-");
    ASSERT_EQ(shownLocations.size(), 2u);
    EXPECT_EQ(shownLocations[1], other);
    EXPECT_TRUE(plat::FileExists(other + "/second.stp"));
    EXPECT_TRUE(boxes.empty());

    // An empty, a relative, a missing and an unwritable location: a message,
    // the sheet again, and nothing written.
    struct Case {
        std::string location;
        std::string text;
    };
    const std::string missing = env.Path("missing");
    const Case cases[] = {
        {"", "Please specify the location of the new file as a full folder path."},
        {"relative", "Please specify the location of the new file as a full folder path."},
        {missing, "The folder " + missing + " does not exist.\nPlease choose another location."},
        {"/proc", "The folder /proc cannot be written.\nPlease choose another location."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const std::size_t before = SetupPaths().size();
        shownLocations.clear();
        NewByMenu("third", c.location);
        ASSERT_EQ(boxes.size(), 1u) << c.location;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(shownLocations.size(), 2u) << "the sheet comes back";
        EXPECT_EQ(SetupPaths().size(), before) << c.location;
        EXPECT_FALSE(plat::FileExists("/third.stp"));
        EXPECT_FALSE(plat::FileExists(missing + "/third.stp"));
    }
}

TEST_F(FilesAndWindows, OpenDialogStartsOnAllProgramFiles)
{
    std::vector<uikit::FileDialogRequest> requests;
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        requests.push_back(r);
        uikit::FileDialogResult result;
        result.filterIndex = 3;   // ends on "Text Files"
        return result;
    });
    ASSERT_TRUE(ChooseMenu({"File", "Open..."}));
    ASSERT_TRUE(ChooseMenu({"File", "Open..."}));
    ASSERT_EQ(requests.size(), 2u);
    for (const uikit::FileDialogRequest& r : requests) {
        ASSERT_FALSE(r.filters.empty());
        EXPECT_EQ(r.filters[0].name, "All Quorbit5 files");
        EXPECT_EQ(r.filterIndex, 1);
        for (const char* pattern : {"*.trc", "*.str", "*.stp", "*.ssp", "*.sch", "*.bsd", "*.txt"})
            EXPECT_NE((";" + r.filters[0].pattern + ";").find(std::string(";") + pattern + ";"), std::string::npos)
                << pattern;
        EXPECT_EQ(r.filters[0].pattern.find("*.*"), std::string::npos);
    }
}

TEST_F(FilesAndWindows, DeviceEventsNeverCloseOrReuseAWindowOpenedFromAFile)
{
    CTraceView* opened = OpenTrace(Trace(0, 300, 1, 0), "bus.trc");
    ASSERT_NE(opened, nullptr);
    CTraceDoc* file = TraceDocs()[0];
    const QString title = FrameOf(file)->windowTitle();
    Connect();
    ASSERT_TRUE(Board());   // the board record of a (re)connection
    RunCompletes();         // Show Trace: a current trace beside the file's window
    ASSERT_EQ(TraceDocs().size(), 2u);
    ASSERT_EQ(CurrentTraces().size(), 1u);
    EXPECT_NE(CurrentTraces()[0], file);
    EXPECT_EQ(FrameOf(file)->windowTitle(), title);

    // Each event that closes the current trace leaves the file's window.
    for (const auto event : {kMsgDisconnected, kMsgLinkLost, kMsgIdentityConfirmed}) {
        if (event == kMsgIdentityConfirmed) {
            Connect();
            ASSERT_TRUE(Board());
        } else {
            Frame()->OnConnectionEvent(event, 0xFFFF);
        }
        EXPECT_TRUE(CurrentTraces().empty()) << event;
        ASSERT_EQ(TraceDocs().size(), 1u) << event;
        EXPECT_EQ(TraceDocs()[0], file);
        EXPECT_EQ(FrameOf(file)->windowTitle(), title);
        if (event != kMsgIdentityConfirmed) {
            Connect();
            ASSERT_TRUE(Board());
            RunCompletes();
            ASSERT_EQ(CurrentTraces().size(), 1u);
        }
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes[0].text);   // nothing captured: nothing to ask
}

TEST_F(FilesAndWindows, AWholeCaptureIsAskedAboutBeforeTheDeviceClosesIt)
{
    RecordingSender sender;
    struct Case {
        int answer;
        bool stays;
    };
    for (const auto event : {kMsgDisconnected, kMsgLinkLost, kMsgIdentityConfirmed}) {
        for (const Case c : {Case{uikit::IDCANCEL, true}, Case{uikit::IDNO, false}}) {
            CTraceDoc* doc = CurrentTraces().empty() ? UploadWhole(sender) : CurrentTraces()[0];
            ASSERT_NE(doc, nullptr);
            const std::string title = doc->GetTitle();
            boxes.clear();
            answer = c.answer;
            if (event == kMsgIdentityConfirmed) {
                Connect();
                Board();
            } else {
                Frame()->OnConnectionEvent(event, 0xFFFF);
            }
            ASSERT_EQ(boxes.size(), 1u) << event;
            EXPECT_EQ(boxes[0].text, "Save changes to " + title + "?");
            EXPECT_EQ(boxes[0].type & 0xF, unsigned(uikit::MB_YESNOCANCEL));
            ASSERT_EQ(CurrentTraces().size(), c.stays ? 1u : 0u) << event << " answer " << c.answer;
            if (c.stays) {
                EXPECT_FALSE(doc->IsModified());
            }
        }
    }
}

// A board that restarts (a self-test run, a firmware upload), or a link lost
// and found again, while a whole capture is open: the question whether to
// save it shows once, whatever connection events arrive while it is up, and
// its answer holds.
TEST_F(FilesAndWindows, ConnectionEventsWhileTheSaveQuestionIsUpAskOnceAndTheAnswerHolds)
{
    const HwInfo_T simulator = qbtest::SimulatorBoardRecord(0, kProductPci);
    HwInfo_T withExerciser = simulator;   // its exerciser function chosen
    withExerciser.carrierImageIdentity = 3;
    const HwInfo_T hostExerciser = qbtest::BoardRecord(
        {.kind = kHwInfoKind, .product = 0, .bus = 0, .capabilities = kHwCapHostExerciser, .fpgasLoaded = true});
    // The board record that a (re)connection asks for, as its reply arrives
    // among the connection events (kBoardReply in the lists below).
    constexpr std::uint32_t kBoardReply = qbtest::kMsgTestBoardRecord;
    const qbtest::BoardRecordReplies boardReplies([this](const HwInfo_T& r) { EXPECT_TRUE(SendBoardRecord(r)); });
    struct Sequence {
        const char* what;
        const HwInfo_T& board;               // connected before
        bool exerciserWindow;                // open before
        std::uint32_t first;
        std::vector<std::uint32_t> inside;   // posted while the question is up
        const HwInfo_T& reply;               // the record of a reconnection
        int state;                           // the connection state after them
        bool goesMeanwhile = false;          // the capture's window closes while asked
    };
    const Sequence sequences[] = {
        {"the board restarts", simulator, false, kMsgLinkLost, {kMsgIdentityRestored, kBoardReply}, simulator, 1},
        {"disconnected while the board restarts", simulator, false, kMsgLinkLost, {kMsgDisconnected}, simulator, 0},
        {"link lost, disconnected, connected again", simulator, false, kMsgLinkLost,
         {kMsgDisconnected, kMsgIdentityConfirmed, kBoardReply}, simulator, 1},
        {"from the simulator to the host exerciser", withExerciser, true, kMsgDisconnected,
         {kMsgIdentityConfirmed, kBoardReply}, hostExerciser, 1},
        // A trace upload's end that closes the trace windows.
        {"an upload ends empty", simulator, false, kMsgLinkLost, {WM_TRACE_EMPTY}, simulator, 2, true},
    };
    struct Answer {
        QMessageBox::StandardButton button;
        bool stays;   // the capture's window
        bool saved;   // written to the file chosen
    };
    const Answer answers[] = {
        {QMessageBox::No, false, false}, {QMessageBox::Yes, false, true}, {QMessageBox::Cancel, true, false}};
    std::vector<std::unique_ptr<RecordingSender>> senders;
    int n = 0;
    for (const Sequence& sequence : sequences) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(sequence.what) + ", answered " + std::to_string(a.button));
            // Connected, with a whole capture in the current trace window
            // (one kept by an earlier Cancel is let go without asking).
            answer = uikit::IDNO;
            Connect();
            ASSERT_TRUE(SendBoardRecord(sequence.board));
            ASSERT_TRUE(CurrentTraces().empty());
            if (sequence.exerciserWindow && !Frame()->GetExerciserFrame())
                ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
            senders.push_back(std::make_unique<RecordingSender>());
            CTraceDoc* doc = UploadWhole(*senders.back());
            ASSERT_NE(doc, nullptr);
            const uikit::DocumentGuard guard(doc);
            const std::string question = "Save changes to " + doc->GetTitle() + "?";
            const std::string path = env.Path("answered-" + std::to_string(++n) + ".trc");
            SaveTracesTo(path);

            uikit::SetMessageBoxResponder({});   // the real boxes from here
            std::vector<plat::BusMessage> inside;
            for (const std::uint32_t id : sequence.inside) {
                plat::BusMessage m = qbtest::BoardRecordMessage(sequence.reply);
                if (id != kBoardReply) {
                    m = plat::BusMessage{};
                    m.id = id;
                    m.wParam = 0xFFFF;
                }
                inside.push_back(std::move(m));
            }
            qbtest::QuestionAnswerer answerer("Save changes to ", std::move(inside), a.button);
            plat::MessageBus::Main().Post(sequence.first, 0xFFFF);
            ASSERT_TRUE(WaitFor([&] {
                return answerer.insideHandled() && plat::MessageBus::Main().QueuedCount() == 0 && answerer.answered() &&
                       (!a.saved || !guard);
            }));
            AnswerMessageBoxes();
            EXPECT_EQ(answerer.Questions(), std::vector<std::string>{question});
            EXPECT_EQ(answerer.mostAtOnce, 1u);
            EXPECT_EQ(Frame()->GetConnectionState(), sequence.state);
            const bool stays = a.stays && !sequence.goesMeanwhile;
            EXPECT_EQ(bool(guard), stays);
            ASSERT_EQ(CurrentTraces().size(), stays ? 1u : 0u);
            if (stays)
                EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(plat::FileExists(path), a.saved && !sequence.goesMeanwhile);
            // A saved capture opens again from its file: let it go.
            for (CTraceDoc* d : TraceDocs())
                if (!d->GetPathName().empty())
                    d->OnCloseDocument();
        }
    }
    modalAnswer = {};
}

TEST_F(FilesAndWindows, SaveAsOfTheCurrentTraceMakesItsWindowTheFilesWindow)
{
    RecordingSender sender;
    Connect();
    CTraceDoc* current = UploadWhole(sender);
    ASSERT_NE(current, nullptr);
    uikit::MdiChildFrame* window = FrameOf(current);
    ASSERT_NE(window, nullptr);
    window->setGeometry(QRect(17, 11, 430, 260));
    Frame()->MdiArea()->setActiveSubWindow(window);
    const std::string path = env.Path("saved.trc");
    SaveTracesTo(path);
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    // The save runs on the trace's worker; its result waits in the event
    // queue. The file it wrote is replaced by a trace file of the same bus
    // from an independent writer before the program reads it back.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (current->GetTrace().IsSaving() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(plat::FileExists(path));
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(Trace(0, 300, 1, 0))));
    ASSERT_TRUE(WaitFor([&] { return TraceDocs().size() == 1u && TraceDocs()[0]->GetPathName() == path; }));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    std::vector<uikit::MdiChildFrame*> traceWindows;
    for (uikit::MdiChildFrame* f : Frame()->ChildFrames())
        if (dynamic_cast<CTraceDoc*>(f->GetDocument()))
            traceWindows.push_back(f);
    ASSERT_EQ(traceWindows.size(), 1u);
    EXPECT_EQ(traceWindows[0]->geometry(), QRect(17, 11, 430, 260));
    EXPECT_FALSE(traceWindows[0]->windowTitle().startsWith(QStringLiteral("Current Trace")));
    EXPECT_TRUE(traceWindows[0]->windowTitle().contains(QStringLiteral("saved.trc")))
        << traceWindows[0]->windowTitle().toStdString();
}

// The place of the n-th new window in an area: as many title-bar steps as
// fit three times into the height; the window is the area less those steps.
QRect ExpectedCascade(QSize area, int step, int n)
{
    const int steps = area.height() / (3 * step);
    const int offset = step * (n % (steps + 1));
    return QRect(offset, offset, area.width() - steps * step, area.height() - steps * step);
}

TEST_F(FilesAndWindows, ChildWindowsOpenAtTheCascadeSizeWithTheProgramIcon)
{
    Frame()->resize(1180, 860);
    Frame()->show();
    QApplication::processEvents();
    QMdiArea* area = Frame()->MdiArea();
    ASSERT_TRUE(area->subWindowList().isEmpty());
    ASSERT_NE(OpenTrace(Trace(0, 300, 1, 0), "one.trc"), nullptr);
    ASSERT_NE(OpenTrace(Trace(0, 300, 1, 0), "two.trc"), nullptr);
    QApplication::processEvents();
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    ASSERT_EQ(windows.size(), 2);

    QStyleOptionTitleBar option;
    option.initFrom(area);
    const int step = area->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option) +
                     area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr) - 1;
    const QSize viewport = area->viewport()->size();
    ASSERT_GT(viewport.height(), 300);
    const QImage expectedIcon = bitmaps::Load(bitmaps::kProgramIcon).toImage();
    for (int n = 0; n < 2; ++n) {
        const QRect want = ExpectedCascade(viewport, step, n);
        EXPECT_EQ(windows[n]->geometry(), want) << n;
        EXPECT_GE(want.width(), viewport.width() * 2 / 3);
        EXPECT_EQ(windows[n]->windowIcon().pixmap(QSize(32, 32), 1.0).toImage(), expectedIcon) << n;   // at ratio 1, as loaded
        EXPECT_FALSE(windows[n]->windowTitle().isEmpty());
    }

    // The screenshot: the second window hides the first but its own cascade
    // offset; what is not the area's background is the two windows.
    windows[1]->lower();   // the first in front: its whole rectangle shows
    windows[0]->raise();
    QApplication::processEvents();
    const QImage shot = qbtest::WidgetImage(*area->viewport());
    const QRgb background = shot.pixel(shot.width() - 1, shot.height() - 1);
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    const QRect drawn(QPoint(left, top), QPoint(right, bottom));
    const QRect both = ExpectedCascade(viewport, step, 0).united(ExpectedCascade(viewport, step, 1));
    EXPECT_EQ(drawn, both) << "drawn " << drawn.width() << "x" << drawn.height() << " at " << left << "," << top;
    // The first window, in front, reaches its right and bottom edges (the
    // corners may be rounded).
    const QRect first = ExpectedCascade(viewport, step, 0);
    EXPECT_NE(shot.pixel(first.right(), first.center().y()), background);
    EXPECT_NE(shot.pixel(first.center().x(), first.bottom()), background);
    EXPECT_EQ(shot.pixel(first.right() + 1, first.top()), background);

    // Ctrl+Tab and Ctrl+F6 go to the other window, Ctrl+Shift+F6 back.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    area->setActiveSubWindow(windows[0]);
    QWidget* focus = windows[0]->widget();
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(area->activeSubWindow(), windows[1]);
    QTest::keyClick(windows[1]->widget(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(area->activeSubWindow(), windows[0]);
    QTest::keyClick(windows[0]->widget(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(area->activeSubWindow(), windows[1]);
}

// Whether a child window's title bar has room for its whole title: the
// title's width in the title bar's font (bold, the wider of the two a style
// may use) against the label part of the bar the style lays out.
bool TitleFits(QMdiSubWindow* window, int* need, int* room)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.text = window->windowTitle();
    option.icon = window->windowIcon();
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = static_cast<int>(window->windowState());
    option.subControls = QStyle::SC_All;
    option.rect = QRect(0, 0, window->width(), window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window));
    const QRect label = window->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, window);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    *need = QFontMetrics(font).horizontalAdvance(window->windowTitle());
    *room = label.width();
    return *need <= *room;
}

// File > New of every kind the sheet offers: the new window takes most of the MDI area (not the few pixels of its
// view's size hint) and shows its whole title.
TEST_F(FilesAndWindows, FileNewOfEachKindOpensAUsableWindowWithItsWholeTitle)
{
    ASSERT_TRUE(Board());
    Frame()->resize(1180, 860);
    Frame()->show();
    QApplication::processEvents();
    QMdiArea* area = Frame()->MdiArea();
    const QSize viewport = area->viewport()->size();
    ASSERT_GT(viewport.height(), 300);
    ASSERT_GT(viewport.width(), 600);

    // The kinds offered, as the sheet lists them.
    QStringList kinds;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        if (auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog))
            for (int i = 0; i < sheet->FilesPage().List()->count(); ++i)
                kinds << sheet->FilesPage().List()->item(i)->text();
        return QDialog::Rejected;
    };
    ASSERT_TRUE(ChooseMenu({"File", "New..."}));
    ASSERT_TRUE(kinds.contains(QStringLiteral("Analyzer Setup"))) << kinds.join(',').toStdString();
    ASSERT_TRUE(kinds.contains(QStringLiteral("Statistics Setup"))) << kinds.join(',').toStdString();

    for (const QString& kind : kinds) {
        const qsizetype before = area->subWindowList().size();
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet)
                return QDialog::Rejected;
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == kind)
                    list->setCurrentRow(i);
            sheet->FilesPage().FileNameEdit()->setText(QString());   // untitled, written nowhere
            sheet->OkButton()->click();
            return dialog.result();
        };
        ASSERT_TRUE(ChooseMenu({"File", "New..."})) << kind.toStdString();
        modalAnswer = {};
        QApplication::processEvents();
        const QList<QMdiSubWindow*> windows = area->subWindowList();
        ASSERT_GT(windows.size(), before) << kind.toStdString() << " opened no window";
        for (QMdiSubWindow* window : windows.mid(before)) {
            const std::string what = kind.toStdString() + " \"" + window->windowTitle().toStdString() + "\"";
            EXPECT_TRUE(area->viewport()->rect().contains(window->geometry())) << what;
            EXPECT_GE(window->width(), viewport.width() * 3 / 5) << what;
            EXPECT_GE(window->height(), viewport.height() / 2) << what;
            EXPECT_FALSE(window->windowTitle().isEmpty()) << what;
            int need = 0, room = 0;
            EXPECT_TRUE(TitleFits(window, &need, &room)) << what << ": " << need << " px of title in " << room;
        }
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

} // namespace

namespace {

TEST_F(FilesAndWindows, EachChartWindowIsTitledWithItsChartsName)
{
    qbtest::RegisterBusModels();
    CStatisticsSetup setup;
    setup.InitForBus(CModelDefinition::kBusPci, 0);
    CSubStatisticsSetup* sub = setup.GetSubSetup(0);
    ASSERT_NE(sub, nullptr);
    ASSERT_GE(sub->GetChartDefinitions().size(), 2u);
    const std::string names[] = {sub->GetChartDefinition(0)->GetName(), sub->GetChartDefinition(1)->GetName()};
    ASSERT_FALSE(names[0].empty());
    ASSERT_NE(names[0], names[1]);
    chartdoc::CStatisticsSamples samples;
    samples.SetStatisticsSetup(setup, 0, 1);
    samples.AddSample(chartdoc::Sample(samples.GetCounterCount(), 5));
    std::vector<chartdoc::ChartViewRecord> views(3);
    views[0].chartIndex = 1;
    views[1].chartIndex = 0;
    views[2].chartIndex = -1;   // no chart: the document's title and the window's number
    plat::MemoryStream out;
    {
        plat::Archive ar(out, plat::Archive::Mode::Store);
        chartdoc::StoreChartFile(ar, views, samples);
    }
    const std::string path = env.Path("named.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, out.Bytes().data(), out.Bytes().size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    const auto docs = DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART);
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0]->Views().size(), 3u);
    const std::string title = docs[0]->GetTitle();
    const std::string want[] = {title + ": " + names[1], title + ": " + names[0], title + ":3"};
    for (int k = 0; k < 3; ++k) {
        uikit::MdiChildFrame* window = uikit::MdiChildFrame::FrameOf(docs[0]->Views()[k]);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), want[k]) << k;
    }
}

} // namespace
