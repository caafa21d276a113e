// What the user made in a parallel-bus trace window survives File > Save As
// and File > Open: a named bookmark comes back with the file; a whole live
// capture saved goes on in the file with its windows, layout, markers, zoom
// and bookmarks; a range saved is a copy, the window stays on the capture,
// and the file's cut groups show no false size. The files are read back by
// a reader written here from the file layout.

#include "app/ui/TraceWindowFixture.h"

#include "panes/dialogs/ui/CBookmarkDlg.h"
#include "platform/Files.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiChildFrame.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return at + 4 <= b.size() ? std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                                    std::uint32_t(b[at + 3]) << 24
                              : 0xDEADBEEFu;
}

// The header data list of a ".trc" file: 242-byte header, first and last
// saved line at 50 and 54, the count at 62, W at 110, then the records of
// W + 8 bytes and the 12-byte entries (first, count, value).
struct SavedFile {
    std::uint32_t first = 0, last = 0;
    std::vector<std::array<std::uint32_t, 3>> groups;
};

SavedFile ReadSavedFile(const std::string& path)
{
    const Bytes b = ReadFile(path);
    SavedFile f;
    f.first = U32(b, 50);
    f.last = U32(b, 54);
    const std::uint32_t width = U32(b, 110);
    const std::size_t table = 242 + std::size_t(f.last - f.first + 1) * (width + 8);
    for (std::uint32_t i = 0; i < U32(b, 62) && i < 1000; ++i)
        f.groups.push_back({U32(b, table + 12 * i), U32(b, table + 12 * i + 4), U32(b, table + 12 * i + 8)});
    return f;
}

// A bookmark text of the file's tail: the u32 sample before the counted
// text (length byte, characters); -1 when the text is not there.
std::int64_t SampleOfBookmarkText(const std::string& path, const std::string& text)
{
    const Bytes b = ReadFile(path);
    Bytes needle{static_cast<std::uint8_t>(text.size())};
    needle.insert(needle.end(), text.begin(), text.end());
    const auto at = std::search(b.begin(), b.end(), needle.begin(), needle.end());
    if (at == b.end() || at - b.begin() < 4)
        return -1;
    return U32(b, std::size_t(at - b.begin()) - 4);
}

bool Press(QWidget* view, QKeySequence key)
{
    for (QShortcut* s : view->findChildren<QShortcut*>())
        if (s->key() == key && s->isEnabled())
            return QMetaObject::invokeMethod(s, "activated");
    return false;
}

class TraceSaveRoundTrip : public qbtest::TraceWindowFixture {
protected:
    // File > Save As answered with a trace file name; the range dialog by answer.
    bool SaveAsByMenu(const std::string& path, std::function<void(CSaveTraceLinesDlg&)> answer)
    {
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{true, path, CTraceDoc::kTraceFileFilter};
        });
        modalAnswer = [answer](QDialog& d) -> std::optional<int> {
            auto* range = dynamic_cast<CSaveTraceLinesDlg*>(&d);
            if (!range)
                return QDialog::Rejected;
            answer(*range);
            range->accept();
            return range->result();
        };
        const bool chosen = ChooseMenu({"File", "Save As..."});
        modalAnswer = {};
        return chosen;
    }
    // The analyzer setup a PCI run hands its trace (a new one of the bus).
    const CSetup& PciRunSetup()
    {
        if (!runSetup_) {
            runSetup_ = std::make_unique<CSetup>();
            runSetup_->InitForBus(0, 0);
        }
        return *runSetup_;
    }
    std::unique_ptr<CSetup> runSetup_;
    static void All(CSaveTraceLinesDlg& d) { d.AllButton()->setChecked(true); }
    // The save has ended and the main window has handled its end.
    bool WaitForSaved(CTraceDoc* doc, const std::string& path)
    {
        const uikit::DocumentGuard guard(doc);
        return WaitFor([&] {
            const auto& recent = app->RecentFiles().Files();
            return (!guard || !doc->GetTrace().IsSaving()) &&
                   std::find(recent.begin(), recent.end(), path) != recent.end();
        });
    }
    CTraceView* OpenFileByMenu(const std::string& path)
    {
        if (!OpenByFileMenu(path))
            return nullptr;
        for (CTraceDoc* d : TraceDocs())
            if (d->GetPathName() == path && !d->Views().empty()) {
                auto* view = dynamic_cast<CTraceView*>(d->Views()[0]);
                return view && WaitFor([view] { return view->IsInitialised(); }) ? view : nullptr;
            }
        return nullptr;
    }
    // The names the bookmark dialog (Alt+F2) lists.
    std::vector<std::string> BookmarkNames(CTraceView* view)
    {
        std::vector<std::string> names;
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            auto* d = dynamic_cast<CBookmarkDlg*>(&dialog);
            if (!d)
                return QDialog::Rejected;
            for (int i = 0; i < d->List()->count(); ++i)
                names.push_back(d->List()->item(i)->text().toStdString());
            d->CloseButton()->click();
            return QDialog::Rejected;
        };
        EXPECT_TRUE(Press(view, QKeySequence(Qt::ALT | Qt::Key_F2)));
        modalAnswer = {};
        return names;
    }
    static QPoint CellPoint(CTraceGrid* g, int col, std::int32_t row)
    {
        QRect rect;
        EXPECT_EQ(g->GetCellRect(col, row, &rect), 0) << col << "," << row;
        return rect.center();
    }
};

