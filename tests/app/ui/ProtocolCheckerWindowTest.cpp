// The protocol checker window as a user meets it: File > New on a board,
// the checks in the grouped grid, the classic grid and the tree, clicks,
// keys and the context menu, the selection sent to the instrument, the
// checker's replies, Run Protocol Checker, and the .pck file saved and
// opened again.

#include "app/ui/AppFixture.h"
#include "app/ui/HelpWindow.h"
#include "platform/Files.h"
#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "app/ui/MainFrameTestPeer.h"
#include "checker/protocol/BatCheckTree.h"
#include "comm/CommDispatcher.h"
#include "checker/protocol/ui/BatRunWorkspace.h"
#include "checker/protocol/ui/CBATOptionsControlPropPg.h"
#include "checker/protocol/ui/CBATOptionsOperatingModesPropPg.h"
#include "checker/protocol/ui/CBATOptionsPropSheet.h"
#include "checker/protocol/ui/CBATgrid.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "checker/protocol/ui/CBatView.h"
#include "grid/ui/CBATtree.h"
#include "model/ProtocolRuleRecord.h"
#include "panes/options/ui/CCustomizeBatPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "uikit/MdiChildFrame.h"
#include "support/BoardRecord.h"
#include "support/PdfText.h"
#include "uikit/StatusBar.h"
#include "support/WidgetImage.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QCheckBox>
#include <QClipboard>
#include <QPrinter>
#include <QContextMenuEvent>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace {

using qbtest::AppFixture;

struct Sent {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
};

class ProtocolCheckerWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        Frame()->SetSendObserver([this](const CMessage& m) {
            Sent s{m.GetCommand(), {}};
            if (m.GetPayloadLength()) s.payload.assign(m.GetPayload(), m.GetPayload() + m.GetPayloadLength());
            sent.push_back(s);
        });
    }
    void TearDown() override {
        if (Frame()) Frame()->SetSendObserver({});
        AppFixture::TearDown();
    }
    // The board the frame is connected to.
    void Connect(int busType) {
        CMainFrameTestPeer peer(*Frame());
        peer.SetHwInfo(qbtest::SimulatorBoardRecord(busType));
        peer.SetConnectionState(1);
    }
    // File > New, "Protocol Checker" chosen on the Files page, OK.
    pchk::CBatView* NewChecker() {
        modalAnswer = [](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == "Protocol Checker") list->setCurrentRow(i);
            sheet->FilesPage().FileNameEdit()->setText(QString());
            sheet->OkButton()->click();
            return dialog.result();
        };
        const std::size_t before = Docs().size();
        if (!ChooseMenu({"File", "New..."})) return nullptr;
        modalAnswer = {};
        if (Docs().size() != before + 1) return nullptr;
        pchk::CBatView* view = Docs().back()->FirstView();
        if (view) QApplication::processEvents();
        return view;
    }
    // A reply of the instrument, delivered as the dispatcher delivers it.
    void Reply(std::uint16_t command, const std::vector<std::uint8_t>& payload) {
        Frame()->GetDispatcher()->Route(new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()),
                                                     payload.empty() ? nullptr : payload.data()));
        QApplication::processEvents();
    }
    std::vector<pchk::CBatDocument*> Docs() const { return DocumentsOf<pchk::CBatDocument>(res::IDR_PROTOCOL_CHECKER); }
    int Count(std::uint16_t command) const {
        int n = 0;
        for (const Sent& s : sent) n += s.command == command;
        return n;
    }
    const Sent* Last(std::uint16_t command) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->command == command) return &*it;
        return nullptr;
    }
    static bool Bit(const std::vector<std::uint8_t>& bytes, int bit) {
        return bit >= 0 && static_cast<std::size_t>(bit / 8) < bytes.size() && ((bytes[bit / 8] >> (bit % 8)) & 1);
    }
    // The point inside a grid cell x pixels from its left edge.
    static QPoint CellPoint(pchk::CBATgrid* grid, int col, std::int32_t row, int x) {
        QRect rect;
        grid->GetCellRect(col, row, &rect);
        return QPoint(rect.left() + x, rect.center().y());
    }
    QMenu* RightClick(pchk::CBATgrid* grid, int col, std::int32_t row) {
        const QPoint p = CellPoint(grid, col, row, 30);
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, p);
        QApplication::processEvents();
        return grid->window()->findChild<QMenu*>(QStringLiteral("ProtocolCheckerMenu"));
    }
    // The context menu of the view's visible presentation, as a right click opens it.
    QMenu* ContextMenu(pchk::CBatView* view) {
        if (view->GetViewMode() != pchk::CBatView::kTree)
            return RightClick(view->GetViewMode() == pchk::CBatView::kClassic ? view->ClassicGrid() : view->GroupedGrid(), 0, 0);
        grid::CBATtree* tree = view->Tree();
        const QPoint p = tree->visualItemRect(tree->topLevelItem(0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, tree->viewport()->mapToGlobal(p));
        QApplication::sendEvent(tree->viewport(), &event);
        QApplication::processEvents();
        return view->window()->findChild<QMenu*>(QStringLiteral("ProtocolCheckerMenu"));
    }
    static QMenu* SubMenu(QMenu* menu, const QString& caption) {
        if (!menu) return nullptr;
        for (QAction* a : menu->actions())
            if (a->menu() && Caption(a) == caption) return a->menu();
        return nullptr;
    }
    // The frame on screen and active, so that its keys reach it.
    bool ShowActive() {
        Frame()->show();
        Frame()->activateWindow();
        return QTest::qWaitForWindowActive(Frame());
    }
    // A new checker on the board's bus, its grouped grid on the first check
    // and the window active; null when that fails.
    pchk::CBATgrid* OnTheFirstCheck(int busType) {
        Connect(busType);
        pchk::CBatView* view = NewChecker();
        if (!view) return nullptr;
        pchk::CBATgrid* grid = view->GroupedGrid();
        grid->GotoCell(0, 0);
        return ShowActive() ? grid : nullptr;
    }
    std::vector<Sent> sent;
};

