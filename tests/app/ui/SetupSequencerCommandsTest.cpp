// The sequencer pane of a new analyzer setup in the program: the toolbar's
// zoom reaches the diagram of the sequencer shown, OK of the customize
// dialog gives the sequencer text its font from the settings again, Edit >
// Undo and Redo follow the sequencer's undo stack, and the File menu's
// template commands reach the setup window.

#include "app/ui/AppFixture.h"

#include "app/Profile.h"
#include "comm/Message.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizeSetupPage.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "platform/Files.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerDiagramView.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BoardRecord.h"
#include "uikit/FileDialog.h"

#include <QAction>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class SetupSequencerCommandsTest : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    // A PCI board record: the program opens a new analyzer setup for it.
    CSetupDoc* NewPciSetup()
    {
        SendBoardRecord(qbtest::SimulatorBoardRecord(0));
        const auto docs = DocumentsOf<CSetupDoc>(res::IDR_SETUP);
        return docs.empty() ? nullptr : docs[0];
    }
};

TEST_F(SetupSequencerCommandsTest, ToolbarZoomReachesTheDiagramShown)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetSetupView(), nullptr);
    CSequencerView* pane = doc->GetSetupView()->GetSequencerView(0);
    ASSERT_NE(pane, nullptr);
    pane->SetActiveIndex(1);
    CSequencerDiagramView* diagram = pane->GetDiagramView(1);
    ASSERT_EQ(diagram->GetZoom(), 100);
    Frame()->UpdateCommandUI();
    QAction* in = Frame()->CommandAction(res::ID_TRACE_ZOOM_IN);
    QAction* out = Frame()->CommandAction(res::ID_TRACE_ZOOM_OUT);
    ASSERT_TRUE(Frame()->QueryCommand(res::ID_TRACE_ZOOM_IN).enabled);
    in->trigger();
    in->trigger();
    EXPECT_EQ(diagram->GetZoom(), 120);
    out->trigger();
    EXPECT_EQ(diagram->GetZoom(), 110);
    EXPECT_EQ(pane->GetDiagramView(0)->GetZoom(), 100) << "only the sequencer shown zooms";
}

TEST_F(SetupSequencerCommandsTest, CustomizeOkGivesTheSequencerTextItsFont)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    CSequencerView* pane = doc->GetSetupView()->GetSequencerView(0);
    ASSERT_NE(pane, nullptr);
    CSequecerEditView* text = pane->GetTextEditView(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font().family(), "Courier");   // the setting's default
    CCustomizeManager* customize = Frame()->GetCustomizeManager();
    ASSERT_NE(customize, nullptr);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_CUSTOMIZE));
    ASSERT_TRUE(customize->ActivatePage(customize->GetSetupPage()));
    CFontPickerButton::SetFontDialogResponder(
        [](CFontPickerButton&, const QFont&) { return QFont(QStringLiteral("DejaVu Sans Mono"), 10); });
    customize->GetSetupPage()->SeqTextFontButton()->click();
    CFontPickerButton::SetFontDialogResponder({});
    EXPECT_EQ(text->font().family(), "Courier");   // not before OK or Apply
    customize->OkButton()->click();
    for (int page : {0, 1})
        EXPECT_EQ(pane->GetTextEditView(page)->font().family(), "DejaVu Sans Mono") << page;
}

