/*
 * Drives real Qt widgets with synthetic mouse, key and help events and checks what they store,
 * signal, copy and paint. The tree tests set check states first, then follow one click or key
 * through the item, its parent and the notifications. The status pane test recomputes the expected
 * width from the bar's own font. The history tests share a fixture that builds a fresh, shown
 * control per test, and they turn line and character numbers into mouse points through the
 * control's own measurements. Widgets need a running QApplication, and queued work only takes
 * effect once events are processed, so several tests call processEvents before they measure.
 */
#include "grid/ui/CBATtree.h"
#include "grid/ui/CHistoryCtrl.h"
#include "grid/ui/StatusPaneFit.h"
#include "uikit/StatusBar.h"
#include "support/WidgetImage.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// One received checkStateNotify signal. Keeping them in a vector lets the test look at their order
// after the click is over.
struct Note {
    QTreeWidgetItem* item;
    unsigned mask, word;
};

// The states used here are 1 unchecked, 2 checked and 3 partly checked. State 7 gives the item the
// disabled text colour, and such a child does not keep its parent from becoming fully checked.
TEST(BATtree, ClicksAndKeysToggleWithPropagationAndSignal)
{
    grid::CBATtree tree;
    tree.resize(300, 300);
    auto* parent = new QTreeWidgetItem(&tree, QStringList{"parent"});
    auto* a = new QTreeWidgetItem(parent, QStringList{"a"});
    auto* b = new QTreeWidgetItem(parent, QStringList{"b"});
    auto* c = new QTreeWidgetItem(parent, QStringList{"c"});
    // The parent starts at 3 because a is checked and b is not. c stays at 7 throughout and drops
    // out of the parent's sum.
    tree.InitCheckState(parent, 3);
    tree.InitCheckState(a, 2);
    tree.InitCheckState(b, 1);
    tree.InitCheckState(c, 7);
    tree.expandAll();
    tree.show();
    std::vector<Note> notes;
    // Connected after the initial states are set, so the list holds only what the user's input
    // causes.
    QObject::connect(&tree, &grid::CBATtree::checkStateNotify, [&](QTreeWidgetItem* i, unsigned m, unsigned w) { notes.push_back({i, m, w}); });
    EXPECT_EQ(c->foreground(0).color(), tree.palette().color(QPalette::Disabled, QPalette::Text));

    // A click on b's check box: the last unchecked child, so the parent is checked.
    const QRect r = tree.visualItemRect(b);
    // Four pixels from the item's left edge is inside the check box; the later click at 40 pixels
    // lands on the text.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
    EXPECT_EQ(tree.GetCheckState(b, 0), 2);
    EXPECT_EQ(tree.GetCheckState(parent, 0), 2);
    EXPECT_TRUE(tree.IsChecked(parent));
    // An assertion that stops the test, because front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().item, b);
    EXPECT_EQ(notes.front().mask, 16u);
    // The word carries the new state shifted up by 12 bits: state 2 gives 0x2000. Mask 16 comes
    // with this first signal for b.
    EXPECT_EQ(notes.front().word, 2u << 12);
    // The sequence also ends with b, this time with mask 2. Signals in between, such as for the
    // parent, are left unchecked.
    EXPECT_EQ(notes.back().item, b);
    EXPECT_EQ(notes.back().mask, 2u);
    // A click on the text does not toggle.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 40, r.center().y()));
    EXPECT_EQ(tree.GetCheckState(b, 0), 2);
    // Space on the current item: b unchecked, the full parent partly checked.
    tree.setCurrentItem(b);
    // b goes from 2 back to 1 while a is still 2, so the parent falls from 2 to 3 rather than to
    // 1.
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    EXPECT_EQ(tree.GetCheckState(b, 0), 1);
    EXPECT_EQ(tree.GetCheckState(parent, 0), 3);
    // In the one-group mode D does nothing special.
    QTest::keyClick(tree.viewport(), Qt::Key_D);
    EXPECT_EQ(tree.GetCheckState(b, 0), 1);
    // The two-group mode: D toggles group 0, U group 1.
    tree.SetImageMode(1);
    // The third argument is the group. Group 0 of b is still 1 from the Space key, so both groups
    // start unchecked and each key must change just its own one.
    tree.InitCheckState(b, 1, 1);
    tree.setCurrentItem(b);
    QTest::keyClick(tree.viewport(), Qt::Key_U);
    EXPECT_EQ(tree.GetCheckState(b, 1), 2);
    EXPECT_EQ(tree.GetCheckState(b, 0), 1);
    QTest::keyClick(tree.viewport(), Qt::Key_D);
    EXPECT_EQ(tree.GetCheckState(b, 0), 2);
    // The icon now has to hold two boxes side by side, hence twice the box width.
    EXPECT_EQ(tree.iconSize().width(), 2 * grid::CBATtree::kBoxSize);
}