TEST_F(ProtocolCheckerWindowTest, PcieDoubleClickTogglesTheArrowUnderThePointer) {
    Connect(4);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBatDocument* doc = view->GetBatDocument();
    ASSERT_EQ(doc->Setup().CheckMask().size(), 96u);
    pchk::CBATgrid* grid = view->GroupedGrid();
    ASSERT_TRUE(grid->isVisible());
    const ProtocolRuleRecord* node = grid->Node(0, 0);
    ASSERT_NE(node, nullptr);
    const int bit = node->id2;
    EXPECT_EQ(grid->GetCellState(0, 0, 0), 2);
    EXPECT_EQ(grid->GetCellState(0, 0, 1), 2);
    EXPECT_FALSE(doc->IsModified());
    sent.clear();

    // 5 pixels in: the first direction goes off, the second stays.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(grid, 0, 0, 5));
    EXPECT_EQ(grid->GetCellState(0, 0, 0), 1);
    EXPECT_EQ(grid->GetCellState(0, 0, 1), 2);
    ASSERT_EQ(Count(HOST_CMD_PCHK_SELECT), 1);
    const Sent* select = Last(HOST_CMD_PCHK_SELECT);
    ASSERT_EQ(select->payload.size(), 97u);
    EXPECT_EQ(select->payload[0], 96);
    const std::vector<std::uint8_t> mask(select->payload.begin() + 1, select->payload.end());
    EXPECT_FALSE(Bit(mask, bit));
    EXPECT_TRUE(Bit(mask, bit + 384));
    EXPECT_TRUE(doc->IsModified());

    // 20 pixels in: the second direction; 30: both.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(grid, 0, 0, 20));
    EXPECT_EQ(grid->GetCellState(0, 0, 0), 1);
    EXPECT_EQ(grid->GetCellState(0, 0, 1), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(grid, 0, 0, 30));
    EXPECT_EQ(grid->GetCellState(0, 0, 0), 2);
    EXPECT_EQ(grid->GetCellState(0, 0, 1), 2);
    EXPECT_EQ(Count(HOST_CMD_PCHK_SELECT), 3);
    EXPECT_TRUE(doc->Setup().IsCheckEnabled(bit));
    EXPECT_TRUE(doc->Setup().IsCheckEnabled(bit + 384));
}

TEST_F(ProtocolCheckerWindowTest, AGroupHeadingSwitchesItsColumnWithOneSelection) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBatDocument* doc = view->GetBatDocument();
    pchk::CBATgrid* grid = view->GroupedGrid();
    std::set<int> columnBits;
    for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r)
        if (const ProtocolRuleRecord* n = grid->Node(0, r)) columnBits.insert(n->id2);
    ASSERT_FALSE(columnBits.empty());
    EXPECT_EQ(grid->GetCellState(0, -1, 0), 2);
    sent.clear();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(grid, 0, -1, 30));
    ASSERT_EQ(Count(HOST_CMD_PCHK_SELECT), 1);
    const Sent* select = Last(HOST_CMD_PCHK_SELECT);
    ASSERT_EQ(select->payload.size(), 7u);
    EXPECT_EQ(select->payload[0], 6);
    const std::vector<std::uint8_t> mask(select->payload.begin() + 1, select->payload.end());
    for (int b : columnBits) EXPECT_FALSE(Bit(mask, b)) << b;
    // The other groups' checks stay on.
    if (const ProtocolRuleRecord* other = grid->Node(1, 0)) {
        EXPECT_TRUE(Bit(mask, other->id2));
    }
    EXPECT_EQ(grid->GetCellState(0, -1, 0), 1);
    for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r)
        if (grid->Node(0, r)) {
            EXPECT_EQ(grid->GetCellState(0, r, 0), 1) << r;
        }
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ProtocolCheckerWindowTest, ViolationsTurnTheirChecksAndTheHeadingRed) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBatDocument* doc = view->GetBatDocument();
    pchk::CBATgrid* grid = view->GroupedGrid();
    const ProtocolRuleRecord* first = grid->Node(0, 0);
    const ProtocolRuleRecord* second = grid->Node(0, 1);
    ASSERT_TRUE(first && second);
    // The checker reports the first check of the column as violated.
    std::vector<std::uint8_t> violations(7, 0);
    violations[0] = 6;
    violations[1 + first->id / 8] = static_cast<std::uint8_t>(1u << (first->id % 8));
    Reply(HOST_CMD_PCHK_406, violations);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetCellState(0, 0, 0), 5);
    EXPECT_EQ(grid->GetCellState(0, -1, 0), 5);   // every check enabled, one violated
    // The heading shows its red lamp beside the group's name.
    {
        QRect heading;
        grid->GetCellRect(0, -1, &heading);
        const QImage picture = qbtest::WidgetImage(*grid->viewport(), heading);
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < std::min(picture.width(), 20); ++x) {
                const QColor c = picture.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        EXPECT_GT(red, 10) << "no red lamp in the heading";
    }
    // Another check of the column switched off: some disabled, one violated.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(grid, 0, 1, 30));
    EXPECT_EQ(grid->GetCellState(0, 1, 0), 1);
    EXPECT_EQ(grid->GetCellState(0, -1, 0), 6);
    // The checker's triggered status turns status bar pane 8 red.
    Reply(HOST_CMD_PCHK_STATUS, {1, 0, 0, 0});
    ASSERT_TRUE(Frame()->GetStatusBar()->HasPaneBitmap(8));
    // The status that clears: no red left.
    Reply(HOST_CMD_PCHK_STATUS, {3, 0, 0, 0});
    QApplication::processEvents();
    EXPECT_EQ(grid->GetCellState(0, 0, 0), 2);
    EXPECT_FALSE(doc->Setup().HasViolation(first->id));
}