TEST_F(TraceSaveRoundTrip, ANamedBookmarkComesBackWithTheFile)
{
    // The file's samples start at 100: the file holds bookmarks by absolute sample.
    qbtest::RegisterBusModels();
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 40, 100);
    t.samplingMode = 1;
    t.viewType = 0;
    t.primary = qbtest::GoldenDefaultColumns(0, 1, 1);
    t.secondary = qbtest::GoldenDefaultColumns(0, 2, 1);
    CTraceView* view = OpenTrace(t, "burst.trc");
    ASSERT_NE(view, nullptr);
    const std::int64_t trigger = view->GetDataSource().TriggerLine();
    ASSERT_EQ(trigger, 20);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_EXPAND_ALL));
    g->GotoRow(static_cast<std::int32_t>(trigger + 16));
    bool named = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* d = dynamic_cast<CBookmarkDlg*>(&dialog);
        if (!d)
            return QDialog::Rejected;
        d->NameEdit()->setText("my burst");
        d->AddButton()->click();
        d->CloseButton()->click();
        named = true;
        return QDialog::Rejected;
    };
    ASSERT_TRUE(Press(view, QKeySequence(Qt::ALT | Qt::Key_F2)));
    modalAnswer = {};
    ASSERT_TRUE(named);

    const std::string copy = env.Path("burst-copy.trc");
    CTraceDoc* doc = TraceDocs().front();
    ASSERT_TRUE(SaveAsByMenu(copy, All));
    ASSERT_TRUE(WaitForSaved(doc, copy));
    // The file holds the name at sample 100 + 36.
    EXPECT_EQ(SampleOfBookmarkText(copy, "my burst"), 136);

    for (CTraceDoc* d : TraceDocs())
        d->OnCloseDocument();
    QApplication::processEvents();
    ASSERT_TRUE(TraceDocs().empty());
    CTraceView* reopened = OpenFileByMenu(copy);
    ASSERT_NE(reopened, nullptr);
    const std::vector<std::string> names = BookmarkNames(reopened);
    EXPECT_NE(std::find(names.begin(), names.end(), "my burst"), names.end());
    const auto marks = reopened->GetGrid()->Bookmarks().All();
    ASSERT_EQ(marks.count(36), 1u);
    EXPECT_EQ(marks.at(36), std::optional<std::string>("my burst"));
}

