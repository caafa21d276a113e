// Window > Windows... on the Window toolbar: its button's tooltip and its
// prompt in the status bar while the mouse rests on it.
#include "app/ui/AppFixture.h"

#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace {

using qbtest::AppFixture;

class WindowListCommandTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        Frame()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    }
};

TEST_F(WindowListCommandTest, TooltipAndPromptOfTheToolbarButton) {
    QAction* action = Frame()->CommandAction(res::ID_WINDOW_LIST);
    ASSERT_NE(action, nullptr);
    // The toolbar button: the mouse rests on it.
    uikit::ToolBar* bar = nullptr;
    for (uikit::ToolBar* b : Frame()->ToolBars())
        if (b->ResourceId() == res::IDR_TB_WINDOW) bar = b;
    ASSERT_NE(bar, nullptr);
    bar->show();
    QApplication::processEvents();
    QWidget* button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QPoint at = button->rect().center();
    QTest::mouseMove(button, at);
    QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "Windows List");
    QToolTip::hideText();
    // The prompt while the pointer is on the button.
    Frame()->ShowCommandPrompt(res::ID_WINDOW_LIST, bar);
    EXPECT_EQ(Frame()->GetStatusBar()->MessageText().toStdString(), "Manages the currently open windows.");
}

} // namespace
