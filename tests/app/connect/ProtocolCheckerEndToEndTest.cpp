// The protocol checker end to end with the 25x simulator library of the
// program folder: a new protocol checker setup from File New on the
// simulated PCI board has every check enabled; Run Protocol Checker sends
// its operating mode and selection, then the start with the checker's bit;
// the board's recorded violations come back as the triggered status and
// the violation report, marking exactly the reported checks; Clear empties
// them again; a double click sends the selection with its check cleared.
#include "SimulatorSessionFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "checker/protocol/ui/CBATgrid.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "checker/protocol/ui/CBatView.h"
#include "grid/ui/CBATtree.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/ProtocolRuleRecord.h"
#include "resources/ResourceIds.h"

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <cstdlib>

namespace {

class ProtocolCheckerEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    pchk::CBatView* FileNewChecker() {
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet) return AnswerConnectDialogs(dialog);
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == QStringLiteral("Protocol Checker")) list->setCurrentRow(i);
            sheet->OkButton()->click();
            return dialog.result();
        };
        const bool chosen = ChooseMenu({"File", "New..."});
        modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };
        const auto docs = DocumentsOf<pchk::CBatDocument>(res::IDR_PROTOCOL_CHECKER);
        return chosen && docs.size() == 1 ? docs[0]->FirstView() : nullptr;
    }
    // Connects, waits for the board's checker state and opens a new
    // protocol checker setup from File New.
    pchk::CBatView* ConnectAndNewChecker() {
        if (!StartConnected() || !WaitFor([this] { return Frame()->GetProtocolCheckerState() == 2; })) return nullptr;
        return FileNewChecker();
    }
    // The window's context menu, opened with a right click on the view shown.
    static QMenu* ContextMenu(pchk::CBatView* view) {
        if (view->GetViewMode() == pchk::CBatView::kTree) {
            grid::CBATtree* tree = view->Tree();
            const QPoint p = tree->visualItemRect(tree->topLevelItem(0)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, p, tree->viewport()->mapToGlobal(p));
            QApplication::sendEvent(tree->viewport(), &event);
        } else {
            pchk::CBATgrid* shown =
                view->GetViewMode() == pchk::CBatView::kClassic ? view->ClassicGrid() : view->GroupedGrid();
            QRect cell;
            shown->GetCellRect(0, 0, &cell);
            QTest::mousePress(shown->viewport(), Qt::RightButton, {}, cell.center());
            QTest::mouseRelease(shown->viewport(), Qt::RightButton, {}, cell.center());
        }
        QApplication::processEvents();
        return view->window()->findChild<QMenu*>(QStringLiteral("ProtocolCheckerMenu"));
    }
    // Its View submenu.
    static QMenu* ViewMenu(pchk::CBatView* view) {
        if (QMenu* menu = ContextMenu(view))
            for (QAction* a : menu->actions())
                if (a->menu() && a->text().remove('&') == QStringLiteral("View")) return a->menu();
        return nullptr;
    }
    void Record() {
        Frame()->SetSendObserver([this](const CMessage& m) {
            const std::uint16_t c = m.GetCommand();
            if (c != HOST_CMD_RUN && (c < 404 || c > 407)) return;
            checker.push_back({c, std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
        });
    }
    int Count(std::uint16_t command) const {
        int n = 0;
        for (const auto& m : checker) n += m.command == command;
        return n;
    }
    std::size_t LogCount(const std::string& text) const {
        const std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    static bool AnyViolation(const pchk::CBatDocument* doc) {
        for (std::uint8_t b : doc->Setup().GetViolationFlags())
            if (b) return true;
        return false;
    }
    std::vector<qbtest::SentMessage> checker;
};

TEST_F(ProtocolCheckerEndToEndTest, RunReportsTheBoardsViolationsAndClearEmptiesThem) {
    pchk::CBatView* view = ConnectAndNewChecker();
    ASSERT_NE(view, nullptr) << Log();
    pchk::CBatDocument* doc = view->GetBatDocument();
    ASSERT_EQ(doc->Setup().GetBusMode(), 0);
    pchk::CBATgrid* grid = view->GroupedGrid();
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->Node(c, r)) {
                EXPECT_EQ(grid->GetCellState(c, r, 0), 2) << c << "," << r;
            }

    Record();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Protocol Checker"})) << Log();
    ASSERT_EQ(checker.size(), 3u);
    EXPECT_EQ(checker[0].command, HOST_CMD_PCHK_SETUP);
    EXPECT_EQ(checker[0].payload, (std::vector<std::uint8_t>{4, 0, 0, 0}));
    EXPECT_EQ(checker[1].command, HOST_CMD_PCHK_SELECT);
    std::vector<std::uint8_t> selection = {6};
    selection.insert(selection.end(), doc->Setup().CheckMask().begin(), doc->Setup().CheckMask().end());
    EXPECT_EQ(checker[1].payload, selection);
    EXPECT_EQ(checker[2].command, HOST_CMD_RUN);
    ASSERT_GE(checker[2].payload.size(), 4u);
    EXPECT_EQ(checker[2].payload[0] & 4, 4) << "the start carries the checker's bit";

    // The board's recorded violations arrive.
    ASSERT_TRUE(WaitFor([&] { return AnyViolation(doc); })) << Log();
    ASSERT_TRUE(WaitFor([this] { return LogCount("Protocol Checker triggered, violations found...") >= 1; })) << Log();
    QApplication::processEvents();
    int red = 0;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r) {
            const ProtocolRuleRecord* node = grid->Node(c, r);
            if (!node) continue;
            const bool reported = doc->Setup().HasViolation(node->id);
            EXPECT_EQ(grid->GetCellState(c, r, 0) == 5, reported) << node->name;
            red += reported;
        }
    EXPECT_GT(red, 0);

    // View > Tree, then Classic, then Grouped Grid only redraw: the board is
    // sent nothing, so it clears nothing, and the violations stay.
    const std::size_t clearedBefore = LogCount("Protocol Checker cleared...");
    checker.clear();
    for (const char* mode : {"Tree", "Classic", "Grouped Grid"}) {
        ASSERT_TRUE(ChooseFromMenu(ViewMenu(view), mode)) << mode;
        qbtest::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
            Frame()->grab().save(QString::fromLatin1(dir) + "/checker-" + QString::fromLatin1(mode) + ".png");
        EXPECT_TRUE(AnyViolation(doc)) << mode;
    }
    qbtest::PumpUntil([] { return false; }, std::chrono::milliseconds(1200));   // a poll of the board
    EXPECT_EQ(Count(HOST_CMD_PCHK_SELECT), 0);
    EXPECT_EQ(LogCount("Protocol Checker cleared..."), clearedBefore) << Log();
    EXPECT_TRUE(AnyViolation(doc));

    // Clear: the checker's clear goes out, its cleared status empties the marks.
    checker.clear();
    ASSERT_TRUE(ChooseFromMenu(ContextMenu(view), "Clear"));
    EXPECT_EQ(Count(HOST_CMD_PCHK_CLEAR), 1);
    ASSERT_TRUE(WaitFor([this] { return LogCount("Protocol Checker cleared...") >= 1; })) << Log();
    ASSERT_TRUE(WaitFor([&] { return !AnyViolation(doc) && grid->GetCellState(0, 0, 0) != 5; })) << Log();

    // A double click on a check sends one selection with its bit cleared.
    checker.clear();
    const ProtocolRuleRecord* first = grid->Node(0, 0);
    QRect cell;
    grid->GetCellRect(0, 0, &cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 30, cell.center().y()));
    ASSERT_EQ(Count(HOST_CMD_PCHK_SELECT), 1);
    const std::vector<std::uint8_t>& sel = checker.back().payload;
    ASSERT_EQ(sel.size(), 7u);
    EXPECT_EQ((sel[1 + first->id2 / 8] >> (first->id2 % 8)) & 1, 0);
}

