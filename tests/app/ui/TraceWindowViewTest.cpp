// The trace window shows an analyzer trace: after the progress area the
// list view shows the lines as the bus model formats them, numbered from the
// trigger; the waveform view has its fixed rows; markers, field drops and
// the saving state; closing the window stores the grid's settings.

#include "app/ui/TraceWindowFixture.h"

#include "model/CFieldDefinition.h"
#include "platform/SettingsStore.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceField.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceSHCellDropTarget.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/DocTemplate.h"
#include "uikit/GridCell.h"
#include "uikit/MdiChildFrame.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>

namespace {

class TraceWindowView : public qbtest::TraceWindowFixture {
protected:
    // The model's text of a field at a line, with the flags the list uses.
    static std::string ModelText(const qbtest::GoldenTrace& t, const CTraceField& f, std::uint32_t decodeFlags,
                                 std::int64_t line, CTraceDataSource& source)
    {
        std::vector<std::uint32_t> words;
        EXPECT_TRUE(source.ReadRecord(line, words));
        int flags = static_cast<int>(decodeFlags & 0x22);
        if ((decodeFlags & 1) && (f.GetFlags() & 2))
            flags |= 1;
        if (t.samplingMode != 0)
            flags |= 4;
        if (line == 0)
            flags |= 8;
        std::string text;
        f.GetDefinition()->FormatValue(text, SampleWords(words.data(), words.size()), flags, t.clockPeriod, source.Mnemonics(),
                                       nullptr, {});
        return text;
    }
};

TEST_F(TraceWindowView, TheListViewShowsTheLinesAsTheModelFormatsThem)
{
    const qbtest::GoldenTrace t = Trace(0, 300, 0, 0);
    CTraceView* view = OpenTrace(t, "list.trc");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsProgressShown());
    CTraceGrid* g = view->GetGrid();
    ASSERT_FALSE(g->IsWaveformView());
    EXPECT_FALSE(view->ViewTypeButton()->isVisibleTo(view));   // sampling mode 0: no waveforms
    EXPECT_EQ(g->GetColWidth(0), 28);
    EXPECT_EQ(g->GetNumberRows(), 300);
    EXPECT_EQ(g->GetCurrentRow(), 150);   // at the trigger
    EXPECT_EQ(Text(g, -1, 150), "TRIG");
    EXPECT_EQ(Text(g, -1, 149), "-1");
    EXPECT_EQ(Text(g, -1, 0), "-150");
    EXPECT_EQ(Text(g, -1, -1), "Sample");
    // Expanded, every line shows; each cell of the first screen is the model's text.
    g->Filters().collapse = false;
    g->RefreshRows();
    for (std::int32_t r = 0; r < 300; ++r)
        ASSERT_TRUE(g->IsLineShown(r)) << r;
    g->SetTopRow(0);
    ASSERT_GT(g->FieldSet(0).GetCount(), 2u);
    const std::int32_t bottom = std::max<std::int32_t>(g->GetBottomRow(), 5);
    int compared = 0;
    for (std::int32_t r = 0; r <= bottom; ++r) {
        for (std::size_t c = 0; c < g->FieldSet(0).GetCount(); ++c) {
            const CTraceField& f = *g->FieldSet(0).GetAt(c);
            if (f.GetName() == "RelTime")
                continue;
            EXPECT_EQ(Text(g, int(c) + 1, r).toStdString(),
                      ModelText(t, f, g->GetDecodeFlags(), r, view->GetDataSource()))
                << f.GetName() << " line " << r;
            ++compared;
        }
    }
    EXPECT_GT(compared, 10);
    EXPECT_EQ(Text(g, 1, -1).toStdString(), g->FieldSet(0).GetAt(0)->GetName());
}

