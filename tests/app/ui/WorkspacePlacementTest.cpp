// Where a window of a workspace comes back: one saved minimised whose
// normal rectangle the workspace never saw comes back, once restored, at a
// usable size inside the main frame's window area, not at the size of a
// minimised window.

#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "support/BoardRecord.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/View.h"

#include <QMdiArea>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

class WorkspacePlacementTest : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{!chosen.empty(), chosen, 1};
        });
        HwInfo_T r = qbtest::SimulatorBoardRecord(0, kProductPci);
        r.capabilityFlags = kHwCapSimulator;
        SendBoardRecord(r);
        CloseAll();
        Frame()->GetWorkSpaceBar()->SetModified(false);
    }
    void TearDown() override
    {
        answer = uikit::IDNO;
        if (Frame())
            CloseAll();
        AppFixture::TearDown();
    }
    void CloseAll()
    {
        for (const auto& t : app->DocTemplates())
            t->CloseAllDocuments();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    uikit::MdiChildFrame* OnlySetupWindow() const
    {
        auto setups = DocumentsOf<uikit::Document>(res::IDR_SETUP);
        if (setups.size() != 1 || setups[0]->Views().empty())
            return nullptr;
        return uikit::MdiChildFrame::FrameOf(setups[0]->Views().front());
    }
    std::string chosen;
};

TEST_F(WorkspacePlacementTest, AWindowNeverSeenNormalComesBackAtAUsableSize)
{
    std::filesystem::create_directories(env.Path("setups"));
    std::filesystem::create_directories(env.Path("ws"));
    uikit::Document* doc = app->GetDocTemplate(res::IDR_SETUP)->OpenDocumentFile({});
    ASSERT_TRUE(doc->DoSave(env.Path("setups/a.stp")));
    // The size a minimised window has here.
    uikit::MdiChildFrame* frame = OnlySetupWindow();
    ASSERT_NE(frame, nullptr);
    frame->showMinimized();
    QApplication::processEvents();
    const QRect minimised = frame->geometry();
    ASSERT_FALSE(minimised.isEmpty());
    answer = uikit::IDNO;
    CloseAll();
    ASSERT_EQ(OnlySetupWindow(), nullptr);

    // A workspace whose window was saved minimised at that rectangle: its
    // normal one was never known.
    {
        std::ofstream out(env.Path("ws/old.wsp"), std::ios::binary);
        out << "Quorbit Workspace File 4\n\n[Analyzer Setup]\n1 X " << minimised.left() << ',' << minimised.top()
            << ',' << minimised.right() + 1 << ',' << minimised.bottom() + 1 << ",-1,-1,2,0 ../setups/a.stp\n";
    }
    chosen = env.Path("ws/old.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Open Workspace..."}));
    frame = OnlySetupWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMinimized());

    // Saved again and opened again, restored by the user.
    chosen = env.Path("ws/new.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace As..."}));
    answer = uikit::IDNO;
    ASSERT_TRUE(ChooseMenu({"File", "Close Workspace"}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(OnlySetupWindow(), nullptr);
    ASSERT_TRUE(ChooseMenu({"File", "Open Workspace..."}));
    frame = OnlySetupWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMinimized());
    frame->showNormal();
    QApplication::processEvents();

    const QRect r = frame->geometry();
    const QRect area(QPoint(0, 0), Frame()->MdiArea()->viewport()->size());
    EXPECT_GT(r.height(), 2 * minimised.height()) << r.width() << "x" << r.height();
    EXPECT_GT(r.width(), minimised.width()) << r.width() << "x" << r.height();
    EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
                                  << area.width() << "x" << area.height() << " min " << minimised.x() << ","
                                  << minimised.y() << " " << minimised.width() << "x" << minimised.height();
}

// A window tiled small when the workspace was written (nine windows in a
// small main window) opens no smaller than a window the program opens,
// inside the window area.
TEST_F(WorkspacePlacementTest, AWindowSavedTinyOpensAtLeastTwoHundredByOneHundred)
{
    std::filesystem::create_directories(env.Path("setups"));
    std::filesystem::create_directories(env.Path("ws"));
    uikit::Document* doc = app->GetDocTemplate(res::IDR_SETUP)->OpenDocumentFile({});
    ASSERT_TRUE(doc->DoSave(env.Path("setups/a.stp")));
    answer = uikit::IDNO;
    CloseAll();
    struct Case {
        int width, height;
    };
    // Written out: too narrow, too low, both, and one just large enough.
    const Case cases[] = {{168, 565}, {520, 40}, {12, 9}, {200, 100}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string file = env.Path("ws/tiny" + std::to_string(n++) + ".wsp");
        {
            std::ofstream out(file, std::ios::binary);
            out << "Quorbit Workspace File 4\n\n[Analyzer Setup]\n1 X 10,20," << 10 + c.width << ',' << 20 + c.height
                << ",-1,-1,1,0 ../setups/a.stp\n";
        }
        chosen = file;
        ASSERT_TRUE(ChooseMenu({"File", "Open Workspace..."}));
        uikit::MdiChildFrame* frame = OnlySetupWindow();
        ASSERT_NE(frame, nullptr);
        QApplication::processEvents();
        const QRect r = frame->geometry();
        const QRect area(QPoint(0, 0), Frame()->MdiArea()->viewport()->size());
        EXPECT_GE(r.width(), 200);
        EXPECT_GE(r.height(), 100);
        EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        answer = uikit::IDNO;
        ASSERT_TRUE(ChooseMenu({"File", "Close Workspace"}));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(OnlySetupWindow(), nullptr);
    }
}

} // namespace
