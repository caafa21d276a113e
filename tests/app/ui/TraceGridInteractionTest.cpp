// The trace grid under the mouse and beside other windows: double clicks on
// the headings and the bookmark line send the view's commands; a field row
// of the waveform side heading starts a drag of the field; the waveform side
// heading is sized within its bounds; value hints show only what the cell
// does not; two windows of one trace, and the windows of two compared
// traces, move in step; compared lines are coloured by field.

#include "app/ui/TraceWindowFixture.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceField.h"
#include "trace/parallel/TraceCellTexts.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/HintMarkup.h"
#include "uikit/MdiChildFrame.h"

#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <array>

namespace {

class TraceGridInteraction : public qbtest::TraceWindowFixture {
protected:
    // Room for the headings and many cells.
    void Enlarge(CTraceView* view)
    {
        Frame()->resize(1400, 1000);
        view->parentWidget()->resize(1200, 800);
        QApplication::processEvents();
    }
    static QPoint CellPoint(CTraceGrid* g, int col, std::int32_t row)
    {
        QRect rect;
        EXPECT_EQ(g->GetCellRect(col, row, &rect), 0) << col << "," << row;
        return rect.center();
    }
    // Every line shown, so that any row can be clicked.
    static void ShowAllLines(CTraceGrid* g)
    {
        g->Filters().collapse = false;
        g->RefreshRows();
    }
    // A further window on the document, as Window > New Window opens it.
    CTraceView* NewWindow(CTraceDoc* doc)
    {
        uikit::MdiChildFrame* frame = app->GetDocTemplate(res::IDR_TRACE)->CreateNewFrame(doc);
        if (!frame)
            return nullptr;
        frame->InitialUpdateFrame();
        auto* view = dynamic_cast<CTraceView*>(doc->Views().back());
        return view && WaitFor([&] { return view->IsInitialised(); }) ? view : nullptr;
    }
    static CTraceDoc* DocOf(CTraceView* v) { return dynamic_cast<CTraceDoc*>(v->GetDocument()); }
};

TEST_F(TraceGridInteraction, DoubleClicksOnHeadingsAndTheBookmarkLineSendTheViewsCommands)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 0), "dclick.trc");
    ASSERT_NE(view, nullptr);
    Enlarge(view);
    CTraceGrid* g = view->GetGrid();
    std::vector<res::Id> sent;
    for (res::Id id : {res::ID_TRACE_BOOKMARKS, res::ID_TRACE_INSERT_FIELDS, res::ID_TRACE_TOGGLE_BOOKMARK})
        view->OnCommand(id, [&sent, id] { sent.push_back(id); });
    struct Case {
        bool waveform;
        int col;          // -9: the first column in view
        std::int32_t row; // -9: the first row in view
        res::Id expected; // 0: none
    };
    constexpr int kFirst = -9;
    const Case cases[] = {
        // List view: top heading column 0 bookmarks, a field column inserts fields.
        {false, 0, -1, res::ID_TRACE_BOOKMARKS},
        {false, 1, -1, res::ID_TRACE_INSERT_FIELDS},
        {false, -1, kFirst, 0},
        {false, -2, kFirst, 0},
        {false, 0, kFirst, res::ID_TRACE_TOGGLE_BOOKMARK},
        {false, 1, kFirst, 0},
        // Waveform view: side heading row 0 bookmarks, other rows insert fields.
        {true, -2, 0, res::ID_TRACE_BOOKMARKS},
        {true, -2, 1, res::ID_TRACE_INSERT_FIELDS},
        {true, -1, 3, res::ID_TRACE_INSERT_FIELDS},
        {true, kFirst, -1, 0},
        {true, kFirst, 0, res::ID_TRACE_TOGGLE_BOOKMARK},
        {true, kFirst, 3, 0},
    };
    for (const Case& c : cases) {
        if (g->IsWaveformView() != c.waveform)
            view->OnWaveformView();
        ASSERT_EQ(g->IsWaveformView(), c.waveform);
        if (!c.waveform)
            ShowAllLines(g);
        const int col = c.col == kFirst ? g->GetLeftCol() + 1 : c.col;
        const std::int32_t row = c.row == kFirst ? g->GetTopRow() + 1 : c.row;
        SCOPED_TRACE(testing::Message() << (c.waveform ? "waveform " : "list ") << col << "," << row);
        sent.clear();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, CellPoint(g, col, row));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.expected == 0)
            EXPECT_TRUE(sent.empty()) << sent.front();
        else
            EXPECT_EQ(sent, std::vector<res::Id>{c.expected});
    }
}