TEST_F(TraceWindowView, CollapsedGroupsShowTheirFirstLinesAndCollapseAllTurns)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 0, 0), "groups.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    g->Filters().collapse = true;
    g->RefreshRows();
    // Groups of four lines: only their first lines show.
    for (std::int32_t r = 0; r < 40; ++r)
        EXPECT_EQ(g->IsLineShown(r), r % 4 == 0) << r;
    EXPECT_EQ(Text(g, -2, 4), "+");
    EXPECT_EQ(Text(g, -2, 5), "");
    g->SetGroupState(4, 4, true);
    g->RefreshRows();
    EXPECT_TRUE(g->IsLineShown(6));
    EXPECT_EQ(Text(g, -2, 4), "-");
    // Collapse All with one open group closes it and keeps Collapse on ...
    g->CollapseAll();
    EXPECT_TRUE(g->Filters().collapse);
    EXPECT_FALSE(g->IsLineShown(6));
    // ... and with every group closed toggles to all open.
    g->CollapseAll();
    EXPECT_FALSE(g->Filters().collapse);
    for (std::int32_t r = 0; r < 40; ++r)
        EXPECT_TRUE(g->IsLineShown(r)) << r;
    g->ExpandAll();   // already all open: toggles back to collapsed
    EXPECT_TRUE(g->Filters().collapse);
}

