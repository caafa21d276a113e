#pragma once
// The program started with a parallel-bus trace opened by File > Open: the
// trace documents, golden traces of a bus and sampling mode, cell texts.

#include "app/ui/AppFixture.h"

#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/GridCell.h"

#include <QAction>
#include <QApplication>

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
    static QString Text(CTraceGrid* g, int col, std::int32_t row)
    {
        uikit::GridCell cell;
        g->GetCell(col, row, &cell);
        return cell.GetText();
    }
};

} // namespace qbtest