TEST_F(TraceGridInteraction, AFieldRowOfTheWaveformSideHeadingStartsADragOfTheField)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 1), "rowdrag.trc");
    ASSERT_NE(view, nullptr);
    Enlarge(view);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->IsWaveformView());
    struct Case {
        bool waveform;
        int col;
        std::int32_t row;
        bool drags;
    };
    const Case cases[] = {
        {true, -2, 3, true},    // a field row's name
        {true, -1, 2, true},    // a field row's value
        {true, -2, 0, false},   // the bookmark row
        {true, -2, 1, false},   // the clock row
        {false, -1, 5, false},  // the list view's line numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        if (g->IsWaveformView() != c.waveform)
            view->OnWaveformView();
        if (!c.waveform)
            ShowAllLines(g);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(g->findChild<QDrag*>(), nullptr);
        g->ClearSelections();
        // A press, then a move beyond the drag distance with the button held.
        const QPoint at = CellPoint(g, c.col, c.row);
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(g->findChild<QDrag*>(), nullptr);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 20)), g->viewport()->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &move);
        auto* drag = g->findChild<QDrag*>();
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(g->GetCurrentRow(), c.row);
        if (!c.drags) {
            EXPECT_EQ(drag, nullptr);
            continue;
        }
        ASSERT_NE(drag, nullptr);
        ASSERT_NE(drag->mimeData(), nullptr);
        // The field's name, a line end, the cell's text; the row is the source.
        const std::string name = g->FieldSet(1).GetAt(std::size_t(c.row - 2))->GetName();
        const auto text = uikit::PrivateText(drag->mimeData(), *uikit::ClipFormatFromName("TVCT_QUORBIT_TRACE_CELL"));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->substr(0, text->find('\n')), name);
        EXPECT_TRUE(uikit::PlainText(drag->mimeData()).has_value());
        EXPECT_EQ(g->DragSourceLine(), c.row);
    }
}

TEST_F(TraceGridInteraction, ATopHeadingPressMovesToItsColumnAndOnlyFieldColumnsSwap)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 0), "swap.trc");
    ASSERT_NE(view, nullptr);
    Enlarge(view);
    CTraceGrid* g = view->GetGrid();
    ASSERT_FALSE(g->IsWaveformView());
    ASSERT_GE(g->FieldSet(0).GetCount(), 3u);
    const auto names = [&] {
        std::vector<std::string> v;
        for (std::size_t i = 0; i < g->FieldSet(0).GetCount(); ++i)
            v.push_back(g->FieldSet(0).GetAt(i)->GetName());
        return v;
    };
    const std::vector<std::string> before = names();
    std::vector<std::string> swapped = before;
    std::swap(swapped[0], swapped[1]);
    struct Case {
        int from, to;
        std::vector<std::string> fields;
    };
    // Column 0 (bookmarks) neither moves nor takes a field's place.
    for (const Case& c : {Case{3, 3, before}, Case{0, 2, before}, Case{2, 0, before}, Case{1, 2, swapped}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const std::int32_t row = g->GetCurrentRow();
        view->GetDocument()->SetModifiedFlag(false);
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, CellPoint(g, c.from, -1));
        EXPECT_EQ(g->GetCurrentCol(), c.from);
        EXPECT_EQ(g->GetCurrentRow(), row);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, CellPoint(g, c.to, -1));
        EXPECT_EQ(names(), c.fields);
        EXPECT_EQ(view->GetDocument()->IsModified(), c.fields != before);
        if (c.fields != before) {
            EXPECT_EQ(Text(g, 1, -1).toStdString(), c.fields[0]);
            EXPECT_EQ(Text(g, 2, -1).toStdString(), c.fields[1]);
        }
    }
    // The waveform ruler: a press goes to its line, nothing swaps.
    view->OnWaveformView();
    ASSERT_TRUE(g->IsWaveformView());
    const int line = g->GetLeftCol() + 2;
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, CellPoint(g, line, -1));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, CellPoint(g, line + 1, -1));
    EXPECT_EQ(g->GetCurrentCol(), line);
    EXPECT_EQ(g->Markers().Get(4).line, line);
}