TEST_F(SetupSequencerCommandsTest, EditMenuUndoAndRedoFollowTheSequencersUndoStack)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    CSequencerView* pane = doc->GetSetupView()->GetSequencerView(0);
    ASSERT_NE(pane, nullptr);
    pane->SetActiveIndex(1);
    CSequecerEditView* text = pane->GetTextEditView(1);
    ASSERT_NE(text, nullptr);
    // Where the user finds them, with their keys.
    const struct {
        std::vector<std::string> path;
        const char* caption;
        QKeySequence key;
    } items[] = {{{"Edit", "Undo"}, "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
                 {{"Edit", "Redo"}, "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y)}};
    for (const auto& item : items) {
        QAction* action = MenuItem(item.path);
        ASSERT_NE(action, nullptr) << item.caption;
        EXPECT_EQ(action->text().toStdString(), item.caption);
        EXPECT_EQ(action->shortcut(), item.key) << item.caption;
    }

    Frame()->show();
    Frame()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Frame(); }));
    text->setFocus();
    ASSERT_TRUE(WaitFor([&] { return text->hasFocus(); }));
    ASSERT_EQ(text->SelectLine(2), 1);
    CSequencer* sequencer = doc->GetSetup().GetSequencer(0, 1);
    ASSERT_NE(sequencer, nullptr);
    const std::string program = sequencer->GetText();
    EXPECT_FALSE(ChooseMenu({"Edit", "Undo"})) << "nothing to undo yet";
    EXPECT_FALSE(ChooseMenu({"Edit", "Redo"}));

    // A statement deleted, undone and redone through the menu.
    QTest::keyClick(text, Qt::Key_Delete);
    const std::string deleted = sequencer->GetText();
    ASSERT_NE(deleted, program);
    EXPECT_FALSE(ChooseMenu({"Edit", "Redo"}));
    ASSERT_TRUE(ChooseMenu({"Edit", "Undo"}));
    EXPECT_EQ(sequencer->GetText(), program);
    EXPECT_FALSE(ChooseMenu({"Edit", "Undo"})) << "the one change is undone";
    ASSERT_TRUE(ChooseMenu({"Edit", "Redo"}));
    EXPECT_EQ(sequencer->GetText(), deleted);
    EXPECT_FALSE(ChooseMenu({"Edit", "Redo"}));

    // The menu's keys do the same.
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sequencer->GetText(), program);
    QTest::keyClick(text, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(sequencer->GetText(), deleted);
}

TEST_F(SetupSequencerCommandsTest, TheFileMenusTemplateCommandsReachTheSetupWindow)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    CEventPatternInterface* patterns = doc->GetEventPatternInterface();
    ASSERT_NE(patterns, nullptr);
    const int fields = patterns->GetFieldCount(0, 1);
    ASSERT_GT(fields, 2);
    const std::string path = env.Path("setup.tpl");
    std::vector<std::string> titles;
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        titles.push_back(r.title);
        uikit::FileDialogResult result;
        result.accepted = true;
        result.path = path;
        return result;
    });
    // One field fewer, saved as a template.
    ASSERT_TRUE(patterns->RemoveFieldFromAll(0, 1));
    ASSERT_TRUE(ChooseMenu({"File", "Save Template..."}));
    ASSERT_TRUE(plat::FileExists(path));
    // The bus model's layout again.
    ASSERT_TRUE(ChooseMenu({"File", "Load Default Template"}));
    EXPECT_EQ(patterns->GetFieldCount(0, 1), fields);
    // The template's.
    ASSERT_TRUE(ChooseMenu({"File", "Load Template..."}));
    EXPECT_EQ(patterns->GetFieldCount(0, 1), fields - 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"Save Template", "Load Template"}));
    EXPECT_TRUE(boxes.empty());
}

} // namespace