// On the 27x (PCI Express, no classic grid) View > Tree and back to
// Grouped Grid keep the board's reported violations too: nothing is sent,
// nothing cleared, and the tree shows the checks' arrow pairs.
class ProtocolChecker27xEndToEndTest : public ProtocolCheckerEndToEndTest {
protected:
    void SetUp() override {
        ProtocolCheckerEndToEndTest::SetUp();
        busChoice = CSimulatorSettingsDialog::kPcie;
    }
};

TEST_F(ProtocolChecker27xEndToEndTest, SwitchingTheViewKeepsTheViolations) {
    pchk::CBatView* view = ConnectAndNewChecker();
    ASSERT_NE(view, nullptr) << Log();
    pchk::CBatDocument* doc = view->GetBatDocument();
    ASSERT_EQ(doc->Setup().GetBusMode(), 100);
    Record();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Protocol Checker"})) << Log();
    ASSERT_TRUE(WaitFor([&] { return AnyViolation(doc); })) << Log();
    checker.clear();
    const std::size_t clearedBefore = LogCount("Protocol Checker cleared...");
    for (const char* mode : {"Tree", "Grouped Grid", "Tree"}) {
        ASSERT_TRUE(ChooseFromMenu(ViewMenu(view), mode)) << mode;
        qbtest::PumpUntil([] { return false; }, std::chrono::milliseconds(700));
        EXPECT_TRUE(AnyViolation(doc));
        if (view->GetViewMode() != pchk::CBatView::kTree) continue;
        // The tree shows the arrow pairs: red ones for the reported checks.
        int red = 0;
        for (QTreeWidgetItemIterator it(view->Tree()); *it; ++it) {
            const QImage arrows = (*it)->icon(0).pixmap(view->Tree()->iconSize()).toImage();
            bool redArrow = false;
            for (int y = 0; y < arrows.height(); ++y)
                for (int x = 0; x < arrows.width(); ++x) {
                    const QColor c = arrows.pixelColor(x, y);
                    redArrow = redArrow || (c.red() > 180 && c.green() < 80 && c.blue() < 80);
                }
            red += redArrow;
        }
        EXPECT_GT(red, 0) << "no red lamp in the tree";
    }
    if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
        Frame()->grab().save(QString::fromLatin1(dir) + "/checker-27x-tree.png");
    EXPECT_EQ(Count(HOST_CMD_PCHK_SELECT), 0);
    EXPECT_EQ(LogCount("Protocol Checker cleared..."), clearedBefore) << Log();
}

} // namespace