TEST_F(TraceGridInteraction, TheLineNumbersSelectWholeRows)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 0), "rows.trc");
    ASSERT_NE(view, nullptr);
    Enlarge(view);
    CTraceGrid* g = view->GetGrid();
    ShowAllLines(g);
    const std::int32_t top = g->GetTopRow();
    struct Click {
        std::int32_t row;
        Qt::KeyboardModifiers keys;
        std::vector<std::uint32_t> rows;
        int kind;
    };
    const std::uint32_t r = std::uint32_t(top);
    const Click clicks[] = {
        {top + 2, Qt::NoModifier, {r + 2}, 2},
        {top + 5, Qt::ShiftModifier, {r + 2, r + 3, r + 4, r + 5}, 3},
        {top + 8, Qt::ControlModifier, {r + 2, r + 3, r + 4, r + 5, r + 8}, 3},
        {top + 1, Qt::NoModifier, {r + 1}, 2},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.row);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, c.keys, CellPoint(g, -1, c.row));
        std::vector<std::uint32_t> rows;
        g->GetSelectedRows(&rows);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(g->GetSelectionType(), c.kind);
        EXPECT_EQ(g->GetCurrentRow(), c.row);
    }
    // A cell click ends the row selection.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellPoint(g, 1, top + 3));
    EXPECT_EQ(g->GetSelectionType(), 1);
}

TEST_F(TraceGridInteraction, TheWaveformSideHeadingIsSizedWithinItsBounds)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 1), "sizing.trc");
    ASSERT_NE(view, nullptr);
    Enlarge(view);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->IsWaveformView());
    const int w = QFontMetrics(g->font()).horizontalAdvance(QLatin1Char('+'));
    const int least = 11 * w, most = 27 * w + 8;
    // As set up: the names, then the values next to the cells.
    EXPECT_EQ(g->GetColWidth(-2), least);
    EXPECT_EQ(g->GetColWidth(-1), 16 * w + 8);
    const int y = CellPoint(g, -1, 2).y();
    struct Case {
        int to;
        int total;
    };
    for (const Case& c : {Case{5, least}, Case{least + 7, least + 7}, Case{most + 200, most}, Case{least + 1, least + 1}}) {
        SCOPED_TRACE(c.to);
        const int border = g->GetColWidth(-1) + g->GetColWidth(-2);
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(border - 1, y));
        QTest::mouseMove(g->viewport(), QPoint(c.to, y));
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(c.to, y));
        EXPECT_EQ(g->GetColWidth(-2), least);
        EXPECT_EQ(g->GetColWidth(-1) + g->GetColWidth(-2), c.total);
    }
    // The list view's side heading keeps its width.
    view->OnWaveformView();
    ASSERT_FALSE(g->IsWaveformView());
    const int before1 = g->GetColWidth(-1), before2 = g->GetColWidth(-2);
    const int border = before1 + before2;
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(border - 1, y));
    QTest::mouseMove(g->viewport(), QPoint(border + 40, y));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(border + 40, y));
    EXPECT_EQ(g->GetColWidth(-1), before1);
    EXPECT_EQ(g->GetColWidth(-2), before2);
}

