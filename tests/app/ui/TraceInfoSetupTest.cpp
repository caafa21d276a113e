// View > Trace Info... with "Show Setup used to capture trace": the setup
// window that opens is built for the bus the trace was captured on, which
// need not be the connected board's (a VME trace opened with a PCI board,
// or with no board): its sub-setup tabs are the trace's.

#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"

#include "setup/analyzer/CSetup.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BoardRecord.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/ui/CTraceInfoDlg.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QTabWidget>

namespace {

class TraceInfoSetup : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        qbtest::RegisterBusModels();
        ASSERT_TRUE(Start({}));
    }
    void TearDown() override
    {
        modalAnswer = {};
        answer = uikit::IDNO;
        if (app)
            for (const auto& t : app->DocTemplates())
                t->CloseAllDocuments();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppFixture::TearDown();
    }
    bool Activate(uikit::Document* doc, uikit::View* view)
    {
        for (uikit::MdiChildFrame* child : Frame()->ChildFrames())
            if (child->GetDocument() == doc)
                Frame()->MdiArea()->setActiveSubWindow(child);
        return WaitFor([&] { return Frame()->ActiveView() == view; });
    }
};

TEST_F(TraceInfoSetup, TheSetupWindowHasTheTracesSubSetups)
{
    struct Case {
        const char* what;
        int product;              // the board connected, or -1 for none
        std::uint32_t traceBus;   // 0 PCI, 1 PCI-X, 2 VME
        std::size_t tabs;
    };
    // The sampling modes of each bus, written out: PCI and PCI-X have
    // three, VME two.
    const Case cases[] = {
        {"PCI-X trace, no board", -1, 1, 3},
        {"VME trace, PCI board", kProductPci, 2, 2},
        {"PCI trace, VME board", kProductVme, 0, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.product >= 0)
            SendBoardRecord(qbtest::SimulatorBoardRecord(0, c.product));
        const std::string trc = env.Path("capture" + std::to_string(n) + ".trc");
        ASSERT_TRUE(qbtest::WriteGoldenBytes(trc, qbtest::GoldenFileBytes(qbtest::MakeGoldenTrace(c.traceBus, 64))));
        auto* traceDoc = dynamic_cast<CTraceDoc*>(app->GetDocTemplate(res::IDR_TRACE)->OpenDocumentFile(trc, true));
        ASSERT_NE(traceDoc, nullptr);
        ASSERT_TRUE(WaitFor([&] { return traceDoc->GetTrace().IsComplete(); }));
        ASSERT_TRUE(Activate(traceDoc, traceDoc->Views().front()));
        const std::size_t setupsBefore = DocumentsOf<CSetupDoc>(res::IDR_SETUP).size();

        // The user ticks the setup box and presses OK; the text view that
        // follows is closed.
        modalAnswer = [](QDialog& d) -> std::optional<int> {
            if (auto* info = qobject_cast<CTraceInfoDlg*>(&d)) {
                info->SetupBox()->setChecked(true);
                info->accept();
                return info->result();
            }
            d.reject();
            return d.result();
        };
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(ChooseMenu({"View", "Trace Info..."})) << Frame()->ExecuteCommand(34213);
        modalAnswer = {};

        std::vector<CSetupDoc*> setups = DocumentsOf<CSetupDoc>(res::IDR_SETUP);
        ASSERT_EQ(setups.size(), setupsBefore + 1) << dialogs.size() << (dialogs.empty() ? "" : dialogs.back())
                                                   << boxes.size() << (boxes.empty() ? "" : boxes.back().text);
        CSetupDoc* shown = setups.back();
        const CSetup& setup = shown->GetSetup();
        EXPECT_EQ(setup.GetBusType(), qbtest::GoldenModelBus(c.traceBus));
        ASSERT_EQ(static_cast<std::size_t>(setup.GetSubSetupCount()), c.tabs);
        CSetupView* view = shown->GetSetupView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetTabs(), nullptr);
        ASSERT_EQ(static_cast<std::size_t>(view->GetTabs()->count()), c.tabs);
        for (int t = 0; t < view->GetTabs()->count(); ++t)
            EXPECT_EQ(view->GetTabs()->tabText(t).toStdString(), setup.GetSubSetup(t)->GetName()) << t;
        // Every page works: the user pages through the tabs.
        for (int t = 0; t < view->GetTabs()->count(); ++t) {
            view->GetTabs()->setCurrentIndex(t);
            QApplication::processEvents();
        }
        view->Refresh();

        answer = uikit::IDNO;
        shown->OnCloseDocument();
        traceDoc->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++n;
    }
}

} // namespace
