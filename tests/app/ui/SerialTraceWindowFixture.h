#pragma once
// The program started with a serial trace opened by File > Open: the serial
// trace documents and the fixture trace of 30 packets stored in the packet
// display, opened whole (every layer built, the packet display idle).

#include "app/ui/AppFixture.h"

#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tools/simdata/BigTraceFiles.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>

namespace qbtest {

class SerialTraceWindowFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        RegisterBusModels();
    }
    void TearDown() override
    {
        if (app)
            for (CSerialTraceDoc* doc : Docs())
                doc->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CSerialTraceDoc*> Docs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    // Starts the program when needed and opens the fixture trace under the
    // name; the view once its displays are ready and the whole trace is there.
    CSerialTraceView* OpenPacketTrace(const std::string& name)
    {
        GoldenSerialTrace golden = MakeGoldenSerialTrace(30);
        GiveBlockLineCounts(golden);
        golden.viewType = 1;   // the packet display
        const std::string path = env.Path(name);
        EXPECT_TRUE(WriteGoldenBytes(path, GoldenSerialFileBytes(golden)));
        if (!app && !Start({}))
            return nullptr;
        const std::size_t before = Docs().size();
        if (!OpenByFileMenu(path) || Docs().size() != before + 1) {
            ADD_FAILURE() << name << " did not open";
            return nullptr;
        }
        CSerialTraceDoc* doc = Docs().back();
        CSerialTraceView* view = doc->GetSerialTraceView();
        if (!view || !WaitFor([&] {
                return view->AreDisplaysReady() && doc->GetTrace().IsComplete() && !view->GetPacketCtrl()->IsBuilding();
            })) {
            ADD_FAILURE() << name << ": no view or not ready";
            return nullptr;
        }
        return view;
    }
    // Starts the program and opens a capture of the simulator's traffic of
    // the given packets by File > Open, in a main window of 1600 x 1000 with
    // the trace window maximized; the view once the whole trace is there.
    CSerialTraceView* OpenCapture(std::uint32_t packets)
    {
        const std::string path = env.Path("capture.str");
        std::string error;
        if (!simdata::WriteBigSerialTrace(path, packets, &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        if (!Start({}) || !OpenByFileMenu(path) || Docs().size() != 1)
            return nullptr;
        CSerialTraceDoc* doc = Docs()[0];
        CSerialTraceView* view = doc->GetSerialTraceView();
        if (!view || !WaitFor([&] {
                return view->AreDisplaysReady() && doc->GetTrace().IsComplete() && !view->GetPacketCtrl()->IsBuilding();
            }))
            return nullptr;
        Frame()->resize(1600, 1000);
        uikit::MdiChildFrame::FrameOf(view)->showMaximized();
        QApplication::processEvents();
        return view;
    }
};

} // namespace qbtest