TEST_F(TraceGridInteraction, AFontChangeResizesTheSideHeadingOfEitherView)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 1), "font.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    for (bool waveform : {true, false}) {
        SCOPED_TRACE(waveform);
        if (g->IsWaveformView() != waveform)
            view->OnWaveformView();
        QFont font = g->font();
        font.setPointSize(font.pointSize() + 6);
        g->setFont(font);
        g->UpdateFontMetrics();
        const int w = QFontMetrics(font).horizontalAdvance(QLatin1Char('+'));
        const int height = QFontMetrics(font).height() + 4;
        EXPECT_EQ(g->LineHeight(), height);
        if (waveform) {
            EXPECT_EQ(g->GetColWidth(-2), 11 * w);
            EXPECT_EQ(g->GetColWidth(-1), 16 * w + 8);
        } else {
            EXPECT_EQ(g->GetColWidth(-2) + g->GetColWidth(-1), 10 * w + 16);
            EXPECT_EQ(g->GetColWidth(-1), 9 * w + 8);
            EXPECT_EQ(g->GetRowHeight(4), height);   // a group start (shown)
            EXPECT_EQ(g->GetRowHeight(5), 0);        // inside a closed group
        }
    }
}

TEST_F(TraceGridInteraction, ExternalInputsShowTheirSetupNamesWidenTheHeadingAndDropAsTheirInput)
{
    qbtest::GoldenTrace t = Trace(0, 100, 1, 1);
    {
        CSetup setup;
        setup.InitForBus(qbtest::GoldenModelBus(0), 0);
        setup.SetExternalInputName(3, "Bus request line");   // 16 characters: 6 beyond 10
        plat::MemoryStream out;
        plat::Archive ar(out, plat::Archive::Mode::Store);
        setup.Serialize(ar);
        t.setupBytes = out.Bytes();
    }
    CTraceView* view = OpenTrace(t, "inputs.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->IsWaveformView());
    EXPECT_EQ(g->GetLongestInputNameExtra(), 6);
    const int w = QFontMetrics(g->font()).horizontalAdvance(QLatin1Char('+'));
    EXPECT_EQ(g->GetColWidth(-2), w * (6 + 11));
    // The widest side heading follows the extra length too.
    int width = 10000;
    g->OnSideHdgSizing(&width);
    EXPECT_EQ(width, w * (6 + 27) + 8);
    // EXT3 as a row shows its input's name, and dragged two rows down moves there.
    CFieldDefinition* ext3 = DocOf(view)->GetTrace().GetModelDefinition()->FindFieldDefinition(2, 1, "EXT3", 0);
    ASSERT_NE(ext3, nullptr);
    g->GotoCell(20, 2);
    g->InsertField(1, ext3, false);
    EXPECT_EQ(Text(g, -2, 2), "Bus request line");
    const std::size_t count = g->FieldSet(1).GetCount();
    g->GotoCell(20, 2);
    g->ClearSelections();
    const auto [format, text] = g->MakeClipboardData();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Bus request line");
    g->GotoCell(20, 4);
    ASSERT_TRUE(g->DropFieldText(1, text, false));
    EXPECT_EQ(g->FieldSet(1).GetCount(), count);
    EXPECT_EQ(g->FieldSet(1).GetAt(2)->GetName(), "EXT3");
    EXPECT_EQ(Text(g, -2, 4), "Bus request line");
}

TEST_F(TraceGridInteraction, ValueHintsShowOnlyWhatTheCellDoesNot)
{
    const qbtest::GoldenTrace t = Trace(0, 60, 1, 1);
    CTraceView* view = OpenTrace(t, "hints.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    CTraceDataSource& source = view->GetDataSource();
    ASSERT_TRUE(g->IsWaveformView());
    // Waveform view: a field of two bits or more hints its tooltip text when
    // it differs from the value's text; one-bit fields never.
    int shown = 0, hidden = 0;
    int sameMultiBit = 0;
    // A field of several bits whose tooltip text is its value's text.
    CFieldDefinition* same = DocOf(view)->GetTrace().GetModelDefinition()->FindFieldDefinition(2, 1, "ITLatency", 0);
    ASSERT_NE(same, nullptr);
    g->GotoCell(0, 2);
    g->InsertField(1, same, false);
    ASSERT_EQ(g->FieldSet(1).GetAt(0)->GetName(), "ITLatency");
    for (std::int32_t line : {0, 7, 33}) {
        std::vector<std::uint32_t> words;
        ASSERT_TRUE(source.ReadRecord(line, words));
        const SampleWords sample(words.data(), 8);
        const int flags = int(g->GetDecodeFlags() & 0x23) | 0x10 | 0x4 | (line == 0 ? 0x8 : 0);
        for (std::size_t i = 0; i < g->FieldSet(1).GetCount(); ++i) {
            CFieldDefinition* d = g->FieldSet(1).GetAt(i)->GetDefinition();
            ASSERT_NE(d, nullptr);
            std::string text, tip;
            d->FormatValue(text, sample, flags, t.clockPeriod, source.Mnemonics(), nullptr, {});
            d->GetValueToolTip(tip, sample, flags, t.clockPeriod, source.Mnemonics(), nullptr, {});
            const bool expected = d->GetBitCount() >= 2 && text != tip;
            sameMultiBit += d->GetBitCount() >= 2 && text == tip ? 1 : 0;
            const QString hint = g->HintAt(line, std::int32_t(i) + 2);
            EXPECT_EQ(!hint.isEmpty(), expected) << d->GetName() << " line " << line << ": " << text << " / " << tip;
            if (expected) {
                EXPECT_EQ(hint, uikit::TranslateHintMarkup(QString::fromStdString(tip)));
            }
            (expected ? shown : hidden) += 1;
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(sameMultiBit, 0);
    // Value hints off: none.
    g->ApplyCustomizeSettings(true, 3, true, 10, true, true, false, true);
    for (std::size_t i = 0; i < g->FieldSet(1).GetCount(); ++i)
        EXPECT_TRUE(g->HintAt(7, std::int32_t(i) + 2).isEmpty());
    g->ApplyCustomizeSettings(true, 3, true, 10, true, true, true, true);

    // List view, every line shown: a field cell hints only a text it does not show.
    view->OnWaveformView();
    ASSERT_FALSE(g->IsWaveformView());
    ShowAllLines(g);
    shown = hidden = 0;
    for (std::int32_t line : {1, 7, 33}) {
        std::vector<std::uint32_t> words;
        ASSERT_TRUE(source.ReadRecord(line, words));
        const SampleWords sample(words.data(), 8);
        const int flags = int(g->GetDecodeFlags() & 0x22) | 0x10 | 0x4;
        for (std::size_t i = 0; i < g->FieldSet(0).GetCount(); ++i) {
            const CTraceField* f = g->FieldSet(0).GetAt(i);
            if (f->GetName() == "RelTime")
                continue;
            const QString cell = Text(g, int(i) + 1, line);
            std::string tip, plain;
            f->GetDefinition()->GetValueToolTip(tip, sample, flags, t.clockPeriod, source.Mnemonics(), nullptr, {});
            f->GetDefinition()->FormatValue(plain, sample, flags, t.clockPeriod, source.Mnemonics(), nullptr, {});
            const std::string expectedText = tip == cell.toStdString() ? plain : tip;
            const bool expected = expectedText != cell.toStdString();
            const QString hint = g->HintAt(int(i) + 1, line);
            EXPECT_EQ(!hint.isEmpty(), expected) << f->GetName() << " line " << line << ": " << cell.toStdString();
            (expected ? shown : hidden) += 1;
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);

}

TEST_F(TraceGridInteraction, AClosedGroupsDataHintListsItsValuesOrNoData)
{
    // A group's values start at its first line in sampling mode 0, after it in mode 1.
    struct Case {
        std::uint32_t mode;
        std::int32_t from;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.mode);
        const qbtest::GoldenTrace t = Trace(0, 60, c.mode, 0);
        CTraceView* view = OpenTrace(t, "groupdata" + std::to_string(c.mode) + ".trc");
        ASSERT_NE(view, nullptr);
        CTraceGrid* g = view->GetGrid();
        ASSERT_FALSE(g->IsWaveformView());
        std::string data0;
        CModelDefinition* model = DocOf(view)->GetTrace().GetModelDefinition();
        ASSERT_NE(model, nullptr);
        model->GetListedFieldName(data0, int(c.mode), 0);
        int dataCol = -1;
        for (std::size_t i = 0; i < g->FieldSet(0).GetCount(); ++i)
            if (g->FieldSet(0).GetAt(i)->GetName() == data0)
                dataCol = int(i) + 1;
        ASSERT_GT(dataCol, 0) << "no column " << data0;
        // The cell texts, read while every line shows, of the first group
        // (four lines, size the group's number) with a value where the list
        // starts.
        ShowAllLines(g);
        const auto holdsValue = [&](std::int32_t l) { return IsTraceDataValueText(Text(g, dataCol, l).toStdString()); };
        std::int32_t first = 4;
        while (first < 56 && (first / 4 % 3 == 2 || !holdsValue(first + c.from)))
            first += 4;
        ASSERT_LT(first, 56);
        std::vector<std::string> values;
        for (std::int32_t l = first + c.from; l < first + 4; ++l)
            if (const std::string v = Text(g, dataCol, l).toStdString(); IsTraceDataValueText(v))
                values.push_back(v);
        ASSERT_FALSE(values.empty());
        const QString table =
            uikit::TranslateHintMarkup(QString::fromStdString(TraceGroupDataHint(values, std::uint32_t(first / 4))));
        g->Filters().collapse = true;
        g->RefreshRows();
        ASSERT_EQ(Text(g, -2, first), "+");
        EXPECT_EQ(g->HintAt(dataCol, first), table);
        EXPECT_EQ(g->HintAt(dataCol, 0), "NO DATA");   // group 0 has size 0
        // Once open, the group's first line hints as any field cell does.
        g->SetGroupState(first, 4, true);
        EXPECT_NE(g->HintAt(dataCol, first), table);
    }
}

TEST_F(TraceGridInteraction, TwoWindowsOfOneTraceStayInStep)
{
    CTraceView* a = OpenTrace(Trace(0, 200, 1, 0), "step.trc");
    ASSERT_NE(a, nullptr);
    CTraceView* b = NewWindow(DocOf(a));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    CTraceGrid* ga = a->GetGrid();
    CTraceGrid* gb = b->GetGrid();
    ShowAllLines(ga);
    ShowAllLines(gb);
    ASSERT_FALSE(ga->IsWaveformView());
    ASSERT_FALSE(gb->IsWaveformView());
    // Both lists: the line and the field column follow; so does B's active marker.
    ga->GotoCell(2, 120);
    EXPECT_EQ(gb->GetCurrentRow(), 120);
    EXPECT_EQ(gb->GetCurrentCol(), 2);
    EXPECT_EQ(gb->Markers().Get(4).line, 120);
    gb->GotoCell(3, 60);
    EXPECT_EQ(ga->GetCurrentRow(), 60);
    EXPECT_EQ(ga->GetCurrentCol(), 3);
    EXPECT_EQ(ga->Markers().Get(4).line, 60);
    // A waveform and a list: the line follows along each one's axis, the field does not.
    b->OnWaveformView();
    ASSERT_TRUE(gb->IsWaveformView());
    struct Move {
        bool inA;
        int col;
        std::int32_t row;
        std::int64_t lineA, lineB;
    };
    const Move moves[] = {
        {true, 3, 140, 140, 140},   // A's row moves B's column
        {true, 1, 140, 140, 140},   // A's field column leaves B alone
        {false, 150, 3, 150, 150},  // B's column moves A's row
        {false, 150, 2, 150, 150},  // B's field row leaves A alone
        {false, 0, 2, 0, 0},
        {true, 1, 199, 199, 199},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << (m.inA ? "A " : "B ") << m.col << "," << m.row);
        const int fieldA = ga->GetCurrentCol();
        const std::int32_t fieldB = gb->GetCurrentRow();
        (m.inA ? ga : gb)->GotoCell(m.col, m.row);
        EXPECT_EQ(ga->GetCurrentRow(), m.lineA);
        EXPECT_EQ(gb->GetCurrentCol(), m.lineB);
        EXPECT_EQ(gb->Markers().Get(4).line, m.lineB);
        EXPECT_EQ(ga->Markers().Get(4).line, m.lineA);
        if (m.inA)
            EXPECT_EQ(gb->GetCurrentRow(), fieldB);
        else
            EXPECT_EQ(ga->GetCurrentCol(), fieldA);
    }
}

TEST_F(TraceGridInteraction, ComparedTracesMoveTogetherAndColourTheirDifferences)
{
    qbtest::GoldenTrace changed = Trace(0, 200, 1, 0);
    for (std::uint8_t& byte : changed.samples[60])
        byte = std::uint8_t(byte ^ 0xFF);
    CTraceView* a = OpenTrace(Trace(0, 200, 1, 0), "reference.trc");
    ASSERT_NE(a, nullptr);
    CTraceView* b = OpenTrace(changed, "compared.trc");
    ASSERT_NE(b, nullptr);
    CTraceGrid* ga = a->GetGrid();
    CTraceGrid* gb = b->GetGrid();
    ShowAllLines(ga);
    ShowAllLines(gb);
    ga->SetComparePartner(DocOf(b), 5);
    gb->SetComparePartner(DocOf(a), -5);
    // Moves go to line + offset, kept inside the partner's lines.
    struct Move {
        bool inA;
        std::int32_t row;
        std::int32_t other;
    };
    for (const Move& m : {Move{true, 50, 55}, Move{true, 197, 199}, Move{false, 2, 0}, Move{false, 100, 95}}) {
        SCOPED_TRACE(testing::Message() << (m.inA ? "A " : "B ") << m.row);
        (m.inA ? ga : gb)->GotoRow(m.row);
        EXPECT_EQ((m.inA ? gb : ga)->GetCurrentRow(), m.other);
        EXPECT_EQ((m.inA ? ga : gb)->GetCurrentRow(), m.row);
    }
    // Scrolling A scrolls B by the offset.
    ga->setFocus();
    ga->SetTopRow(40);
    EXPECT_EQ(gb->GetTopRow(), 45);
    // Without a partner (or once it is closed) nothing follows.
    ga->SetComparePartner(nullptr, 0);
    gb->GotoRow(10);
    ga->GotoRow(30);
    EXPECT_EQ(gb->GetCurrentRow(), 10);

    // Colours: only a differing line is coloured, each field by its texts.
    CTraceDataSource& source = a->GetDataSource();
    std::array<QColor, CTraceDataSource::kColourCount> colours;
    for (int i = 0; i < CTraceDataSource::kColourCount; ++i)
        colours[std::size_t(i)] = QColor(10 + i, 20 + i, 30 + i);
    source.SetColours(colours);
    const QColor equalBack = colours[CTraceDataSource::kEqualBack];
    const QColor differsBack = colours[CTraceDataSource::kDiffersBack];
    source.SetCompareTrace(&DocOf(b)->GetTrace(), 0);
    const int fields = int(ga->FieldSet(0).GetCount());
    int differing = 0;
    for (int c = 1; c <= fields; ++c) {
        uikit::GridCell cell;
        ga->GetCell(c, 60, &cell);
        const bool equal = Text(ga, c, 60) == Text(gb, c, 60);
        const QColor expected = equal ? equalBack : differsBack;
        EXPECT_EQ(cell.GetBackColor(), expected) << ga->FieldSet(0).GetAt(std::size_t(c - 1))->GetName();
        differing += equal ? 0 : 1;
        uikit::GridCell same;
        ga->GetCell(c, 61, &same);
        EXPECT_FALSE(same.IsPropertySet(uikit::GridCell::kBackColor)) << c;
    }
    EXPECT_GT(differing, 0);
    // Beyond the compared trace's lines: grey text, no compare colour.
    source.SetCompareTrace(&DocOf(b)->GetTrace(), 150);
    for (int c = 1; c <= fields; ++c) {
        uikit::GridCell cell;
        ga->GetCell(c, 60, &cell);
        EXPECT_EQ(cell.GetTextColor(), QColor(0xC0, 0xC0, 0xC0)) << c;
        EXPECT_FALSE(cell.IsPropertySet(uikit::GridCell::kBackColor)) << c;
    }
    source.SetCompareTrace(nullptr, 0);
    uikit::GridCell plain;
    ga->GetCell(1, 60, &plain);
    EXPECT_FALSE(plain.IsPropertySet(uikit::GridCell::kBackColor));
}

} // namespace