// A tip is the item's two texts joined, cut to length and escaped or wrapped for display.
// ToolTipAt gives the plain joined text, while QToolTip::text() shows what was really handed to
// Qt.
TEST(BATtree, ToolTipsShowTheOwnersTwoTextsPerItem)
{
    grid::CBATtree tree;
    tree.resize(300, 200);
    auto* plain = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Lanes")});
    auto* marked = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Markup")});
    auto* longer = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Long")});
    auto* none = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("None")});
    grid::CBATtree::SetItemTipTexts(plain, QStringLiteral("Lane test: "), QStringLiteral("checks every lane"));
    grid::CBATtree::SetItemTipTexts(marked, QStringLiteral("<b>"), QStringLiteral("x"));
    // Together 2000 characters, so the cut at 1024 falls inside the second text: 1000 times a,
    // then 24 times b.
    grid::CBATtree::SetItemTipTexts(longer, QString(1000, QLatin1Char('a')), QString(1000, QLatin1Char('b')));
    tree.show();
    // Lets the show and the layout finish, since the hover points come from the items' visual
    // rectangles.
    QApplication::processEvents();
    // Hovers without waiting for the tip delay: the help event goes straight to the viewport and
    // is handled before sendEvent returns. Its first position is in viewport coordinates, the
    // second on the screen.
    auto hover = [&](QTreeWidgetItem* item) {
        const QPoint at = tree.visualItemRect(item).center();
        QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(hover(plain), QStringLiteral("Lane test: checks every lane"));
    // Text that looks like markup is shown as it is.
    EXPECT_EQ(hover(marked), QStringLiteral("<qt>&lt;b&gt;x</qt>"));
    // At most 1024 characters, wrapped at 300 pixels.
    const QString tip = hover(longer);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("<table width=\"300\">"))) << tip.left(40).toStdString();
    const QString first1024 = QString(1000, QLatin1Char('a')) + QString(24, QLatin1Char('b'));
    // The plain text is cut before any markup is added, so the table tags do not use up part of
    // the 1024 characters.
    EXPECT_EQ(tree.ToolTipAt(tree.visualItemRect(longer).center()), first1024);
    EXPECT_TRUE(tip.contains(QStringLiteral("<td>") + first1024 + QStringLiteral("</td>")));
    // No record, or no item: no tip.
    QRect rect;
    EXPECT_TRUE(tree.ToolTipAt(tree.visualItemRect(none).center(), &rect).isEmpty());
    // Two pixels above the bottom edge lies below the four rows, so no item is hit.
    EXPECT_TRUE(tree.ToolTipAt(QPoint(5, tree.viewport()->height() - 2)).isEmpty());
    // On a hit the optional second argument receives the rectangle of the item the tip belongs to.
    tree.ToolTipAt(tree.visualItemRect(plain).center(), &rect);
    EXPECT_EQ(rect, tree.visualItemRect(plain));
}

// The rule is text width plus a fixed number of pixels plus a number of average characters. If the
// 11 characters measured 70 pixels, the average would be 70 / 11 + 0.5, cut to 6, and the pane 70
// + 6 + 2 * 6 = 88 wide.
TEST(StatusPaneFit, WidthFollowsTheRule)
{
    QWidget frame;
    uikit::StatusBar bar(&frame);
    bar.AddPane(1, "one");
    bar.AddPane(2, "two");
    const QString text = "PCI Express";
    const QFontMetrics fm(bar.font());
    const int w = fm.horizontalAdvance(text);
    // Adding 0.5 before the cast rounds to the nearest pixel. The division must be done in double,
    // or the fraction is lost first.
    const int average = static_cast<int>(static_cast<double>(w) / text.size() + 0.5);
    grid::FitPaneToText(bar, 1, text, 2, 6);
    EXPECT_EQ(bar.PaneWidth(1), w + 6 + 2 * average);
    EXPECT_EQ(bar.PaneText(1), "");   // the text is not set
    // With no characters there is no average to take, so the three extra characters add nothing
    // and just the 9 pixels remain.
    grid::FitPaneToText(bar, 2, "", 3, 9);
    EXPECT_EQ(bar.PaneWidth(2), 9);
}

class HistoryCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The control has no parent, so the unique_ptr is its sole owner. The 8 is the line limit:
        // the limit test fills exactly that many, and the worker test has to raise it.
        ctrl = std::make_unique<grid::CHistoryCtrl>(nullptr, 8);
        ctrl->resize(400, 200);
        ctrl->show();
    }
    // A point inside a character, just right of its start.
    QPoint At(int line, int character) const
    {
        return QPoint(ctrl->CharX(line, character) + 1 - ctrl->horizontalScrollBar()->value(),
                      line * ctrl->LineHeight() + ctrl->LineHeight() / 2 - ctrl->verticalScrollBar()->value());
    }
    std::unique_ptr<grid::CHistoryCtrl> ctrl;
};

TEST_F(HistoryCtrlTest, MouseAndShiftArrowSelectionAndCopy)
{
    ctrl->AddLineLocked({"first line", "second", "third line here"});
    QApplication::processEvents();
    QTest::mousePress(ctrl->viewport(), Qt::LeftButton, {}, At(0, 6));
    QTest::mouseMove(ctrl->viewport(), At(2, 5));
    QTest::mouseRelease(ctrl->viewport(), Qt::LeftButton, {}, At(2, 5));
    int sl, el, sc, ec;
    ctrl->GetSelection(sl, el, sc, ec);
    EXPECT_EQ(sl, 0);
    EXPECT_EQ(el, 2);
    EXPECT_EQ(sc, 6);
    EXPECT_EQ(ec, 5);
    // Each selected line, the partly selected last one included, is followed by a carriage return
    // and line feed.
    EXPECT_EQ(ctrl->GetSelectedText(), "line\r\nsecond\r\nthird\r\n");
    QTest::keyClick(ctrl.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(ctrl.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(ctrl->GetSelectedText(), "line\r\nsecond\r\n");
    ASSERT_TRUE(ctrl->CopySelection());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "line\r\nsecond\r\n");
    // A click beyond a short line copies an empty text.
    QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, {}, At(1, 30));
    // The return value is not checked, but the clipboard must lose the text copied before.
    ctrl->CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    // Ctrl+C copies too.
    QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, {}, At(2, 0));
    // A plain click selects the one character under it, here the "t" of "third", so the shortcut
    // has something to copy.
    QTest::keyClick(ctrl.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "t");
    ctrl->grab();   // paints with the selection
}

TEST_F(HistoryCtrlTest, LimitMovesTheSelectionAndMaxLinesZeroKeepsOne)
{
    // Fills the control to its limit of 8, so each further line pushes out the oldest one.
    for (int i = 0; i < 8; ++i) ctrl->AddLine(QString("line %1").arg(i));
    ctrl->Lines().SetSelectionEnds(3, 0, 5, 2);
    ctrl->AddLine("new");
    int sl, el, sc, ec;
    ctrl->GetSelection(sl, el, sc, ec);
    EXPECT_EQ(sl, 2);
    EXPECT_EQ(el, 4);
    ctrl->Lines().SetSelectionEnds(0, 0, 0, 3);
    ctrl->AddLine("newer");
    EXPECT_FALSE(ctrl->HasSelection());
    // A limit of 0 is raised to 1, and the surplus lines are dropped at once rather than at the
    // next add.
    ctrl->SetMaxLines(0);
    EXPECT_EQ(ctrl->GetCount(), 1);
    EXPECT_EQ(ctrl->GetMaxLines(), 1);
    ctrl->ClearHistory();
    EXPECT_EQ(ctrl->GetCount(), 0);
}

// Adds lines from a second thread while the GUI thread selects and reads them. Painting and
// scrolling must wait for the GUI thread's event loop, which is why events are processed inside
// the loop and once more after the join.
TEST_F(HistoryCtrlTest, WorkerLinesRepaintOnTheGuiThreadAndScrollToTheEnd)
{
    ctrl->SetMaxLines(500);
    std::atomic<int> added{0};
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i) {
            ctrl->AddTimeStampedLine(QString("worker line %1").arg(i), Qt::red, Qt::white);
            // Counted after the line is stored, so a count of 300 seen by the GUI thread means
            // that all the lines are in.
            ++added;
        }
    });
    // The GUI keeps selecting while the worker adds.
    while (added.load() < 300) {
        QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, {}, At(0, 1));
        (void)ctrl->GetSelectedText();
        QApplication::processEvents();
    }
    // Must come before the thread object goes out of scope, as destroying a joinable std::thread
    // ends the program.
    worker.join();
    QApplication::processEvents();
    EXPECT_EQ(ctrl->GetCount(), 300);
    EXPECT_EQ(ctrl->verticalScrollBar()->value(), ctrl->verticalScrollBar()->maximum());
    // Makes the check above meaningful: with a maximum of 0 it would hold without any scrolling.
    EXPECT_GT(ctrl->verticalScrollBar()->maximum(), 0);
    // Only the end is compared because the time stamp in front of the text changes from run to
    // run.
    EXPECT_TRUE(ctrl->Lines().LineText(299).ends_with(" worker line 299"));
    // Adding in one go goes back to the top.
    ctrl->AddLineLocked({"x"});
    QApplication::processEvents();
    EXPECT_EQ(ctrl->verticalScrollBar()->value(), 0);
}