TEST_F(ProtocolCheckerWindowTest, SelectAllAndNoneFromTheContextMenuSendOneSelectionEach) {
    Connect(1);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBatDocument* doc = view->GetBatDocument();
    const std::vector<std::uint8_t> none(9, 0);
    for (const char* mode : {"Classic", "Tree", "Grouped Grid"}) {
        QMenu* menu = ContextMenu(view);
        ASSERT_NE(menu, nullptr) << mode;
        ASSERT_TRUE(ChooseFromMenu(SubMenu(menu, "View"), mode)) << mode;
        QApplication::processEvents();
        sent.clear();
        ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Select None")) << mode;
        ASSERT_EQ(Count(HOST_CMD_PCHK_SELECT), 1) << mode;
        std::vector<std::uint8_t> expected = {9};
        expected.insert(expected.end(), none.begin(), none.end());
        EXPECT_EQ(Last(HOST_CMD_PCHK_SELECT)->payload, expected) << mode;
        EXPECT_EQ(doc->Setup().CheckMask(), none) << mode;
        sent.clear();
        ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Select All")) << mode;
        ASSERT_EQ(Count(HOST_CMD_PCHK_SELECT), 1) << mode;
        EXPECT_NE(doc->Setup().CheckMask(), none) << mode;
    }
    EXPECT_EQ(view->GetViewMode(), pchk::CBatView::kGrouped);
    // Clear sends the checker's clear, with no payload.
    sent.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Clear"));
    ASSERT_EQ(Count(HOST_CMD_PCHK_CLEAR), 1);
    EXPECT_TRUE(Last(HOST_CMD_PCHK_CLEAR)->payload.empty());
}

TEST_F(ProtocolCheckerWindowTest, ClassicIsNotOfferedOnPciExpress) {
    Connect(4);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    QMenu* modes = SubMenu(ContextMenu(view), "View");
    ASSERT_NE(modes, nullptr);
    EXPECT_FALSE(ChooseFromMenu(modes, "Classic"));
    EXPECT_EQ(view->GetViewMode(), pchk::CBatView::kGrouped);
    EXPECT_TRUE(ChooseFromMenu(modes, "Tree"));
    EXPECT_EQ(view->GetViewMode(), pchk::CBatView::kTree);
}

TEST_F(ProtocolCheckerWindowTest, TheSpaceBarTogglesTheCurrentCheck) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBATgrid* grid = view->GroupedGrid();
    grid->setFocus();
    ASSERT_EQ(grid->GetCurrentCol(), 0);
    ASSERT_EQ(grid->GetCurrentRow(), 0);
    sent.clear();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->GetCellState(0, 0, 0), 1);
    EXPECT_EQ(Count(HOST_CMD_PCHK_SELECT), 1);
    EXPECT_FALSE(view->GetBatDocument()->Setup().IsCheckEnabled(grid->Node(0, 0)->id2));
}

TEST_F(ProtocolCheckerWindowTest, TheCurrentCellStaysOnChecks) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBATgrid* grid = view->GroupedGrid();
    // A column shorter than the grid: below its last check there is none.
    int shortCol = -1;
    std::int32_t last = -1;
    for (int c = 0; c < grid->GetNumberCols() && shortCol < 0; ++c)
        for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r)
            if (!grid->Node(c, r)) {
                shortCol = c;
                last = r - 1;
                break;
            }
    ASSERT_GE(shortCol, 0) << "every group has as many checks as the largest";
    ASSERT_GE(last, 0);
    grid->GotoCell(shortCol, last);
    ASSERT_EQ(grid->GetCurrentRow(), last);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->GetCurrentRow(), last);
    EXPECT_EQ(grid->GotoCell(shortCol, last + 1) == 0 && grid->GetCurrentRow() == last + 1, false);
}

TEST_F(ProtocolCheckerWindowTest, DetailsPaneShowsTheCurrentCheck) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBATgrid* grid = view->GroupedGrid();
    grid->GotoCell(0, 1);
    const ProtocolRuleRecord* node = grid->Node(0, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(view->DetailsPane()->isVisible());
    EXPECT_EQ(view->DetailsPane()->text().toStdString(), pchk::FullDescription(*node));
    // The grid above it and the pane fill the view.
    EXPECT_EQ(grid->geometry().bottom() + 1 + 1 + pchk::CBatView::kDetailsHeight, view->height());
}