TEST_F(TraceWindowView, TheWaveformViewHasTwoFixedRowsAndOneForVme)
{
    CTraceView* view = OpenTrace(Trace(0, 200, 1, 1), "wave.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->IsWaveformView());
    EXPECT_TRUE(g->IsTransposed());
    EXPECT_EQ(g->FixedRows(), 2);
    EXPECT_EQ(g->GetNumberCols(), 200);
    EXPECT_EQ(g->GetNumberRows(), int(g->FieldSet(1).GetCount()) + 2);
    EXPECT_TRUE(g->ColAxis().IsUniform());
    EXPECT_EQ(Text(g, -2, 0), "Bookmark");
    EXPECT_EQ(Text(g, -2, 1), "Clock");
    EXPECT_EQ(Text(g, -2, 2).toStdString(), g->FieldSet(1).GetAt(0)->GetName());
    EXPECT_EQ(Text(g, -1, -1), "Field\\Value (us->)");
    EXPECT_EQ(g->GetCurrentCol(), 100);
    EXPECT_EQ(Text(g, -1, 1), "TRIG");
    EXPECT_TRUE(view->ViewTypeButton()->isVisibleTo(view));
    // To the list view and back, at the same line.
    view->OnWaveformView();
    EXPECT_FALSE(g->IsWaveformView());
    EXPECT_EQ(g->GetCurrentRow(), 100);
    view->OnWaveformView();
    EXPECT_TRUE(g->IsWaveformView());
    EXPECT_EQ(g->GetCurrentCol(), 100);

    CTraceView* vme = OpenTrace(Trace(2, 50, 1, 1), "vme.trc");
    ASSERT_NE(vme, nullptr);
    ASSERT_TRUE(vme->GetGrid()->IsWaveformView());
    EXPECT_EQ(vme->GetGrid()->FixedRows(), 1);
    EXPECT_EQ(Text(vme->GetGrid(), -2, 1).toStdString(), vme->GetGrid()->FieldSet(1).GetAt(0)->GetName());
}

TEST_F(TraceWindowView, AMarkerThreeLinesAwayBecomesActiveAtWidth4NotAt8)
{
    CTraceView* view = OpenTrace(Trace(0, 200, 1, 1), "markers.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    for (int width : {4, 8}) {
        SCOPED_TRACE(width);
        g->SetDefColWidth(width);
        g->SetMarker(4, 10);   // X
        g->SetMarker(2, 90);   // Z
        g->SetMarker(3, 60);   // Y, moved last
        view->SetActiveMarker(1);
        ASSERT_EQ(g->GetMarkerMask(), 2);
        // The marker choice runs once per press or release of the left button.
        g->OnLClicked(13, 0, 0, QRect(), QPoint(), 0);
        g->GotoCell(13, 0);
        if (width == 4) {
            EXPECT_EQ(view->GetActiveMarker(), 0);
            EXPECT_EQ(g->Markers().Get(4).line, 13);
            EXPECT_EQ(g->Markers().Get(3).line, 60);
        } else {
            EXPECT_EQ(view->GetActiveMarker(), 1);
            EXPECT_EQ(g->Markers().Get(3).line, 13);
            EXPECT_EQ(g->Markers().Get(4).line, 10);
        }
        g->GotoCell(140, 0);
    }
    // The deltas: the active marker to the trigger in time (30 ps a line).
    view->SetActiveMarker(0);
    g->GotoCell(150, 0);
    EXPECT_EQ(view->GetDeltaCaption(0), "X-T:");
    EXPECT_EQ(view->GetMarkerDelta(0), "1.5ns");
    EXPECT_EQ(view->GetMarkerButtonTip(0), "Set marker X as the active marker (50)");
    view->SetActiveMarker(1);
    g->GotoCell(160, 0);
    EXPECT_EQ(view->GetDeltaCaption(0), "Y-T:");
    EXPECT_EQ(view->GetMarkerDelta(1), "-0.3ns");   // X at 150, Y at 160
    // Clicking the active marker's button leaves it pressed.
    view->MarkerButton(0)->click();
    EXPECT_TRUE(view->MarkerButton(0)->isChecked());
    EXPECT_EQ(view->GetActiveMarker(), 0);
}

TEST_F(TraceWindowView, AFieldDroppedOnItsOwnRowDoesNothingTwoRowsBelowMovesIt)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 1), "drop.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_GE(g->FieldSet(1).GetCount(), 4u);
    const std::string moved = g->FieldSet(1).GetAt(0)->GetName();
    const std::string second = g->FieldSet(1).GetAt(1)->GetName();
    g->GotoCell(20, 2);
    g->ClearSelections();
    const auto [format, text] = g->MakeClipboardData();
    EXPECT_EQ(format, "TVCT_QUORBIT_TRACE_CELL");
    EXPECT_EQ(text.substr(0, text.find('\n')), moved);
    EXPECT_EQ(g->DragSourceLine(), 2);
    EXPECT_FALSE(g->DropFieldText(1, text, true));   // its own row: no effect
    g->GotoCell(20, 4);
    EXPECT_TRUE(g->DropFieldText(1, text, true));
    const std::size_t count = g->FieldSet(1).GetCount();
    ASSERT_TRUE(g->DropFieldText(1, text, false));
    EXPECT_EQ(g->FieldSet(1).GetCount(), count);
    EXPECT_EQ(g->FieldSet(1).GetAt(0)->GetName(), second);
    EXPECT_EQ(g->FieldSet(1).GetAt(2)->GetName(), moved);
    EXPECT_EQ(Text(g, -2, 4).toStdString(), moved);
    EXPECT_EQ(g->DragSourceLine(), -1);
}