// Checks that positions count characters and not UTF-8 bytes. "Welt" starts at character 6 but at
// byte 8, since two letters before it take two bytes each, so mixing the two would shift the copy
// or the highlight.
TEST_F(HistoryCtrlTest, NonAsciiSelectionPaintsAndCopiesWhereItWasMade)
{
    // The literal is split after \x9F because the following e is a hex digit and would otherwise
    // be read as part of the escape.
    const QString line = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e Welt \xE6\x97\xA5\xE6\x9C\xAC");
    ctrl->AddLineLocked({line});
    // A second control with the same text and size but no selection serves as the reference
    // picture.
    grid::CHistoryCtrl plain(nullptr, 8);
    plain.resize(ctrl->size());
    plain.AddLineLocked({line});
    plain.show();
    QApplication::processEvents();
    QTest::mousePress(ctrl->viewport(), Qt::LeftButton, {}, At(0, 6));
    QTest::mouseMove(ctrl->viewport(), At(0, 10));
    QTest::mouseRelease(ctrl->viewport(), Qt::LeftButton, {}, At(0, 10));
    EXPECT_EQ(ctrl->GetSelectedText(), QStringLiteral("Welt"));
    ASSERT_TRUE(ctrl->CopySelection());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Welt"));
    // Selected to the line's end: the two last characters and a line end.
    QTest::keyClick(ctrl.get(), Qt::Key_Right, Qt::ShiftModifier);
    // The three steps take the end from 10 to 13, the length of the line. Reaching it adds the
    // line end to the text, and the three steps back restore 6 to 10 for the painting checks.
    QTest::keyClick(ctrl.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(ctrl.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ctrl->GetSelectedText(), QString::fromUtf8("Welt \xE6\x97\xA5\xE6\x9C\xAC\r\n"));
    QTest::keyClick(ctrl.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(ctrl.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(ctrl.get(), Qt::Key_Left, Qt::ShiftModifier);
    // Painted: the text before the selection exactly as unselected, the
    // highlight starting at character 6.
    const QImage selected = qbtest::WidgetImage(*ctrl->viewport());
    const QImage unselected = qbtest::WidgetImage(*plain.viewport());
    // A character's columns: from where the text before it ends to where it ends.
    const QRect before(0, 0, ctrl->CharX(0, 6), ctrl->LineHeight());
    EXPECT_EQ(selected.copy(before), unselected.copy(before));
    const QColor highlight = ctrl->palette().color(QPalette::Highlight);
    // One pixel of the exact highlight colour is enough, as the glyph covers part of the cell.
    auto highlighted = [&](int character) {
        int count = 0;
        // Leaves out the border columns on both sides, where a neighbour's highlight or glyph
        // could reach in.
        for (int x = ctrl->CharX(0, character) + 1; x < ctrl->CharX(0, character + 1) - 1; ++x)
            for (int y = 0; y < ctrl->LineHeight(); ++y) count += selected.pixelColor(x, y).rgb() == highlight.rgb();
        return count > 0;
    };
    // Characters 5 and 10 are the spaces on either side of "Welt", so a highlight one character
    // too wide shows up here.
    EXPECT_FALSE(highlighted(5));
    for (int c = 6; c < 10; ++c) EXPECT_TRUE(highlighted(c)) << c;
    EXPECT_FALSE(highlighted(10));
}

// In a proportional font (the output history's, when the user picks one)
// the mouse selects the characters under it and the highlight covers them
// exactly, where the font puts them.
TEST_F(HistoryCtrlTest, AProportionalFontSelectsAndPaintsWhereTheCharactersAre)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(10);
    ctrl->setFont(font);
    const QFontMetrics fm(ctrl->font());
    // Equal widths for the narrowest and widest letters mean a fixed-width font was substituted,
    // which would prove nothing here.
    if (fm.horizontalAdvance(QLatin1Char('i')) == fm.horizontalAdvance(QLatin1Char('W')))
        GTEST_SKIP() << "no proportional font on this machine";
    ctrl->AddLineLocked({"iiiiWWWWiiii"});
    QApplication::processEvents();
    const int y = ctrl->LineHeight() / 2;
    // The position where the text before it ends, measured here.
    auto edge = [&](int chars) { return fm.horizontalAdvance(QStringLiteral("iiiiWWWWiiii").left(chars)); };
    // Pressed one pixel inside the first W and released one pixel inside the i after the last W.
    // The end is exclusive, so exactly characters 4 to 7 are selected.
    QTest::mousePress(ctrl->viewport(), Qt::LeftButton, {}, QPoint(edge(4) + 1, y));
    QTest::mouseMove(ctrl->viewport(), QPoint(edge(8) + 1, y));
    QTest::mouseRelease(ctrl->viewport(), Qt::LeftButton, {}, QPoint(edge(8) + 1, y));
    EXPECT_EQ(ctrl->GetSelectedText(), QStringLiteral("WWWW"));
    const QImage image = qbtest::WidgetImage(*ctrl->viewport());
    const QRgb highlight = ctrl->palette().color(QPalette::Highlight).rgb();
    int first = -1, last = -1;
    // Finds the leftmost and rightmost highlighted pixel in one row of the first line. If there is
    // none, both stay at -1 and the comparisons below fail.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, 1) == highlight) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_NEAR(first, edge(4), 1);
    // The selection ends before edge(8), so its last column is one less. One pixel of rounding is
    // allowed on each side.
    EXPECT_NEAR(last, edge(8) - 1, 1);
}

// A line reaches the file only if its flag is set and a log file is open at that moment. The texts
// "before", "not logged", "r" and "after" each miss one of the two.
TEST_F(HistoryCtrlTest, LinesWithTheLogFlagGoToTheLogFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("history.log"));
    EXPECT_FALSE(ctrl->IsLogging());
    ctrl->AddLine(QStringLiteral("before"), true);   // logging is off
    ASSERT_TRUE(ctrl->SetLogFile(path));
    EXPECT_TRUE(ctrl->IsLogging());
    ctrl->AddLine(QString::fromUtf8("kept \xC3\xBC"), true);
    ctrl->AddLine(QStringLiteral("not logged"), false);
    ctrl->AddTimeStampedLine(QStringLiteral("stamped"), QColor(Qt::red), QColor(Qt::white), true);
    // The line feed inside the text is written as the four characters \x0A, so that one entry
    // stays one line in the file.
    ctrl->AddLine(QStringLiteral("two\nlines"), QColor(Qt::blue), QColor(Qt::white), true);
    ctrl->AddLineLocked({QStringLiteral("p"), QStringLiteral("q")}, true);
    ctrl->AddLineLocked({QStringLiteral("r")}, false);
    ctrl->SetLogFile(QString());
    EXPECT_FALSE(ctrl->IsLogging());
    ctrl->AddLine(QStringLiteral("after"), true);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList bodies;
    // Drops the 20 bytes in front of each entry's text. The cut is made on the raw bytes, before
    // decoding.
    for (const QByteArray& l : file.readAll().split('\n'))
        if (!l.isEmpty()) bodies << QString::fromUtf8(l.mid(20));
    EXPECT_EQ(bodies, (QStringList{QString::fromUtf8("kept \xC3\xBC"), QStringLiteral("stamped"), QStringLiteral("two\\x0Alines"),
                                   QStringLiteral("p"), QStringLiteral("q")}));
    // Refused: a path in no folder; logging stays off.
    EXPECT_FALSE(ctrl->SetLogFile(dir.filePath(QStringLiteral("none/x.log"))));
    EXPECT_FALSE(ctrl->IsLogging());
}

TEST_F(HistoryCtrlTest, RightClickAsksTheOwnerForItsMenu)
{
    int asked = 0;
    QObject::connect(ctrl.get(), &grid::CHistoryCtrl::contextMenuWanted, [&](const QPoint&) { ++asked; });
    // The event goes directly to the viewport and is handled before sendEvent returns, so the
    // count can be checked at once. It must be exactly one, not one per widget passed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), ctrl->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(ctrl->viewport(), &event);
    EXPECT_EQ(asked, 1);
}

} // namespace