TEST_F(ProtocolCheckerWindowTest, RunProtocolCheckerSendsTheModeAndTheSelection) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBatDocument* doc = view->GetBatDocument();
    const std::uint32_t disabled = 2;
    Frame()->SetProtocolCheckerState(disabled);
    sent.clear();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Protocol Checker"}));
    EXPECT_EQ(Count(HOST_CMD_RUN), 1);
    EXPECT_EQ(Frame()->GetProtocolCheckerState(), 0);
    ASSERT_GE(Count(HOST_CMD_PCHK_SETUP), 1);
    EXPECT_EQ(Last(HOST_CMD_PCHK_SETUP)->payload, (std::vector<std::uint8_t>{4, 0, 0, 0}));
    ASSERT_GE(Count(HOST_CMD_PCHK_SELECT), 1);
    std::vector<std::uint8_t> expected = {6};
    expected.insert(expected.end(), doc->Setup().CheckMask().begin(), doc->Setup().CheckMask().end());
    EXPECT_EQ(Last(HOST_CMD_PCHK_SELECT)->payload, expected);
    EXPECT_TRUE(doc->Setup().HoldsConsumerSlot());

    // A PCI-X board refuses the PCI setup, and nothing is sent.
    CMainFrameTestPeer(*Frame()).SetHwInfo(qbtest::SimulatorBoardRecord(1));
    sent.clear();
    boxes.clear();
    EXPECT_EQ(Frame()->RunProtocolChecker(), 0);
    EXPECT_EQ(Count(HOST_CMD_PCHK_SETUP), 0);
    EXPECT_EQ(Count(HOST_CMD_PCHK_SELECT), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The selected protocol checker setup is not compatible with the current bus!");
}

TEST_F(ProtocolCheckerWindowTest, SaveAsAndOpenBringTheSetupBack) {
    Connect(1);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBatDocument* doc = view->GetBatDocument();
    pchk::CBATgrid* grid = view->GroupedGrid();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(grid, 0, 0, 30));
    std::vector<std::uint8_t> violations = {9, 0, 0x10, 0, 0, 0, 0, 0, 0, 0x80};
    Reply(HOST_CMD_PCHK_406, violations);
    ASSERT_TRUE(ChooseFromMenu(SubMenu(ContextMenu(view), "View"), "Tree"));
    const std::vector<std::uint8_t> mask = doc->Setup().CheckMask();
    const std::vector<std::uint8_t> flags = doc->Setup().GetViolationFlags();

    const std::string path = env.Path("checks.pck");
    uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
        uikit::FileDialogResult result;
        result.accepted = true;
        result.path = path;
        return result;
    });
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    ASSERT_FALSE(doc->IsModified());
    ASSERT_TRUE(ChooseMenu({"File", "Close"}));
    ASSERT_TRUE(Docs().empty());
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    pchk::CBatDocument* again = Docs().front();
    EXPECT_EQ(again->Setup().GetBusMode(), 1);
    EXPECT_EQ(again->Setup().CheckMask(), mask);
    EXPECT_EQ(again->Setup().GetViolationFlags(), flags);
    ASSERT_NE(again->FirstView(), nullptr);
    EXPECT_EQ(again->FirstView()->GetViewMode(), pchk::CBatView::kTree);
    EXPECT_TRUE(again->FirstView()->Tree()->isVisible());
    EXPECT_FALSE(again->IsModified());
}

TEST_F(ProtocolCheckerWindowTest, OperatingModesFromTheOptionsSheet) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    pchk::CBatDocument* doc = view->GetBatDocument();
    ASSERT_EQ(doc->Setup().GetOperatingMode(), 4u);
    // Mode 4 shows the box ticked, Accumulate and Manual Clear; OK sends it unchanged.
    bool shown = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<pchk::CBATOptionsPropSheet*>(&dialog);
        if (!sheet || !sheet->OperatingModesPage()) return QDialog::Rejected;
        shown = true;
        pchk::CBATOptionsOperatingModesPropPg* page = sheet->OperatingModesPage();
        EXPECT_EQ(sheet->windowTitle(), "Protocol Checker Options");
        EXPECT_TRUE(page->ClearOnAnalyzerRunBox()->isChecked());
        EXPECT_TRUE(page->AccumulateButton()->isChecked());
        EXPECT_TRUE(page->ManualClearButton()->isChecked());
        sheet->OkButton()->click();
        return dialog.result();
    };
    sent.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Options..."));
    ASSERT_TRUE(shown);
    ASSERT_EQ(Count(HOST_CMD_PCHK_SETUP), 1);
    EXPECT_EQ(Last(HOST_CMD_PCHK_SETUP)->payload, (std::vector<std::uint8_t>{4, 0, 0, 0}));
    // Lock on First and Automatic Clear with the box cleared: 3.
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<pchk::CBATOptionsPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        pchk::CBATOptionsOperatingModesPropPg* page = sheet->OperatingModesPage();
        page->ClearOnAnalyzerRunBox()->setChecked(false);
        page->LockOnFirstButton()->setChecked(true);
        page->AutomaticClearButton()->setChecked(true);
        sheet->OkButton()->click();
        return dialog.result();
    };
    sent.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Options..."));
    EXPECT_EQ(doc->Setup().GetOperatingMode(), 3u);
    EXPECT_EQ(Last(HOST_CMD_PCHK_SETUP)->payload, (std::vector<std::uint8_t>{3, 0, 0, 0}));
    EXPECT_TRUE(doc->IsModified());
    // Cancel changes nothing and sends nothing.
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<pchk::CBATOptionsPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        sheet->OperatingModesPage()->ClearOnAnalyzerRunBox()->setChecked(true);
        sheet->CancelButton()->click();
        return dialog.result();
    };
    sent.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Options..."));
    EXPECT_EQ(doc->Setup().GetOperatingMode(), 3u);
    EXPECT_EQ(Count(HOST_CMD_PCHK_SETUP), 0);
}

