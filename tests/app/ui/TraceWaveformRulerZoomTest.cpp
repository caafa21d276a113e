// The waveform view's time ruler and its zoom, on the simulator's recorded
// sample traces as qb-simdata writes them.

#include "app/ui/TraceWindowFixture.h"

#include "tools/simdata/SampleTraceScript.h"
#include "tools/simdata/SimDataFiles.h"

#include <QTest>
#include <QWheelEvent>

#include <fstream>

namespace {

class TraceWaveformRulerZoom : public qbtest::TraceWindowFixture {
protected:
    // The trace window at a usable size, shown.
    static CTraceView* Shown(CTraceView* view)
    {
        if (!view)
            return nullptr;
        view->window()->resize(1000, 700);
        if (QWidget* child = view->parentWidget())
            child->resize(900, 560);
        view->show();
        QApplication::processEvents();
        return view;
    }
    CTraceView* OpenSample(int bus, int mode, const std::string& name)
    {
        const simdata::TraceScript s =
            simdata::BuildTraceScript(bus, mode, simdata::kTriggerMiddle, simdata::kDefaultSamples);
        const std::vector<std::uint8_t> image = simdata::TraceFileImage(s);
        const std::string path = env.Path(name);
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        }
        if (!app && !Start({}))
            return nullptr;
        if (!OpenByFileMenu(path))
            return nullptr;
        for (CTraceDoc* d : TraceDocs())
            if (d->GetPathName() == path && !d->Views().empty()) {
                auto* view = dynamic_cast<CTraceView*>(d->Views()[0]);
                if (!view || !WaitFor([&] { return view->IsInitialised(); }))
                    return nullptr;
                return Shown(view);
            }
        return nullptr;
    }
};

// Ctrl+wheel over the waveform zooms around the pointer; the X marker
// stays on its line and in view, though the pointer is far from it.
TEST_F(TraceWaveformRulerZoom, CtrlWheelZoomKeepsTheXMarker)
{
    CTraceView* view = Shown(OpenTrace(Trace(0, 2000, 1, 1), "zoom.trc"));
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    if (!g->IsWaveformView())
        view->OnWaveformView();
    ASSERT_TRUE(g->IsWaveformView());
    view->SetZoom(16);
    QApplication::processEvents();
    // The user clicks a line in the middle of the view: X follows the current line.
    const int line = (g->GetLeftCol() + g->GetRightCol()) / 2;
    QRect cell;
    ASSERT_EQ(g->GetCellRect(line, std::max(g->GetTopRow(), g->FixedRows()), &cell), 0)
        << line;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    ASSERT_EQ(g->Markers().Get(4).line, line);
    const QPoint pointer(g->viewport()->width() - 20, cell.center().y());
    for (int notches : {1, 1, -1, -2, -1}) {
        QWheelEvent event(QPointF(pointer), QPointF(g->viewport()->mapToGlobal(pointer)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &event);
        QApplication::processEvents();
        SCOPED_TRACE("zoom " + std::to_string(g->GetZoomFactor()));
        EXPECT_EQ(g->Markers().Get(4).line, line);
        EXPECT_EQ(g->GetCurrentCol(), line);
        EXPECT_LE(g->GetLeftCol(), line);
        EXPECT_GE(g->GetRightCol(), line);
    }
}

} // namespace