namespace {

// The sequencer pane of a setup window opens with room for its text and
// diagram: under the event list it gets a good part of the window's height,
// and its text column a third of the page's width, not a few pixels. A
// split the user moves stays when the sequencer pages are built anew.
TEST_F(SetupSequencerCommandsTest, TheSequencerPaneOpensWithRoomAndKeepsTheUsersSplit)
{
    Frame()->resize(1200, 900);
    Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    CSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    QWidget* child = view->window() == Frame() ? view->parentWidget() : view->window();
    while (child && !child->inherits("QMdiSubWindow"))
        child = child->parentWidget();
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return view->height() > 500; }));
    QApplication::processEvents();
    CSequencerView* pane = view->GetSequencerView(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane->GetPage(0) && pane->GetPage(0)->property("columnsSized").toBool(); }));
    EXPECT_GE(pane->height(), 200) << "the sequencer pane is squeezed under the events";
    QSplitter* page = pane->GetPage(0);
    const int text = pane->GetTextEditView(0)->width();
    EXPECT_NEAR(text, page->width() / 3, page->handleWidth() + 2) << "text column of " << page->width();

    // The user drags the split to the middle.
    QSplitterHandle* handle = page->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    const int to = page->width() / 2 - text;
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(to, 0)), handle->mapToGlobal(QPointF(grip + QPoint(to, 0))),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(to, 0));
    const int moved = pane->GetTextEditView(0)->width();
    ASSERT_NEAR(moved, page->width() / 2, 12) << "the drag moved the split";
    // The pages are built anew (as after a change of the setup's sequencers).
    pane->Reload();
    ASSERT_TRUE(WaitFor([&] { return pane->GetPage(0) && pane->GetPage(0)->property("columnsSized").toBool(); }));
    EXPECT_NEAR(pane->GetTextEditView(0)->width(), moved, pane->GetPage(0)->handleWidth() + 2);
}

} // namespace

namespace {

// Drags a splitter's first handle by the given distance along the splitter,
// as the user does with the mouse.
void DragHandle(QSplitter* splitter, int by)
{
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    const QPoint to = grip + (splitter->orientation() == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), handle->mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}

// The sampling mode of a PCI setup is chosen by the tab of its sub-setup
// under the window. The split the user made between the event list and the
// sequencer pane, and between the sequencer's text and diagram, stays when
// another sampling mode is shown and when the first is shown again.
TEST_F(SetupSequencerCommandsTest, TheUsersSplitStaysAcrossASamplingModeChange)
{
    Frame()->resize(1200, 900);
    Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    CSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTabbed());
    QTabWidget* modes = view->GetTabs();
    ASSERT_GE(modes->count(), 2);
    QWidget* child = view->parentWidget();
    while (child && !child->inherits("QMdiSubWindow"))
        child = child->parentWidget();
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return view->height() > 500; }));
    CSequencerView* first = view->GetSequencerView(0);
    ASSERT_TRUE(WaitFor([&] { return first->GetPage(0) && first->GetPage(0)->property("columnsSized").toBool(); }));

    // The user gives the sequencer pane more room and the text half the page.
    auto* rows = qobject_cast<QSplitter*>(modes->widget(0));
    ASSERT_NE(rows, nullptr);
    const int paneBefore = first->height();
    DragHandle(rows, -120);
    QApplication::processEvents();
    const int pane = first->height();
    ASSERT_NEAR(pane, paneBefore + 120, 6) << "the drag moved the split";
    QSplitter* columns = first->GetPage(first->GetActiveIndex());
    const int textBefore = first->GetTextEditView(first->GetActiveIndex())->width();
    DragHandle(columns, columns->width() / 2 - textBefore);
    QApplication::processEvents();
    const double textShare = static_cast<double>(first->GetTextEditView(first->GetActiveIndex())->width()) /
                             (columns->width() - columns->handleWidth());
    ASSERT_NEAR(textShare, 0.5, 0.03) << "the drag moved the text column";

    // Another sampling mode, chosen by its tab.
    for (int mode : {1, 0}) {
        QTabBar* bar = modes->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(mode).center());
        ASSERT_EQ(modes->currentIndex(), mode);
        CSequencerView* shown = view->GetSequencerView(mode);
        ASSERT_TRUE(WaitFor([&] {
            QSplitter* page = shown->GetPage(shown->GetActiveIndex());
            return shown->isVisible() && page && page->property("columnsSized").toBool();
        })) << mode;
        QApplication::processEvents();
        EXPECT_NEAR(shown->height(), pane, 3) << "the sequencer pane's height in mode " << mode;
        QSplitter* page = shown->GetPage(shown->GetActiveIndex());
        const double share = static_cast<double>(shown->GetTextEditView(shown->GetActiveIndex())->width()) /
                             (page->width() - page->handleWidth());
        EXPECT_NEAR(share, textShare, 0.02) << "the text column's share in mode " << mode;
    }
}

} // namespace