TEST_F(ProtocolCheckerWindowTest, CustomizeWithoutDetailsLetsTheChecksFillTheWindow) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->DetailsPane()->isVisible());
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Customize..."));
    auto* customize = Frame()->findChild<CCustomizeManager*>();
    ASSERT_NE(customize, nullptr);
    ASSERT_TRUE(customize->isVisible());
    QCheckBox* details = customize->GetBatPage()->ShowDetailsBox();
    ASSERT_TRUE(details->isVisible()) << "Customize opens on the protocol checker's page";
    details->setChecked(false);
    customize->OkButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->DetailsPane()->isVisible());
    EXPECT_EQ(view->GroupedGrid()->geometry(), view->rect());
    // A window opened afterwards starts without the pane too.
    pchk::CBatView* second = NewChecker();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->DetailsPane()->isVisible());
}

TEST_F(ProtocolCheckerWindowTest, PrintsTheGridAndTheTreeToPdfAndLeavesTheClipboard) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("the user's text"));
    std::string pdf;
    pchk::CBatView::SetPrintDialogResponder([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    // The grouped grid: the title, the group headings and "- 1 -" (spaces
    // aside: the PDF reader may drop them around the dashes).
    const auto packed = [](std::string t) {
        t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }), t.end());
        return t;
    };
    pdf = env.Path("grouped.pdf");
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    std::string text = packed(qbtest::PdfText(pdf));
    EXPECT_NE(text.find(":ProtocolChecker"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("Initiator"), std::string::npos);
    EXPECT_NE(text.find("-1-"), std::string::npos) << text;
    // The tree: "Page 1/n" on its first page, the last page numbered n.
    ASSERT_TRUE(ChooseFromMenu(SubMenu(ContextMenu(view), "View"), "Tree"));
    pdf = env.Path("tree.pdf");
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    text = packed(qbtest::PdfText(pdf, 1));
    const std::size_t at = text.find("Page1/");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 300);
    const int pages = std::atoi(text.c_str() + at + 6);
    ASSERT_GE(pages, 1);
    EXPECT_NE(packed(qbtest::PdfText(pdf, pages)).find("Page" + std::to_string(pages) + "/" + std::to_string(pages)),
              std::string::npos);
    EXPECT_EQ(packed(qbtest::PdfText(pdf)).find("Page" + std::to_string(pages + 1) + "/"), std::string::npos);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "the user's text");
    // The tree is back where it was.
    EXPECT_EQ(view->Tree()->geometry().width(), view->width());
    pchk::CBatView::SetPrintDialogResponder({});
}

// ---- Run Control, help topics and the tooltip switch -------------------------------

// The Run Control page of the options: the workspace's run type and its
// protocol checker setups under "Anomalies"; Select moves the run mark, OK
// writes both back (and still sends the mode), Cancel leaves them.
TEST_F(ProtocolCheckerWindowTest, RunControlPageChoosesTheSetupTheRunTakes) {
    Connect(0);
    pchk::CBatView* first = NewChecker();
    ASSERT_NE(first, nullptr);
    pchk::CBatView* second = NewChecker();
    ASSERT_NE(second, nullptr);
    workspace::CWorkSpace* bar = Frame()->GetWorkSpaceBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetBatRunType(), 0);
    ASSERT_EQ(bar->GetRunEnabledBatDoc(), first) << "the first setup of the folder is marked";
    const std::string firstTitle = uikit::MdiChildFrame::FrameOf(first)->windowTitle().toStdString();
    const std::string secondTitle = uikit::MdiChildFrame::FrameOf(second)->windowTitle().toStdString();

    // Cancel: nothing changes.
    bar->SetModified(false);
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<pchk::CBATOptionsPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        pchk::CBATOptionsControlPropPg* page = sheet->RunControlPage();
        page->RunModeButton(2)->setChecked(true);
        page->SetupTree()->setCurrentItem(page->RootItem()->child(1));
        page->SelectButton()->click();
        sheet->CancelButton()->click();
        return dialog.result();
    };
    sent.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(first), "Options..."));
    EXPECT_EQ(bar->GetBatRunType(), 0);
    EXPECT_EQ(bar->GetRunEnabledBatDoc(), first);
    EXPECT_FALSE(bar->IsModified());
    EXPECT_EQ(Count(HOST_CMD_PCHK_SETUP), 0);

    // The page as it opens, then Select on the second setup and OK.
    int pages = 0;
    std::vector<std::string> titles;
    std::vector<int> images, afterSelect;
    std::string rootText;
    int rootImage = -1;
    bool startChecked = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<pchk::CBATOptionsPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        pages = sheet->PageCount();
        pchk::CBATOptionsControlPropPg* page = sheet->RunControlPage();
        startChecked = page->RunModeButton(0)->isChecked();
        QTreeWidgetItem* root = page->RootItem();
        rootText = root->text(0).toStdString();
        rootImage = pchk::CBATOptionsControlPropPg::ItemImage(root);
        for (int i = 0; i < root->childCount(); ++i) {
            titles.push_back(root->child(i)->text(0).toStdString());
            images.push_back(pchk::CBATOptionsControlPropPg::ItemImage(root->child(i)));
        }
        page->RunModeButton(2)->click();
        page->SetupTree()->setCurrentItem(root->child(1));
        page->SelectButton()->click();
        for (int i = 0; i < root->childCount(); ++i)
            afterSelect.push_back(pchk::CBATOptionsControlPropPg::ItemImage(root->child(i)));
        sheet->OkButton()->click();
        return dialog.result();
    };
    sent.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(first), "Options..."));
    EXPECT_EQ(pages, 2) << "Operating Modes and Run Control";
    EXPECT_TRUE(startChecked) << "the workspace's run type 0";
    EXPECT_EQ(rootText, "Anomalies");
    EXPECT_EQ(rootImage, 1);
    EXPECT_EQ(titles, (std::vector<std::string>{firstTitle, secondTitle}));
    EXPECT_EQ(images, (std::vector<int>{22, 7}));
    EXPECT_EQ(afterSelect, (std::vector<int>{7, 22}));
    EXPECT_EQ(bar->GetBatRunType(), 2);
    EXPECT_TRUE(bar->IsModified());
    EXPECT_EQ(bar->GetRunEnabledBatDoc(), second);
    EXPECT_EQ(Count(HOST_CMD_PCHK_SETUP), 1);

    // Run Protocol Checker now takes the marked setup, whichever window is active.
    Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(first));
    sent.clear();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Protocol Checker"}));
    EXPECT_EQ(Frame()->GetDataConsumer(2), &second->GetBatDocument()->Setup());

    // Select on the first moves the mark back to it.
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<pchk::CBATOptionsPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        pchk::CBATOptionsControlPropPg* page = sheet->RunControlPage();
        EXPECT_TRUE(page->RunModeButton(2)->isChecked());
        page->SetupTree()->setCurrentItem(page->RootItem()->child(0));
        page->SelectButton()->click();
        sheet->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(second), "Options..."));
    EXPECT_EQ(bar->GetRunEnabledBatDoc(), first);
}

