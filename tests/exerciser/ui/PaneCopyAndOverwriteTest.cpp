// The command pane's Copy with the output log focused (the log's selection
// goes to the clipboard), and the status bar's OVR indicator (59140), which
// the pane enables while the command line has the focus and overwrites.
#include "ExerciserWindowTestSupport.h"

#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace exerui {
namespace {

class PaneCopyAndOverwrite : public ExerciserWindowFixture {
protected:
    bool Enabled(unsigned id) {
        uikit::CmdUI ui(id);
        EXPECT_TRUE(Pane()->OnUpdateCmdUI(ui)) << id;
        return ui.enabled;
    }
};

TEST_F(PaneCopyAndOverwrite, CopyTakesTheOutputLogsSelectionWhileTheLogHasTheFocus) {
    Open();
    frame->resize(800, 600);
    frame->show();
    CExerciserOutputWnd* log = frame->Output();
    log->WriteText("00001000: 12345678 9ABCDEF0");
    log->WriteText("second line");
    QApplication::processEvents();
    log->setFocus();
    EXPECT_FALSE(Enabled(res::ID_EDIT_COPY));   // nothing selected yet
    // A drag over the first characters of the first line.
    const int h = log->LineHeight(), w = log->CharWidth();
    ASSERT_GT(h, 0);
    QWidget* area = log->viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(1, h / 2));
    QTest::mouseMove(area, QPoint(1 + 8 * w, h / 2));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(1 + 8 * w, h / 2));
    ASSERT_TRUE(log->HasSelection());
    const QString selected = log->GetSelectedText();
    ASSERT_FALSE(selected.isEmpty());
    log->setFocus();
    EXPECT_TRUE(Enabled(res::ID_EDIT_COPY));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_TRUE(Pane()->OnCmdMsg(res::ID_EDIT_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), selected);
    EXPECT_TRUE(QString::fromStdString(log->Lines().LineText(0)).startsWith(selected)) << selected.toStdString();
    // With the command line focused, Copy is the line's again.
    Edit()->setFocus();
    EXPECT_FALSE(Enabled(res::ID_EDIT_COPY));
    Type("scan");
    Edit()->selectAll();
    EXPECT_TRUE(Enabled(res::ID_EDIT_COPY));
    EXPECT_TRUE(Pane()->OnCmdMsg(res::ID_EDIT_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("scan"));
}

TEST_F(PaneCopyAndOverwrite, OverwriteIndicatorFollowsTheCommandLinesMode) {
    Open();
    frame->show();
    Edit()->setFocus();
    EXPECT_FALSE(Enabled(res::ID_INDICATOR_OVR));   // insert mode
    QTest::keyClick(Edit(), Qt::Key_Insert);
    EXPECT_TRUE(Edit()->IsOverwrite());
    EXPECT_TRUE(Enabled(res::ID_INDICATOR_OVR));
    // The log focused: off, though the line still overwrites.
    frame->Output()->setFocus();
    EXPECT_FALSE(Enabled(res::ID_INDICATOR_OVR));
    Edit()->setFocus();
    EXPECT_TRUE(Enabled(res::ID_INDICATOR_OVR));
    QTest::keyClick(Edit(), Qt::Key_Insert);
    EXPECT_FALSE(Edit()->IsOverwrite());
    EXPECT_FALSE(Enabled(res::ID_INDICATOR_OVR));
}

} // namespace
} // namespace exerui