TEST_F(TraceWindowView, AFieldDraggedOverTheSideHeadingIsAskedOnEnterAndMoveAndMovedOnTheDrop)
{
    CTraceView* view = OpenTrace(Trace(0, 100, 1, 1), "dragdrop.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_GE(g->FieldSet(1).GetCount(), 4u);
    const std::string moved = g->FieldSet(1).GetAt(0)->GetName();
    g->GotoCell(20, 2);
    g->ClearSelections();
    const auto [format, text] = g->MakeClipboardData();
    std::unique_ptr<QMimeData> data(uikit::NewClipData(uikit::ClipFormat::TraceCell, text, ""));
    // Room for the rows.
    Frame()->resize(1200, 900);
    uikit::MdiChildFrame::FrameOf(view)->showMaximized();
    QApplication::processEvents();
    QRect own, below, cell;
    ASSERT_EQ(g->GetCellRect(-2, 2, &own), 0);   // the field names
    ASSERT_EQ(g->GetCellRect(-2, 4, &below), 0);
    ASSERT_EQ(g->GetCellRect(g->GetLeftCol(), 4, &cell), 0);
    // The events the viewport gets while the user drags: accepted (a copy)
    // or refused, and whether the side heading's target took them at all.
    struct Step {
        QEvent::Type type;
        QPoint at;
        bool accepted;
    };
    const Step steps[] = {
        {QEvent::DragEnter, own.center(), false},    // over its own row: no effect
        {QEvent::DragMove, below.center(), true},
        {QEvent::DragMove, own.center(), false},
        {QEvent::Drop, below.center(), true},
    };
    for (const Step& s : steps) {
        std::unique_ptr<QDropEvent> e;
        if (s.type == QEvent::DragEnter)
            e = std::make_unique<QDragEnterEvent>(s.at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        else if (s.type == QEvent::DragMove)
            e = std::make_unique<QDragMoveEvent>(s.at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        else
            e = std::make_unique<QDropEvent>(QPointF(s.at), Qt::CopyAction, data.get(), Qt::LeftButton,
                                             Qt::NoModifier);
        EXPECT_TRUE(g->SideDropTarget()->eventFilter(g->viewport(), e.get())) << s.type;
        EXPECT_EQ(e->isAccepted(), s.accepted) << s.type << " at " << s.at.y();
        if (s.accepted) {
            EXPECT_EQ(e->dropAction(), Qt::CopyAction) << s.type;
        }
    }
    EXPECT_EQ(g->FieldSet(1).GetAt(2)->GetName(), moved);
    EXPECT_EQ(Text(g, -2, 4).toStdString(), moved);
    // Over the cells the event passes on to the grid's other handling.
    QDragMoveEvent overCell(cell.center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(g->SideDropTarget()->eventFilter(g->viewport(), &overCell));
}

TEST_F(TraceWindowView, SavingBlocksTheGridAndMarksTheTitle)
{
    CTraceView* view = OpenTrace(Trace(0, 50, 0, 0), "save.trc");
    ASSERT_NE(view, nullptr);
    QWidget* frame = view->parentWidget();
    ASSERT_NE(frame, nullptr);
    const QString before = frame->windowTitle();
    view->SetSaving(true);
    EXPECT_TRUE(view->GetGrid()->IsInputDisabled());
    EXPECT_TRUE(frame->windowTitle().endsWith("   (Wait while save operation is in progress!)"));
    view->SetSaving(true);   // no change
    EXPECT_EQ(frame->windowTitle().count("Wait while"), 1);
    view->SetSaving(false);
    EXPECT_FALSE(view->GetGrid()->IsInputDisabled());
    EXPECT_EQ(frame->windowTitle(), before.trimmed());
    // Progress after the trace is ready changes nothing.
    const std::string title = view->GetDocument()->GetTitle();
    view->ShowProgress(50);
    EXPECT_EQ(view->GetDocument()->GetTitle(), title);
}

TEST_F(TraceWindowView, ClosingTheWindowWritesTheGridSettings)
{
    CTraceView* view = OpenTrace(Trace(0, 50, 0, 0), "close.trc");
    ASSERT_NE(view, nullptr);
    const std::string key = std::string("Software\\TRELAX\\Quorbit5\\") + CTraceGrid::kSection;
    plat::SettingsStore::User().DeleteKey(key);
    view->GetGrid()->Filters().filterIdle = true;
    view->GetGrid()->SetDecodeFlags(0x1000, 0);
    const std::uint32_t flags = view->GetGrid()->GetDecodeFlags();
    TraceDocs()[0]->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(TraceDocs().empty());
    plat::SettingsStore& s = plat::SettingsStore::User();
    EXPECT_EQ(s.GetDword(key, "FilterIdle", 7), 1u);
    EXPECT_EQ(s.GetDword(key, "DecodeFlags", 7), flags);
    EXPECT_EQ(s.GetDword(key, "Collapse", 7), 1u);
    EXPECT_TRUE(s.ValueExists(key, "ZoomFactor"));
}

} // namespace