// A PCI Express checker's sheet has only Run Control; OK still sends the
// mode, unchanged.
TEST_F(ProtocolCheckerWindowTest, PciExpressSheetHasOnlyRunControlAndSendsTheModeUnchanged) {
    Connect(4);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    const std::uint32_t mode = view->GetBatDocument()->Setup().GetOperatingMode();
    std::vector<std::string> titles;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<pchk::CBATOptionsPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        for (int i = 0; i < sheet->PageCount(); ++i) titles.push_back(sheet->Page(i)->Title().toStdString());
        EXPECT_EQ(sheet->OperatingModesPage(), nullptr);
        EXPECT_EQ(sheet->RunControlPage()->RootItem()->childCount(), 1);
        sheet->OkButton()->click();
        return dialog.result();
    };
    sent.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Options..."));
    EXPECT_EQ(titles, (std::vector<std::string>{"Run Control"}));
    ASSERT_EQ(Count(HOST_CMD_PCHK_SETUP), 1);
    std::vector<std::uint8_t> expected(4);
    for (int i = 0; i < 4; ++i) expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mode >> (8 * i));
    EXPECT_EQ(Last(HOST_CMD_PCHK_SETUP)->payload, expected);
}

// Select on an item of another image than 7 leaves it, but still takes the
// run mark from its siblings (a workspace of the test's own).
TEST_F(ProtocolCheckerWindowTest, SelectOnAnItemOfAnotherImageOnlyClearsItsSiblings) {
    struct Fake : pchk::IBatRunWorkspace {
        int type = 1;
        std::vector<pchk::BatRunSetupItem> items{{"a", 1, 7, 7}, {"b", 2, 22, 22}, {"c", 3, 5, 5}};
        std::vector<std::pair<int, int>> written;
        int GetBatRunType() const override { return type; }
        void SetBatRunType(int t) override { type = t; }
        std::vector<pchk::BatRunSetupItem> GetSetupItems() const override { return items; }
        bool SetSetupItemImages(int index, int image, int) override {
            written.emplace_back(index, image);
            return true;
        }
    } fake;
    pchk::IBatRunWorkspace* program = pchk::IBatRunWorkspace::Get();
    pchk::IBatRunWorkspace::Install(&fake);
    {
        pchk::CBATOptionsControlPropPg page;
        EXPECT_TRUE(page.RunModeButton(1)->isChecked());
        QTreeWidgetItem* root = page.RootItem();
        ASSERT_EQ(root->childCount(), 3);
        auto imagesNow = [&] {
            std::vector<int> v;
            for (int i = 0; i < root->childCount(); ++i) v.push_back(pchk::CBATOptionsControlPropPg::ItemImage(root->child(i)));
            return v;
        };
        page.SetupTree()->setCurrentItem(root->child(2));
        page.SelectButton()->click();
        EXPECT_EQ(imagesNow(), (std::vector<int>{7, 7, 5}));
        page.SetupTree()->setCurrentItem(root->child(0));
        page.SelectButton()->click();
        EXPECT_EQ(imagesNow(), (std::vector<int>{22, 7, 5}));
        page.Apply();
    }
    pchk::IBatRunWorkspace::Install(program);
    EXPECT_EQ(fake.type, 1);
    EXPECT_EQ(fake.written, (std::vector<std::pair<int, int>>{{0, 22}, {1, 7}, {2, 5}}));
}