TEST_F(TraceSaveRoundTrip, SaveAsOfALiveCaptureKeepsItsWindowsOnTheFile)
{
    ASSERT_TRUE(Start({}));
    tracetest::RecordingSender sender;
    tracetest::ScriptedTrace script;
    script.length = 40;
    script.trigger = 20;
    script.samplingMode = 1;
    CTraceView* list = UploadScripted(sender, script, {{0, 1}, {10, 2}}, &PciRunSetup());
    ASSERT_NE(list, nullptr);
    CTraceDoc* doc = dynamic_cast<CTraceDoc*>(list->GetDocument());
    ASSERT_NE(doc->GetTrace().GetCacheState(), 0);
    const std::string cacheFile = doc->GetTrace().GetPath();
    ASSERT_TRUE(plat::FileExists(cacheFile));

    // A second window (Window > New Window) switched to the waveform, zoomed.
    Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(list));
    ASSERT_TRUE(ChooseMenu({"Window", "New Window"}));
    ASSERT_TRUE(WaitFor([&] { return doc->Views().size() == 2; }));
    auto* wave = dynamic_cast<CTraceView*>(doc->Views()[1]);
    ASSERT_TRUE(WaitFor([&] { return wave->IsInitialised(); }));
    wave->ViewTypeButton()->click();
    ASSERT_TRUE(wave->GetGrid()->IsWaveformView());
    wave->ZoomBar()->setValue(40);
    ASSERT_EQ(wave->GetGrid()->GetZoomFactor(), 40);

    // The list maximised, marker X clicked onto line 25, a bookmark there (Ctrl+F2).
    uikit::MdiChildFrame* listFrame = uikit::MdiChildFrame::FrameOf(list);
    Frame()->MdiArea()->setActiveSubWindow(listFrame);
    listFrame->showMaximized();
    QApplication::processEvents();
    CTraceGrid* g = list->GetGrid();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_EXPAND_ALL));
    g->GotoRow(25);
    QApplication::processEvents();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellPoint(g, 1, 25));
    ASSERT_EQ(g->Markers().Get(4).line, 25);
    ASSERT_TRUE(Press(list, QKeySequence(Qt::CTRL | Qt::Key_F2)));
    ASSERT_EQ(g->Bookmarks().All().count(25), 1u);

    const std::string file = env.Path("capture.trc");
    ASSERT_TRUE(SaveAsByMenu(file, All));
    ASSERT_TRUE(WaitForSaved(doc, file));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    QApplication::processEvents();

    // The same document and both windows, now on the file.
    const std::vector<CTraceDoc*> docs = TraceDocs();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0], doc);
    ASSERT_EQ(doc->Views().size(), 2u);
    EXPECT_EQ(doc->Views()[0], list);
    EXPECT_EQ(doc->Views()[1], wave);
    EXPECT_EQ(doc->GetPathName(), file);
    EXPECT_EQ(doc->GetTrace().GetCacheState(), 0);
    EXPECT_EQ(doc->GetTrace().GetPath(), file);
    EXPECT_FALSE(plat::FileExists(cacheFile)) << "the capture's cache file goes";
    EXPECT_EQ(doc->GetTitle().find("Current Trace"), std::string::npos) << doc->GetTitle();
    EXPECT_TRUE(uikit::MdiChildFrame::FrameOf(list)->isMaximized());
    EXPECT_FALSE(g->IsWaveformView());
    EXPECT_TRUE(wave->GetGrid()->IsWaveformView());
    EXPECT_EQ(wave->GetGrid()->GetZoomFactor(), 40);
    EXPECT_EQ(g->Markers().Get(4).line, 25);
    EXPECT_EQ(g->Bookmarks().All().count(25), 1u);
    // The window reads the file: every line still shows.
    EXPECT_FALSE(Text(g, 1, 39).isEmpty());
    // Its groups too: closed, each shows its size; both windows repaint.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_COLLAPSE_ALL));
    QApplication::processEvents();
    bool groupShown = false;
    for (int col = 1; col < g->GetNumberCols(); ++col)
        for (std::int32_t row = 0; row < 40; ++row)
            groupShown |= Text(g, col, row) == QStringLiteral("Size = 2");
    EXPECT_TRUE(groupShown) << "the group at line 10 after the save";
    EXPECT_FALSE(list->grab().isNull());
    EXPECT_FALSE(wave->grab().isNull());

    // Closed and opened again, the bookmark comes with the file.
    doc->OnCloseDocument();
    QApplication::processEvents();
    CTraceView* reopened = OpenFileByMenu(file);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetGrid()->Bookmarks().All().count(25), 1u);
}

