#pragma once
// The program started with a parallel-bus trace opened by File > Open: the
// trace documents, golden traces of a bus and sampling mode, cell texts.

#include "app/ui/AppFixture.h"

#include "setup/analyzer/CSetup.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/TraceDownloadSupport.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/GridCell.h"

#include <QAction>
#include <QApplication>

#include <set>

namespace qbtest {

class TraceWindowFixture : public AppFixture {
protected:
    void TearDown() override
    {
        if (app)
            for (CTraceDoc* doc : TraceDocs())
                doc->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CTraceDoc*> TraceDocs() const { return DocumentsOf<CTraceDoc>(res::IDR_TRACE); }
    static GoldenTrace Trace(std::uint32_t bus, std::uint32_t samples, std::uint32_t mode, std::uint32_t viewType)
    {
        RegisterBusModels();
        GoldenTrace t = MakeGoldenTrace(bus, samples);
        t.samplingMode = mode;
        t.viewType = viewType;
        t.primary = GoldenDefaultColumns(bus, 1, mode);
        t.secondary = GoldenDefaultColumns(bus, 2, mode);
        return t;
    }
    // Starts the program and opens the trace by File > Open; the view once initialised.
    CTraceView* OpenTrace(const GoldenTrace& t, const std::string& name)
    {
        const std::string path = env.Path(name);
        EXPECT_TRUE(WriteGoldenBytes(path, GoldenFileBytes(t)));
        if (!app && !Start({}))
            return nullptr;
        if (!OpenByFileMenu(path))
            return nullptr;
        CTraceDoc* doc = nullptr;
        for (CTraceDoc* d : TraceDocs())
            if (d->GetPathName() == path)
                doc = d;
        if (!doc || doc->Views().empty())
            return nullptr;
        auto* view = dynamic_cast<CTraceView*>(doc->Views()[0]);
        if (!view || !WaitFor([&] { return view->IsInitialised(); }))
            return nullptr;
        return view;
    }
    // A live trace uploaded from a scripted instrument: the header, the
    // header data list (first sample and value of each group), empty
    // filters and every block the trace asks for; with the run's setup
    // when one is given, as a run of the analyzer attaches it. Its view once
    // initialised.
    CTraceView* UploadScripted(tracetest::RecordingSender& sender, const tracetest::ScriptedTrace& script,
                               const std::vector<std::array<std::uint32_t, 2>>& groups, const CSetup* setup = nullptr)
    {
        using namespace tracetest;
        CTraceDoc* doc = CTraceDoc::OpenForDownload(*app->GetDocTemplate(res::IDR_TRACE));
        if (!doc || doc->Views().empty())
            return nullptr;
        if (setup)
            doc->AttachSetup(setup, 0, 0, 0);
        auto* view = dynamic_cast<CTraceView*>(doc->Views()[0]);
        sender.Reset();
        if (!view || !doc->GetTrace().OpenCacheFile(&sender))
            return nullptr;
        const auto send = [&](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
            doc->GetTrace().OnDeviceMessage(Reply(command, payload));
        };
        send(HOST_CMD_TRACE_301, script.Header());
        send(HOST_CMD_TRACE_302, ScriptedTrace::Table(groups));
        send(HOST_CMD_TRACE_303, ScriptedTrace::Table({{5, 2}}));
        send(HOST_CMD_TRACE_304, ScriptedTrace::Table({{20, 1}}));
        std::set<std::uint32_t> answered;
        const bool done = WaitFor([&] {
            for (const Request& r : sender.Requests())
                if (r.command == HOST_CMD_TRACE_305 && answered.insert(r.Word(0)).second)
                    send(HOST_CMD_TRACE_305, script.Block(r.Word(0), std::min(r.Word(1), script.length - 1)));
            return (view->IsInitialised() && doc->GetTrace().IsComplete()) || doc->GetTrace().IsFailed();
        });
        return done && view->IsInitialised() ? view : nullptr;
    }
    static QString Text(CTraceGrid* g, int col, std::int32_t row)
    {
        uikit::GridCell cell;
        g->GetCell(col, row, &cell);
        return cell.GetText();
    }
};

} // namespace qbtest