// The check's help topic: the help key over a check, and Details with
// ShowDetails on, ask the program for the topic with the document's bus;
// without a page for it the check's texts show in the box.
TEST_F(ProtocolCheckerWindowTest, HelpTopicsOfTheChecks) {
    struct Case {
        int busType;
        int helpBus;
    };
    std::vector<std::pair<int, int>> asked;
    bool hasPage = true;
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{4, 4}}) {
        SCOPED_TRACE(c.busType);
        Connect(c.busType);
        pchk::CBatView* view = NewChecker();
        ASSERT_NE(view, nullptr);
        pchk::CBATgrid* grid = view->GroupedGrid();
        grid->GotoCell(0, 0);
        const ProtocolRuleRecord* node = grid->Node(0, 0);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->helpTopic, 0);
        ASSERT_TRUE(ShowActive());
        pchk::CBatView::SetHelpTopicViewer([&](int topic, int helpBus) {
            asked.emplace_back(topic, helpBus);
            return hasPage;
        });
        // The help key (F1) with a check current.
        asked.clear();
        boxes.clear();
        hasPage = true;
        QTest::keyClick(grid, Qt::Key_F1);
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{node->helpTopic, c.helpBus}}));
        EXPECT_TRUE(boxes.empty());
        // Details with ShowDetails on: the topic too; no page: the texts.
        ASSERT_TRUE(view->DetailsPane()->isVisible());
        asked.clear();
        hasPage = false;
        ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Details..."));
        EXPECT_EQ(asked.size(), 1u);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, pchk::FullDescription(*grid->Node(grid->GetCurrentCol(), grid->GetCurrentRow())));
    }
    // With ShowDetails off, Details shows the texts and asks for no topic.
    pchk::CBatView* view = Docs().back()->FirstView();
    Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(view));
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Customize..."));
    auto* customize = Frame()->findChild<CCustomizeManager*>();
    ASSERT_NE(customize, nullptr);
    customize->GetBatPage()->ShowDetailsBox()->setChecked(false);
    customize->OkButton()->click();
    QApplication::processEvents();
    asked.clear();
    boxes.clear();
    hasPage = true;
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Details..."));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(boxes.size(), 1u);
    pchk::CBatView::SetHelpTopicViewer({});
}

// The program's own viewer: the help folder has no page of a check's
// topic, so the check's texts show.
TEST_F(ProtocolCheckerWindowTest, WithoutAHelpPageTheProgramShowsTheChecksTexts) {
    pchk::CBATgrid* grid = OnTheFirstCheck(0);
    ASSERT_NE(grid, nullptr);
    boxes.clear();
    EXPECT_FALSE(app->ShowHelpTopic(grid->Node(0, 0)->helpTopic, 0));
    QTest::keyClick(grid, Qt::Key_F1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, pchk::FullDescription(*grid->Node(0, 0)));
}

// With the program's manual, the help key on a check opens the check's own
// page in the help window, which names the check.
TEST_F(ProtocolCheckerWindowTest, TheHelpKeyOnACheckOpensItsPage) {
    // The program started from the build's program folder, with its manual.
    struct FolderBack {
        ~FolderBack() { plat::SetProgramFolderForTesting({}); }
    } folderBack;
    TearDown();
    plat::SetProgramFolderForTesting(std::string(QB_TEST_PROGRAM_DIR) + "/");
    SetUp();
    for (int bus : {0, 4}) {
        SCOPED_TRACE(bus);
        pchk::CBATgrid* grid = OnTheFirstCheck(bus);
        ASSERT_NE(grid, nullptr);
        boxes.clear();
        QTest::keyClick(grid, Qt::Key_F1);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        auto* help = Frame()->findChild<CHelpWindow*>();
        ASSERT_NE(help, nullptr);
        const std::string page = std::to_string(grid->Node(0, 0)->helpTopic) + ".htm";
        EXPECT_EQ(help->CurrentFile(), page);
        // The page names the check (checks of one topic share the page of the first).
        const QString shown = help->Browser()->toPlainText();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(grid->Node(0, 0)->name))) << shown.toStdString();
    }
}

// The customize page's tooltip switch reaches both grids and the tree: a
// check's description as a tooltip while it is on, none while it is off.
TEST_F(ProtocolCheckerWindowTest, TheTooltipSwitchTurnsTheGridsAndTheTreesTooltipsOnAndOff) {
    Connect(0);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    Frame()->show();
    QApplication::processEvents();
    auto setSwitch = [&](bool on) {
        ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Customize..."));
        auto* customize = Frame()->findChild<CCustomizeManager*>();
        ASSERT_NE(customize, nullptr);
        customize->GetBatPage()->TooltipDetailsBox()->setChecked(on);
        customize->OkButton()->click();
        QApplication::processEvents();
    };
    // The tooltip a pause of the mouse over the widget's point shows.
    auto tipAt = [](QWidget* viewport, const QPoint& p) {
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, p, viewport->mapToGlobal(p));
        QApplication::sendEvent(viewport, &event);
        const std::string text = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
        QToolTip::hideText();
        return text;
    };
    auto gridTip = [&](pchk::CBATgrid* grid) { return tipAt(grid->viewport(), CellPoint(grid, 0, 0, 30)); };
    auto treeTip = [&] {
        grid::CBATtree* tree = view->Tree();
        return tipAt(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
    };
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        setSwitch(on);
        ASSERT_TRUE(ChooseFromMenu(SubMenu(ContextMenu(view), "View"), "Grouped Grid"));
        const std::string grouped = gridTip(view->GroupedGrid());
        EXPECT_EQ(grouped, on ? pchk::FullDescription(*view->GroupedGrid()->Node(0, 0)) : std::string());
        ASSERT_TRUE(ChooseFromMenu(SubMenu(ContextMenu(view), "View"), "Classic"));
        const std::string classic = gridTip(view->ClassicGrid());
        EXPECT_EQ(classic, on ? pchk::FullDescription(*view->ClassicGrid()->Node(0, 0)) : std::string());
        ASSERT_TRUE(ChooseFromMenu(SubMenu(ContextMenu(view), "View"), "Tree"));
        EXPECT_EQ(treeTip().empty(), !on);
    }
}

} // namespace