TEST_F(TraceSaveRoundTrip, ARangeSavedIsACopyAndItsCutGroupsShowNoFalseSize)
{
    ASSERT_TRUE(Start({}));
    tracetest::RecordingSender sender;
    tracetest::ScriptedTrace script;
    script.length = 40;
    script.trigger = 20;
    script.samplingMode = 1;
    // Groups 0-7, 8-14, 15-24 and 25-39 with the values 1 to 4.
    CTraceView* view = UploadScripted(sender, script, {{0, 1}, {8, 2}, {15, 3}, {25, 4}}, &PciRunSetup());
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = dynamic_cast<CTraceDoc*>(view->GetDocument());
    const std::string title = doc->GetTitle();

    // "From line" -10 "To line" 10: samples 10 to 30.
    const std::string file = env.Path("range.trc");
    ASSERT_TRUE(SaveAsByMenu(file, [](CSaveTraceLinesDlg& d) {
        d.FromButton()->setChecked(true);
        d.FromEdit()->setText("-10");
        d.ToEdit()->setText("10");
    }));
    ASSERT_TRUE(WaitForSaved(doc, file));
    QApplication::processEvents();

    // The window stays on the capture.
    ASSERT_EQ(TraceDocs().size(), 1u);
    ASSERT_EQ(TraceDocs()[0], doc);
    EXPECT_TRUE(doc->GetPathName().empty());
    EXPECT_NE(doc->GetTrace().GetCacheState(), 0);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(view->GetDataSource().LineCount(), 40);

    // The file: samples 10 to 30; the cut groups keep the value 0xFFFFFFFF.
    const SavedFile saved = ReadSavedFile(file);
    EXPECT_EQ(saved.first, 10u);
    EXPECT_EQ(saved.last, 30u);
    const std::vector<std::array<std::uint32_t, 3>> groups{{10, 5, 0xFFFFFFFFu}, {15, 10, 3}, {25, 6, 0xFFFFFFFFu}};
    EXPECT_EQ(saved.groups, groups);

    // Opened, every group closed: the whole group shows its size, the cut ones none.
    CTraceView* opened = OpenFileByMenu(file);
    ASSERT_NE(opened, nullptr);
    CTraceGrid* g = opened->GetGrid();
    ASSERT_TRUE(g->Filters().collapse);
    ASSERT_FALSE(g->IsLineShown(6));
    ASSERT_EQ(opened->GetDataSource().LineCount(), 21);
    bool wholeShown = false;
    for (int col = 1; col < g->GetNumberCols(); ++col)
        for (std::int32_t row = 0; row < 21; ++row) {
            const QString text = Text(g, col, row);
            EXPECT_FALSE(text.contains(QStringLiteral("Size = -1"))) << col << "," << row;
            if (row == 5 && text == QStringLiteral("Size = 3"))
                wholeShown = true;
        }
    EXPECT_TRUE(wholeShown) << "the closed whole group shows its size";
}

TEST_F(TraceSaveRoundTrip, ATextExportOfTheWaveformHasEveryLine)
{
    // 40 samples in groups of four; the list would show ten lines collapsed.
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 1), "wave.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetGrid()->IsWaveformView());
    ASSERT_TRUE(view->GetGrid()->Filters().collapse);
    CTraceDoc* doc = TraceDocs().front();
    const std::string text = env.Path("wave.tra");
    uikit::SetFileDialogResponder([text](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, text, CTraceDoc::kTextFileFilter};
    });
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* range = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (!range)
            return QDialog::Rejected;
        range->AllButton()->setChecked(true);
        range->accept();
        return range->result();
    };
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    modalAnswer = {};
    ASSERT_TRUE(WaitFor([&] { return !doc->GetTrace().IsSaving() && plat::FileExists(text); }));
    std::ifstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 41u) << "the heading and every sample";
    // Numbered from the trigger (sample 20): -20 first, "TRIG:" at 20, 19 last.
    EXPECT_EQ(lines[1].substr(0, 8), "     -20");
    EXPECT_EQ(lines[21].substr(0, 8), "   TRIG:");
    EXPECT_EQ(lines[40].substr(0, 8), "      19");
}

} // namespace