namespace {

// How bright a colour looks (relative luminance, 0 to 1).
double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The colour at the middle of an item's icon as the tree draws it.
QColor IconCentre(const QTreeWidgetItem* item, int width) {
    const QImage image = item->icon(0).pixmap(QSize(width, 13)).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }

} // namespace

// View > Tree, then Classic, then Grouped Grid from the context menu only
// redraw: no selection goes to the checker (the instrument clears its
// results on one), the reported violations stay in every view, the tree
// shows the checks' lamps (red for a violated one), and every lamp of the
// classic grid belongs to a named check.
TEST_F(ProtocolCheckerWindowTest, SwitchingTheViewKeepsTheViolationsAndShowsThemEverywhere) {
  for (int busType : {0, 1, 2}) {
    SCOPED_TRACE(busType);
    Connect(busType);
    pchk::CBatView* view = NewChecker();
    ASSERT_NE(view, nullptr);
    Frame()->show();
    QApplication::processEvents();
    pchk::CBatDocument* doc = view->GetBatDocument();
    pchk::CBATgrid* grouped = view->GroupedGrid();
    const ProtocolRuleRecord* violated = grouped->Node(0, 0);
    const ProtocolRuleRecord* off = grouped->Node(0, 1);
    ASSERT_TRUE(violated && off);
    // Run Protocol Checker makes this setup the receiver of the checker's
    // replies (the board reported its checker disabled, as at a connect).
    Frame()->SetProtocolCheckerState(2);
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Protocol Checker"}));
    // One check switched off by a double click, another reported violated.
    QTest::mouseDClick(grouped->viewport(), Qt::LeftButton, {}, CellPoint(grouped, 0, 1, 30));
    ASSERT_EQ(grouped->GetCellState(0, 1, 0), 1);
    const std::size_t bytes = doc->Setup().GetViolationFlags().size();
    std::vector<std::uint8_t> violations(bytes + 1, 0);
    violations[0] = static_cast<std::uint8_t>(bytes);
    violations[1 + violated->id / 8] = static_cast<std::uint8_t>(1u << (violated->id % 8));
    Reply(HOST_CMD_PCHK_406, violations);
    ASSERT_TRUE(doc->Setup().HasViolation(violated->id));
    const std::vector<std::uint8_t> mask = doc->Setup().CheckMask();
    sent.clear();

    for (const char* mode : {"Tree", "Classic", "Grouped Grid", "Classic", "Tree"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(ChooseFromMenu(SubMenu(ContextMenu(view), "View"), mode));
        QApplication::processEvents();
        // A resize of the window lays the classic grid out again: no selection either.
        view->window()->resize(view->window()->size() + QSize(37, 11));
        QApplication::processEvents();
        EXPECT_EQ(Count(HOST_CMD_PCHK_SELECT), 0);
        EXPECT_EQ(Count(HOST_CMD_PCHK_CLEAR), 0);
        EXPECT_TRUE(doc->Setup().HasViolation(violated->id));
        EXPECT_EQ(doc->Setup().CheckMask(), mask);
        if (view->GetViewMode() == pchk::CBatView::kTree) {
            grid::CBATtree* tree = view->Tree();
            QTreeWidgetItem* violatedItem = nullptr;
            QTreeWidgetItem* offItem = nullptr;
            QTreeWidgetItem* onItem = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QString name = (*it)->text(0);
                if ((*it)->childCount()) continue;
                if (name == QString::fromLatin1(violated->name)) violatedItem = *it;
                else if (name == QString::fromLatin1(off->name)) offItem = *it;
                else if (!onItem) onItem = *it;
            }
            ASSERT_TRUE(violatedItem && offItem && onItem);
            EXPECT_TRUE(IsRed(IconCentre(violatedItem, 13))) << "the violated check shows no red lamp";
            const QColor lit = IconCentre(onItem, 13), dark = IconCentre(offItem, 13);
            EXPECT_GT(lit.green(), lit.red() + 60) << "an enabled check shows a green lamp";
            // An enabled check's lamp is plainly brighter than a disabled one's:
            // a contrast ratio of at least 4.5 to 1 (what text needs to be read).
            EXPECT_GE((Luminance(lit) + 0.05) / (Luminance(dark) + 0.05), 4.5)
                << lit.name().toStdString() << " against " << dark.name().toStdString();
        } else {
            pchk::CBATgrid* grid = view->GetViewMode() == pchk::CBatView::kClassic ? view->ClassicGrid() : grouped;
            int lamps = 0;
            bool redSeen = false;
            for (int c = 0; c < grid->GetNumberCols(); ++c)
                for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r) {
                    uikit::GridCell cell;
                    grid->GetCell(c, r, &cell);
                    const QPixmap* lamp = cell.GetBitmap();
                    if (!lamp || lamp->isNull()) continue;
                    ++lamps;
                    EXPECT_FALSE(cell.GetText().isEmpty()) << "a lamp without a name at " << c << "," << r;
                    const ProtocolRuleRecord* node = grid->Node(c, r);
                    ASSERT_NE(node, nullptr) << c << "," << r;
                    if (node == violated) {
                        EXPECT_EQ(grid->GetCellState(c, r, 0), 5);
                        redSeen = true;
                    }
                }
            EXPECT_GT(lamps, 0);
            EXPECT_TRUE(redSeen);
            if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
                view->window()->grab().save(QStringLiteral("%1/classic-%2-%3.png").arg(QString::fromLatin1(dir)).arg(busType).arg(QString::fromLatin1(mode)));
        }
    }
  }
}
