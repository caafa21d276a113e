// The command list executer on the offscreen platform: its rows and
// buttons, Execute as one command 551, files, the clipboard and row drops,
// the row limits, and the frame's command and enabling.

#include "exerciser/ui/ExerciserWindowTestSupport.h"

#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"
#include "exerciser/commandlist/ui/CCommandExecuterGrid.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "grid/CGridDragRules.h"
#include "grid/ui/CGridHexEdit.h"
#include "platform/Files.h"
#include "uikit/CSHCellDropTargetExe.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/PushPinButton.h"

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace exerui {
namespace {

// Puts four payload bytes together with the lowest first, whatever the byte order of the test
// machine. The indexing is unchecked, so at + 3 must lie inside the payload.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Opens the executer through the frame's own command and works it through its buttons and grid.
// Show has to run before the other helpers that use dlg, and again after the frame has been
// replaced, because dlg is a plain pointer into the old one.
class CommandExecuter : public ExerciserWindowFixture {
protected:
    CCommandExecuterDlg* Show(int bus = 0) {
        Open(bus);
        // The checks here are EXPECT and not ASSERT because an ASSERT returns without a value and
        // does not compile in a function that returns a pointer. After a failure the test
        // therefore runs on, possibly with a null dlg.
        EXPECT_TRUE(frame->OnCmdMsg(exer::cmd::kCommandExecuter));
        Pump();
        dlg = frame->CommandExecuter();
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    CCommandExecuterGrid* Grid() const { return dlg->Grid(); }
    // QPushButton's click() does nothing on a disabled button, so a test that sees the effect of a
    // click also proves that the button was enabled.
    void Click(int id) { dlg->Button(id)->click(); }
    std::string Side(std::int32_t row) {
        uikit::GridCell c;
        // Column -1 is the row heading, where the grid keeps the row number. Row -1 is in the same
        // way the column heading.
        Grid()->GetCell(-1, row, &c);
        return c.GetText().toStdString();
    }
    std::string Cell(int col, std::int32_t row) { return Grid()->CellText(col, row); }
    std::vector<std::string> Numbers() {
        std::vector<std::string> n;
        for (std::int32_t r = 0; r < Grid()->GetNumberRows(); ++r) n.push_back(Side(r));
        return n;
    }
    // Selects across the full width, from column 0 to the last. Delete, Cut and the row format of
    // Copy work on whole rows, and a narrower range would count as cells. Old selections are
    // cleared first so that they do not add rows to the range.
    void SelectRows(std::int32_t first, std::int32_t last) {
        Grid()->SetMultiSelectMode(true);
        Grid()->ClearSelections();
        Grid()->GotoRow(first);
        Grid()->SelectRange(0, first, Grid()->Columns() - 1, last);
    }
    // The exerciser gets other commands too, so only code 551 is picked out. The result is a copy,
    // which later sends do not change.
    std::vector<Sent> Sent551() const {
        std::vector<Sent> out;
        for (const Sent& s : services.sent)
            if (s.code == 551) out.push_back(s);
        return out;
    }
    // The process id in the name keeps test programs running side by side off each other's files.
    // The path is noted before any file exists; removing one that was never written simply fails
    // in TearDown.
    std::string TempFile(const char* name) {
        const std::string p = plat::TempFolder() + "qb-cmdlist-" + std::to_string(::getpid()) + "-" + name;
        made.push_back(p);
        return p;
    }
    // The two looping tests also call this by hand and then SetUp, so that each round gets a fresh
    // window. It must therefore leave the fixture fit to be set up again.
    void TearDown() override {
        for (const std::string& p : made) std::remove(p.c_str());
        ExerciserWindowFixture::TearDown();
    }
    CCommandExecuterDlg* dlg = nullptr;
    std::vector<std::string> made;
};

TEST_F(CommandExecuter, OpensWithOneDefaultRowAndTheBusHeadings) {
    Show();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Command List Executer");
    ASSERT_EQ(Grid()->GetNumberRows(), 1);
    ASSERT_EQ(Grid()->GetNumberCols(), 7);
    // The last cell is empty because the default type, Discard Data, takes no value.
    const char* const row[] = {"0", "0", "MemRd", "4", "4 Bytes", "Discard Data", ""};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(Cell(c, 0), row[c]) << c;
    EXPECT_EQ(Side(0), "1");
    EXPECT_TRUE(dlg->ExecuteButton()->isEnabled());   // ready
    EXPECT_EQ(dlg->RepeatEdit()->text(), "1");
    // The command again shows the same window.
    EXPECT_TRUE(frame->OnCmdMsg(exer::cmd::kCommandExecuter));
    EXPECT_EQ(frame->CommandExecuter(), dlg);
}

TEST_F(CommandExecuter, VmeHasEightColumnsWithItsHeadings) {
    Show(2);
    ASSERT_EQ(Grid()->GetNumberCols(), 8);
    uikit::GridCell h;
    Grid()->GetCell(7, -1, &h);
    EXPECT_EQ(h.GetText(), "Slave Select");
    Grid()->GetCell(2, -1, &h);
    EXPECT_EQ(h.GetText(), "AM/XAM");
    EXPECT_EQ(Cell(2, 0), "A32sD");
    EXPECT_EQ(Cell(3, 0), "1");
    EXPECT_TRUE(Grid()->IsCellDisabled(7, 0));
    uikit::GridCell disabled;
    Grid()->GetCell(3, 0, &disabled);   // single cycle: burst 1, disabled
    EXPECT_EQ(disabled.GetTextColor(), QColor(192, 192, 192));
    EXPECT_TRUE(disabled.GetReadOnly());
    Click(CCommandExecuterDlg::kAdd);
    // QuickSetText stores the text without running the column rules. The notification for column
    // 2, row 1 is sent by hand to run them, as a choice from the list would.
    Grid()->QuickSetText(2, 1, "A32D64_2eSSTBC");
    Grid()->OnCellTypeNotify(0, 2, 1, 101, 0);
    EXPECT_FALSE(Grid()->IsCellDisabled(7, 1));
    EXPECT_EQ(Cell(7, 1), "3FFFFE");
    // A picture is written only when the environment names a folder; an ordinary run skips this.
    if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
        dlg->grab().save(QString::fromLatin1(dir) + "/command-executer-vme.png");
}

TEST_F(CommandExecuter, InsertAddAndDeleteRenumber) {
    Show();
    Click(CCommandExecuterDlg::kAdd);      // after row 1, moves there
    EXPECT_EQ(Grid()->GetCurrentRow(), 1);
    Click(CCommandExecuterDlg::kInsert);   // at row 2
    Click(CCommandExecuterDlg::kAdd);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2", "3", "4"}));
    // New rows look alike, so the outer two are marked. Otherwise a Delete that took the wrong
    // rows would leave the same count and numbers and go unnoticed.
    Grid()->QuickSetText(0, 0, "AAAA");
    Grid()->QuickSetText(0, 3, "DDDD");
    SelectRows(1, 2);
    Click(CCommandExecuterDlg::kDelete);
    ASSERT_EQ(Grid()->GetNumberRows(), 2);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Cell(0, 0), "AAAA");
    EXPECT_EQ(Cell(0, 1), "DDDD");
}

TEST_F(CommandExecuter, EmptyGridInsertsAtZeroAndExecutesATwelveByteList) {
    Show();
    SelectRows(0, 0);
    Click(CCommandExecuterDlg::kDelete);
    ASSERT_EQ(Grid()->GetNumberRows(), 0);
    Click(CCommandExecuterDlg::kExecuteId);
    Pump();
    auto sent = Sent551();
    ASSERT_EQ(sent.size(), 1u);
    // With no rows the payload is only the header: count, repeat count and the list word, four
    // bytes each. The list is sent all the same, with count 0.
    EXPECT_EQ(sent[0].payload.size(), 12u);
    EXPECT_EQ(Le32(sent[0].payload, 0), 0u);
    // There is no current row to insert at, so the new row must become row 0 and the current one.
    Click(CCommandExecuterDlg::kInsert);
    EXPECT_EQ(Grid()->GetNumberRows(), 1);
    EXPECT_EQ(Grid()->GetCurrentRow(), 0);
}

TEST_F(CommandExecuter, ExecuteHandsOneListToTheDocumentAndStaysWhilePinned) {
    Show();
    dlg->SetRepeatCount(3);
    Click(CCommandExecuterDlg::kExecuteId);
    Pump();
    const auto sent = Sent551();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bus, 0);
    // 60 bytes are the 12 byte header and one row of 48. Start and end address take the first 16
    // bytes of the row, so the data size is at 12 + 16.
    ASSERT_EQ(sent[0].payload.size(), 60u);
    // count 1, repeat 3, list word 1, then the default row: size 4, burst 4, code 6, type 4
    EXPECT_EQ(Le32(sent[0].payload, 0), 1u);
    EXPECT_EQ(Le32(sent[0].payload, 4), 3u);
    EXPECT_EQ(Le32(sent[0].payload, 8), 1u);
    EXPECT_EQ(Le32(sent[0].payload, 12 + 16), 4u);
    EXPECT_EQ(Le32(sent[0].payload, 12 + 20), 4u);
    EXPECT_EQ(Le32(sent[0].payload, 12 + 24), 6u);
    EXPECT_EQ(Le32(sent[0].payload, 12 + 28), 4u);
    EXPECT_TRUE(dlg->isVisible());   // pinned
    // Once the pin is released, Execute still sends the list but hides the dialog afterwards.
    dlg->Pin()->click();
    ASSERT_FALSE(dlg->Pin()->IsPinned());
    Click(CCommandExecuterDlg::kExecuteId);
    Pump();
    EXPECT_FALSE(dlg->isVisible());
    // Close only hides: the rows stay.
    EXPECT_EQ(frame->CommandExecuter(), dlg);
}

// A cell text that is none of its list's choices reads as the row default's.
TEST_F(CommandExecuter, TextsOffTheirListsExecuteAsTheRowDefault) {
    Show();
    Grid()->QuickSetText(2, 0, "Bogus");
    // No notification follows, so the text stays in the cell and the substitution has to happen
    // when the rows are read for Execute.
    Grid()->QuickSetText(4, 0, "16 Bytes");
    Click(CCommandExecuterDlg::kExecuteId);
    Pump();
    const auto sent = Sent551();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Le32(sent[0].payload, 12 + 16), 4u);   // data size
    EXPECT_EQ(Le32(sent[0].payload, 12 + 24), 6u);   // MemRd
}

TEST_F(CommandExecuter, FrameEnablesExecuteAndQuitFromTheStatus) {
    Show();
    ExerciserPaneStatus s;
    s.ready = false;
    // Quit needs both the quit flag and a running list command. The next status leaves the flag
    // set and changes only the command to 502, and that alone switches Quit off.
    s.currentCommand = 551;
    s.quit = true;
    frame->SetExerciserStatus(s);
    EXPECT_FALSE(dlg->ExecuteButton()->isEnabled());
    EXPECT_TRUE(dlg->Button(CCommandExecuterDlg::kQuit)->isEnabled());
    s.currentCommand = 502;
    frame->SetExerciserStatus(s);
    EXPECT_FALSE(dlg->Button(CCommandExecuterDlg::kQuit)->isEnabled());
    s.ready = true;
    frame->SetExerciserStatus(s);
    EXPECT_TRUE(dlg->ExecuteButton()->isEnabled());
    // Quit answers 527 and, unpinned, hides the dialog.
    dlg->Pin()->SetPinned(false);
    s.currentCommand = 552;
    s.quit = true;
    frame->SetExerciserStatus(s);
    Click(CCommandExecuterDlg::kQuit);
    // The dialog could hide only if the click got through, so 552 has to enable Quit just as 551
    // does.
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(CommandExecuter, CopyOfTwoRowsGivesRowFormatWithAFinalLineFeed) {
    Show();
    Click(CCommandExecuterDlg::kAdd);
    Grid()->QuickSetText(1, 0, "1F");
    SelectRows(0, 1);
    Grid()->OnEditCopy();
    const QMimeData* data = uikit::ClipboardData();
    const auto rows = uikit::PrivateText(data, uikit::ClipFormat::CmdListRow);
    ASSERT_TRUE(rows.has_value());
    // Seven fields are parted by six tabs. The line ends in a tab because the value, the last
    // field, is empty.
    const std::string line0 = "0\t1F\tMemRd\t4\t4 Bytes\tDiscard Data\t";
    const std::string line1 = "0\t0\tMemRd\t4\t4 Bytes\tDiscard Data\t";
    EXPECT_EQ(*rows, line0 + "\n" + line1 + "\n");
    // The plain text has no line feed after its last row; the private row format ends each row
    // with one. A reader of either format must allow for that difference.
    EXPECT_EQ(uikit::PlainText(data).value_or(""), line0 + "\n" + line1);
}

TEST_F(CommandExecuter, VmeRowsCopyEightFields) {
    Show(2);
    SelectRows(0, 0);
    Grid()->OnEditCopy();
    const auto rows = uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::CmdListRow);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(std::count(rows->begin(), rows->end(), '\t'), 7);
    // The text ends in a tab before the line feed because the disabled slave select is copied as
    // an empty eighth field. It is not left out, so the field count stays the same for each VME
    // row.
    EXPECT_EQ(*rows, "0\t0\tA32sD\t1\t4 Bytes\tWrite Value\t0\t\n");
}

TEST_F(CommandExecuter, OneCellCopiesWithItsHeading) {
    Show();
    Grid()->GotoCell(2, 0);
    Grid()->SetMultiSelectMode(true);
    Grid()->SelectRange(2, 0, 2, 0);
    Grid()->OnEditCopy();
    const auto cell = uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventCell);
    ASSERT_TRUE(cell.has_value());
    // A single cell travels with its column heading on a first line that ends in a tab. Paste and
    // drop compare that heading with the target column, so a change to the heading text also
    // breaks copying between cells.
    EXPECT_EQ(*cell, "Command\t\nMemRd");
}

TEST_F(CommandExecuter, PastedCellRunsTheRulesOfItsColumn) {
    Show();
    auto* data = uikit::NewClipData(uikit::ClipFormat::EventCell, "Command\t\nCfgRd", "CfgRd");
    uikit::PutOnClipboard(data);
    Grid()->GotoCell(2, 0);
    Grid()->OnEditPaste();
    EXPECT_EQ(Cell(2, 0), "CfgRd");
    // CfgRd fixes the size and burst, so two disabled cells show that the paste ran the command
    // column's rules and did not just store the text.
    EXPECT_TRUE(Grid()->IsCellDisabled(4, 0));
    EXPECT_TRUE(Grid()->IsCellDisabled(3, 0));
    // Another column's heading: nothing happens.
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventCell, "Data Size\t\n1 Byte", "1 Byte"));
    Grid()->GotoCell(2, 0);
    Grid()->OnEditPaste();
    EXPECT_EQ(Cell(2, 0), "CfgRd");
}

TEST_F(CommandExecuter, EightFieldRowsPasteIntoSevenColumnsWithoutTheEighth) {
    Show();
    // The eighth field is the VME slave select, for which PCI has no column. The rest of each line
    // must still land in its own cell, including the empty value that goes with Random.
    const std::string text = "10\t20\tMemWr\t8\t4 Bytes\tValue\t55\t3FFFFE\n30\t40\tIOWr\t4\t4 Bytes\tRandom\t\t3FFFFE\n";
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::CmdListRow, text, text));
    SelectRows(0, 0);
    Grid()->OnEditPaste();   // the selected row goes, two come in its place
    ASSERT_EQ(Grid()->GetNumberRows(), 2);
    EXPECT_EQ(Cell(0, 0), "10");
    EXPECT_EQ(Cell(2, 0), "MemWr");
    EXPECT_EQ(Cell(6, 0), "55");
    EXPECT_EQ(Cell(2, 1), "IOWr");
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2"}));
    // The records are a copy of the grid that is brought up to date by this call. Without it
    // Records() could still describe the rows from before the paste.
    dlg->UpdateRowsFromGrid();
    EXPECT_EQ(dlg->Records()[0].startAddress, 0x10u);
    EXPECT_EQ(dlg->Records()[0].value, 0x55u);
    // This 6 is IOWr's position in the PCI list. It is not the 6 that Execute sends for MemRd,
    // which is that command's code.
    EXPECT_EQ(dlg->Records()[1].command, 6u);   // IOWr
}

TEST_F(CommandExecuter, RowsDroppedOnARowHeadingMove) {
    Show();
    // The opening row and four more make five, and the start addresses 1 to 5 then identify them
    // after the move.
    for (int i = 0; i < 4; ++i) Click(CCommandExecuterDlg::kAdd);
    for (std::int32_t r = 0; r < 5; ++r) Grid()->QuickSetText(0, r, QString::number(r + 1));
    SelectRows(0, 1);   // rows "1" and "2"
    // The caller owns the data it gets here, hence the delete at the end of the test. It has to
    // outlive DragAt, which reads the rows from it.
    QMimeData* drag = Grid()->SelectionData();
    ASSERT_NE(drag, nullptr);
    // Dropped on the heading of row index 3 ("4"): two deleted above, so at 1.
    QRect rect;
    // GetCellRect answers 0 when it has found the cell, so this is a check for success. The
    // rectangle is used again for the refused drops below.
    ASSERT_EQ(Grid()->GetCellRect(-1, 3, &rect), 0);
    uikit::CSHCellDropTargetExe target(Grid());
    EXPECT_GT(target.DragAt(drag, rect.center(), true), 0);
    std::vector<std::string> order;
    for (std::int32_t r = 0; r < Grid()->GetNumberRows(); ++r) order.push_back(Cell(0, r));
    EXPECT_EQ(order, (std::vector<std::string>{"3", "1", "2", "4", "5"}));
    // Plain text and cells on the row numbers do nothing.
    QMimeData plain;
    uikit::SetPlainText(plain, "9\t9\n");
    EXPECT_LE(target.DragAt(&plain, rect.center(), true), 0);
    std::unique_ptr<QMimeData> cell(uikit::NewClipData(uikit::ClipFormat::EventCell, "Start Address\t\n77", "77"));
    EXPECT_LE(target.DragAt(cell.get(), rect.center(), true), 0);
    // The refused drops must leave both the count and the texts alone: row 3 still holds 4 from
    // the move.
    EXPECT_EQ(Grid()->GetNumberRows(), 5);
    EXPECT_EQ(Cell(0, 3), "4");
    delete drag;
}

TEST_F(CommandExecuter, TypingOnADisabledCellBeepsOnce) {
    Show();
    // The value cell is disabled because the default row is a read with Discard Data.
    ASSERT_TRUE(Grid()->IsCellDisabled(6, 0));
    Grid()->GotoCell(6, 0);
    Grid()->setFocus();
    QTest::keyClicks(Grid(), "5");
    EXPECT_EQ(Beeps()[0], 1);
    EXPECT_FALSE(Grid()->IsEditing());
    // A hex cell takes the key into its edit.
    Grid()->GotoCell(0, 0);
    QTest::keyClicks(Grid(), "A");
    EXPECT_TRUE(Grid()->IsEditing());
    // The count is still 1, so starting an edit in an enabled cell adds no beep.
    EXPECT_EQ(Beeps()[0], 1);
}

TEST_F(CommandExecuter, RowLimitShowsItsMessageOnce) {
    Show();
    std::string text;
    // 10000 rows go far beyond the PCI limit. The paste has to stop at 2048, keep what fits and
    // show one message, not one for each row left over.
    for (int i = 0; i < 10000; ++i) text += "0\t0\tMemWr\t4\t4 Bytes\tValue\t1\n";
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::CmdListRow, text, text));
    Grid()->GotoCell(0, 0);
    Grid()->SetMultiSelectMode(true);
    Grid()->SelectRange(0, 0, 0, 0);
    Grid()->OnEditPaste();
    EXPECT_EQ(Grid()->GetNumberRows(), 2048);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not insert more elements.\nMaximum number of elements in command list are 2048");
    EXPECT_EQ(boxes[0].caption, "Command List Executer");
    // Add at the limit asks again, with a second message and no new row.
    Click(CCommandExecuterDlg::kAdd);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Grid()->GetNumberRows(), 2048);
}

TEST_F(CommandExecuter, PciXTakes5460Rows) {
    Show(1);
    // The dialog opens with one row, so 5459 inserts, at positions 1 to 5459, fill it to exactly
    // 5460. The last of them must still succeed without a message.
    for (std::int32_t i = 1; i < 5460; ++i) ASSERT_TRUE(dlg->InsertDefaultRow(i));
    EXPECT_TRUE(boxes.empty());
    Click(CCommandExecuterDlg::kAdd);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not insert more elements.\nMaximum number of elements in command list are 5460");
}

TEST_F(CommandExecuter, SaveThenLoadGivesTheSameRowsAndRepeatCount) {
    Show();
    Click(CCommandExecuterDlg::kAdd);
    Click(CCommandExecuterDlg::kAdd);
    Grid()->QuickSetText(0, 1, "1000");
    Grid()->QuickSetText(1, 1, "1FFF");
    Grid()->QuickSetText(2, 2, "MemWr");
    dlg->SetRepeatCount(7);
    // The cell texts were set behind the rules, so they are read into the records first. The copy
    // taken next is what the loaded list is compared with.
    dlg->UpdateRowsFromGrid();
    const auto saved = dlg->Records();
    // The file dialog answers with this path, for Save here and again for Load further down.
    fileAnswer = TempFile("save.rcl");
    Click(CCommandExecuterDlg::kSave);
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(fileDialogs.back(), "Save Command List");
    // The rows and the repeat count are wiped before loading; if they stayed, the comparison would
    // pass even if Load did nothing.
    SelectRows(0, 2);
    Click(CCommandExecuterDlg::kDelete);
    dlg->SetRepeatCount(1);
    Click(CCommandExecuterDlg::kLoad);
    EXPECT_EQ(fileDialogs.back(), "Load/Import Command List");
    EXPECT_EQ(dlg->RepeatEdit()->text(), "7");
    dlg->UpdateRowsFromGrid();
    EXPECT_EQ(dlg->Records(), saved);
    // The records alone would not show whether the grid was filled again, so one cell is read as
    // well.
    EXPECT_EQ(Cell(1, 1), "1FFF");
}

TEST_F(CommandExecuter, ImportsGoBeforeOrAfterTheCurrentRow) {
    Show();
    Grid()->QuickSetText(0, 0, "AA");
    fileAnswer = TempFile("one.rcl");
    Click(CCommandExecuterDlg::kSave);   // a list of one row "AA"
    // Five rows now stand in the grid, with AA in row 0 and defaults below it.
    for (int i = 0; i < 4; ++i) Click(CCommandExecuterDlg::kAdd);
    Grid()->GotoRow(3);
    Click(CCommandExecuterDlg::kInsertImport);
    ASSERT_EQ(Grid()->GetNumberRows(), 6);
    // The import goes in before row 3, which moves the old row 3 to 4.
    EXPECT_EQ(Cell(0, 3), "AA");
    Grid()->GotoRow(3);
    Click(CCommandExecuterDlg::kAddImport);
    ASSERT_EQ(Grid()->GetNumberRows(), 7);
    // After the current row 3 means position 4, so the two imported rows stand together and the
    // old default follows at 5.
    EXPECT_EQ(Cell(0, 4), "AA");
    EXPECT_EQ(Cell(0, 5), "0");
}

TEST_F(CommandExecuter, VmeListOnPciIsRefusedAndTheGridStays) {
    Show();
    const std::string path = TempFile("vme.rcl");
    {
        // A VME list as the VME exerciser writes it.
        doc.reset();
        Open(2);
    }
    // Written by a VME document, read by the PCI executer.
    std::string error;
    // One VME row behind the 8 byte header, all zero except the count in the lowest byte of the
    // first word.
    std::vector<std::uint8_t> vme(8 + 52, 0);
    vme[0] = 1;
    ASSERT_TRUE(doc->Core().WriteCommandList(path, vme, error)) << error;
    services.record = exertest::ExerciserRecord(0);
    // The VME frame goes before its document, and the pointer is cleared so that nothing uses the
    // deleted window. Show then opens a PCI pair from the record set above.
    frame->close();
    delete frame;
    frame = nullptr;
    doc.reset();
    Show(0);
    Grid()->QuickSetText(0, 0, "ABC");
    fileAnswer = path;
    Click(CCommandExecuterDlg::kLoad);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File " + path + " does not contain a valid header for PCI command list!");
    EXPECT_EQ(boxes[0].caption, "Load/Import Command List");
    // The header is checked before the old rows go: a refused file must leave the typed ABC in
    // place.
    ASSERT_EQ(Grid()->GetNumberRows(), 1);
    EXPECT_EQ(Cell(0, 0), "ABC");
}

TEST_F(CommandExecuter, ConfigurationChangeRecreatesTheExecuter) {
    Show();
    Click(CCommandExecuterDlg::kAdd);
    ExerciserPaneStatus s;
    s.ready = true;
    // The refresh flag makes the frame look at the configuration again. Only a changed bus type
    // may cost the user the rows, so both outcomes are tried with the same status.
    s.refresh = true;
    // The same bus (another slot width): the rows stay.
    frame->SetExerciserStatus(s);
    ASSERT_EQ(frame->CommandExecuter(), dlg);
    EXPECT_EQ(Grid()->GetNumberRows(), 2);
    // A new bus: a new executer with one default row.
    services.record = exertest::ExerciserRecord(1);
    frame->SetExerciserStatus(s);
    // The executer is asked for again because dlg points to the one that was replaced.
    CCommandExecuterDlg* again = frame->CommandExecuter();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    // The two rows of the PCI list are not carried over, since columns, commands and limits belong
    // to the bus.
    EXPECT_EQ(again->Grid()->GetNumberRows(), 1);
    EXPECT_EQ(again->Bus().busType, 1);
}

TEST_F(CommandExecuter, EditedBurstRunsTheRulesAndAnEmptyEditIsRefused) {
    Show();
    Grid()->QuickSetText(2, 0, "MemWr");
    // The default row is a read. The notification makes it a proper MemWr row first, so the
    // following edits start from consistent cells.
    Grid()->OnCellTypeNotify(0, 2, 0, 101, 0);
    Grid()->GotoCell(3, 0);
    Grid()->setFocus();
    QTest::keyClicks(Grid(), "2");
    ASSERT_TRUE(Grid()->IsEditing());
    // Return goes to the edit control and not to the grid, because the control holds the text
    // until it is accepted.
    QTest::keyClick(Grid()->HexEdit(), Qt::Key_Return);
    EXPECT_EQ(Cell(3, 0), "2");
    EXPECT_EQ(Cell(4, 0), "2 Bytes");   // the data size follows the burst
    // 3 at 2 bytes: the burst becomes the data size (the rule's text is kept).
    Grid()->GotoCell(3, 0);
    QTest::keyClicks(Grid(), "3");
    QTest::keyClick(Grid()->HexEdit(), Qt::Key_Return);
    EXPECT_EQ(Cell(4, 0), "4 Bytes");
    EXPECT_EQ(Cell(3, 0), "4");
    Grid()->GotoCell(0, 0);
    Grid()->StartEdit();
    // An empty text is no number, so Return keeps the old 0 and does not store a blank.
    Grid()->HexEdit()->clear();
    QTest::keyClick(Grid()->HexEdit(), Qt::Key_Return);
    EXPECT_EQ(Cell(0, 0), "0");
    // The start address edit takes 8 digits on PCI.
    Grid()->StartEdit();
    // This is the limit EditLimit gives for a PCI address, taken over by the control when the edit
    // starts.
    EXPECT_EQ(Grid()->HexEdit()->maxLength(), 8);
}

TEST_F(CommandExecuter, CutNeedsWholeRowsAndMovesThem) {
    Show();
    Click(CCommandExecuterDlg::kAdd);
    Grid()->QuickSetText(0, 1, "BB");
    // One selected cell is not enough for Cut, although it can be copied, because cutting removes
    // rows.
    Grid()->GotoCell(1, 0);
    Grid()->SetMultiSelectMode(true);
    Grid()->SelectRange(1, 0, 1, 0);
    EXPECT_FALSE(Grid()->IsCutEnabled());
    SelectRows(1, 1);
    EXPECT_TRUE(Grid()->IsCutEnabled());
    Grid()->OnEditCut();
    ASSERT_EQ(Grid()->GetNumberRows(), 1);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1"}));
    // pasted back above the remaining row
    SelectRows(0, 0);
    // The remaining row is selected as a whole, so the paste takes its place: one row is left and
    // it is BB.
    Grid()->OnEditPaste();
    ASSERT_EQ(Grid()->GetNumberRows(), 1);
    EXPECT_EQ(Cell(0, 0), "BB");
}

TEST_F(CommandExecuter, DroppedCellNeedsTheCurrentColumnsHeading) {
    Show();
    Grid()->GotoCell(0, 0);
    // The text comes from the End Address column and the current one is Start Address, so the drop
    // answers 0 and writes nothing. With the matching heading it answers 1.
    EXPECT_EQ(Grid()->OnDropText(0, 0, 1, "End Address\t\n55", 0), 0);
    EXPECT_EQ(Grid()->OnDropText(0, 0, 1, "Start Address\t\n55", 1), 1);
    EXPECT_EQ(Cell(0, 0), "55");
    // A disabled cell refuses the drag.
    QMimeData data;
    // The data is empty, so the answer here depends on the cell under the pointer: disabled in
    // column 6, enabled in column 0, and missing in row 5.
    EXPECT_EQ(Grid()->OnDragOver(&data, 6, 0), 0);
    EXPECT_EQ(Grid()->OnDragOver(&data, 0, 0), 1);
    EXPECT_EQ(Grid()->OnDragOver(&data, 0, 5), 0);   // no such row
}

TEST_F(CommandExecuter, RowHeadingAndCornerClicksSelectAndTheMenuFollows) {
    Show();
    Click(CCommandExecuterDlg::kAdd);
    Click(CCommandExecuterDlg::kAdd);
    dlg->show();
    QRect side;
    ASSERT_EQ(Grid()->GetCellRect(-1, 1, &side), 0);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, side.center());
    EXPECT_EQ(Grid()->GetSelectionType(), grid::CGridDragRules::kOneRow);
    EXPECT_EQ(Grid()->GetCurrentRow(), 1);
    // The caller owns the menu. Its items are enabled for the selection at the time it is made,
    // which is why a new one is made after the selection changes.
    std::unique_ptr<QMenu> menu(Grid()->MakeContextMenu());
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Cu&t");
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    // Ctrl+C copies the row.
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
    const auto rows = uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::CmdListRow);
    ASSERT_TRUE(rows.has_value());
    // One line feed means one row in the private format, so Ctrl+C took only the row whose heading
    // was clicked.
    EXPECT_EQ(std::count(rows->begin(), rows->end(), '\n'), 1);
    // A click on a cell ends the row selection: Cut is off.
    QRect cell;
    ASSERT_EQ(Grid()->GetCellRect(0, 0, &cell), 0);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    menu.reset(Grid()->MakeContextMenu());
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    // The corner button selects everything.
    Grid()->OnCB_LClicked(1, QRect(), QPoint(), 0);
    std::vector<std::uint32_t> selected;
    Grid()->GetSelectedRows(&selected);
    EXPECT_EQ(selected.size(), 3u);
}

// The executer shows no progress of its own: the output log tells the
// list's course from the exerciser's answers to command 551.
TEST_F(CommandExecuter, ExecuteReportsTheListsCourseInTheOutputLog) {
    // Status 12 says that the list is running and 0 that it is done, while 1 ends it with Master
    // Abort. Two answers of 12 in a row must give one running line, and as long as only 12 has
    // come the exerciser is not ready.
    struct Case {
        std::vector<std::uint8_t> statuses;   // the exerciser's answers, in order
        std::vector<std::string> expected;    // lines that must be in the log
        std::vector<std::string> absent;
        bool readyAfter;
    } cases[] = {
        {{0}, {"Command list done"}, {}, true},
        {{12, 12, 0}, {"Command list running", "Command list done"}, {}, true},
        {{12}, {"Command list running"}, {"Command list done"}, false},   // repeats until Quit
        {{1}, {"Master Abort"}, {"Command list done"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.statuses));
        Show();
        services.device = [&](const Sent& s) -> std::vector<Reply> {
            // Commands other than 551 still get the fixture's usual answers, so the window opens
            // and works as in the other tests.
            if (s.code != 551) return fake(s);
            std::vector<Reply> out;
            for (std::uint8_t st : c.statuses) out.push_back({551, {st, 0, 0, 0}});
            return out;
        };
        Click(CCommandExecuterDlg::kExecuteId);
        Pump();
        ASSERT_EQ(Sent551().size(), 1u);
        const std::vector<std::string> log = Log();
        for (const std::string& line : c.expected)
            EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line << " in " << testing::PrintToString(log);
        for (const std::string& line : c.absent)
            EXPECT_EQ(std::count(log.begin(), log.end(), line), 0) << line;
        EXPECT_EQ(doc->Core().IsReady(), c.readyAfter);
        // Each case needs an empty log and an exerciser that is ready, so the fixture is taken
        // down and set up by hand. The last SetUp leaves a valid state for the TearDown that the
        // test framework runs itself.
        TearDown();
        frame = nullptr;
        made.clear();
        SetUp();
    }
}

// A new VME row keeps its broadcast mask although its cell shows none.
TEST_F(CommandExecuter, NewVmeRowIsSentWithTheFullSlaveSelectMask) {
    Show(2);
    Click(CCommandExecuterDlg::kExecuteId);
    Pump();
    const auto sent = Sent551();
    ASSERT_EQ(sent.size(), 1u);
    // The VME header has 8 bytes, without the list word of PCI. The row has 52: the 48 of a PCI
    // row and the slave select behind them.
    ASSERT_EQ(sent[0].payload.size(), 8u + 52u);
    // row: start u64, end u64, size, burst, code, type, value u64, to-local, local address, slave select
    EXPECT_EQ(Le32(sent[0].payload, 8 + 16), 4u);         // data size
    EXPECT_EQ(Le32(sent[0].payload, 8 + 20), 1u);         // burst length
    EXPECT_EQ(Le32(sent[0].payload, 8 + 24), 13u);        // A32sD
    // A32sD disables and empties the slave select cell, yet the full mask is sent. It comes from
    // the default record, so reading the row must not turn the empty text into 0.
    EXPECT_EQ(Le32(sent[0].payload, 8 + 48), 0x3FFFFEu);  // slave select
}

// Keys go where the focus is, one at a time, as a user types them.
void TypeIntoFocus(QWidget* start, const QString& text) {
    for (QChar ch : text) {
        // The focus is looked up again for each key because the first one opens the edit, which
        // takes the focus from the grid. Sending all keys to the grid would miss that handover.
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : start;
        QTest::keyClick(w, ch.toLatin1());
        QApplication::processEvents();
    }
}

TEST_F(CommandExecuter, TypingIntoACellReplacesItsText) {
    for (int bus : {0, 1, 2}) {
        SCOPED_TRACE(bus);
        Show(bus);
        dlg->activateWindow();
        // Without an active window the application has no focus widget, and the keys would not
        // take the path a user's keys do.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        for (int col : {0, 1}) {
            ASSERT_EQ(Cell(col, 0), "0");
            QRect cell;
            ASSERT_EQ(Grid()->GetCellRect(col, 0, &cell), 0);
            QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            ASSERT_EQ(Grid()->GetCurrentCol(), col);
            TypeIntoFocus(Grid(), QStringLiteral("30FF"));
            ASSERT_TRUE(Grid()->IsEditing());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // The second round types the same text and ends with Return. The result must be
            // exactly 30FF and not 030FF, so the old 0 is replaced and not added to.
            EXPECT_EQ(Cell(col, 0), "0");   // Esc keeps the old text
            ASSERT_EQ(Grid()->GetCellRect(col, 0, &cell), 0);
            QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            TypeIntoFocus(Grid(), QStringLiteral("30FF"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(Cell(col, 0), "30FF") << col;
        }
        // Tab takes the edit on to the next cell: typing there replaces its text too.
        Grid()->QuickSetText(1, 0, "0");
        QRect start;
        ASSERT_EQ(Grid()->GetCellRect(0, 0, &start), 0);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, start.center());
        TypeIntoFocus(Grid(), QStringLiteral("10"));
        // Tab must both store 10 in the first cell and open the edit in the second, which is
        // checked before more is typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(Grid()->IsEditing());
        ASSERT_EQ(Grid()->GetCurrentCol(), 1);
        TypeIntoFocus(Grid(), QStringLiteral("30FF"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(Cell(0, 0), "10");
        EXPECT_EQ(Cell(1, 0), "30FF");
        TearDown();
        frame = nullptr;
        SetUp();
    }
}

TEST_F(CommandExecuter, CtrlVPastesCopiedRowsIntoTheGrid) {
    Show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    Grid()->QuickSetText(0, 0, "AA");
    // Copy the row from its row heading with Ctrl+C.
    QRect side;
    ASSERT_EQ(Grid()->GetCellRect(-1, 0, &side), 0);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, side.center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // Paste it over a cell of the row with Ctrl+V: the copied row comes in.
    QRect cell;
    ASSERT_EQ(Grid()->GetCellRect(0, 0, &cell), 0);
    // The click on a cell ends the row selection. That makes this paste insert above the current
    // row, whereas a paste over selected rows replaces them.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The text is changed after the copy so that the pasted AA and the old row can be told apart.
    Grid()->QuickSetText(0, 0, "BB");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Grid()->GetNumberRows(), 2);
    EXPECT_EQ(Cell(0, 0), "AA");
    EXPECT_EQ(Cell(0, 1), "BB");
}

TEST_F(CommandExecuter, RightClickMenuOpensOnReleaseAndItsPasteWorks) {
    Show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventCell, "Command\t\nCfgRd", "CfgRd"));
    QRect cell;
    ASSERT_EQ(Grid()->GetCellRect(2, 0, &cell), 0);
    // The menu that is open when the timer runs, closed again, or chosen from.
    QString openAtPress;
    // The timer runs as soon as events are handled, even inside the loop of an open menu. If the
    // press did open one, it is noted and closed here so that the test cannot hang in it.
    QTimer::singleShot(0, [&] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            openAtPress = m->objectName();
            m->close();
        }
    });
    QTest::mousePress(Grid()->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    EXPECT_TRUE(openAtPress.isEmpty()) << openAtPress.toStdString();
    bool chosen = false;
    // This has to be set before the release, because a menu that runs its own loop would keep the
    // code after the release from being reached.
    QTimer::singleShot(0, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) return;
        for (QAction* a : m->actions())
            if (a->text() == "&Paste") {
                // The item is clicked at its place in the menu, as a user would, and not triggered
                // directly, so the menu's own mouse handling is part of the test.
                QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
                chosen = true;
            }
        // Without a matching item the menu would stay open, so it is closed and the check of
        // chosen reports the failure.
        if (m->isVisible()) m->close();
    });
    QTest::mouseRelease(Grid()->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    EXPECT_TRUE(chosen);
    // The text arrived through the normal paste, which accepts it because the clicked cell lies in
    // the Command column.
    EXPECT_EQ(Cell(2, 0), "CfgRd");
}

TEST_F(CommandExecuter, StatusBarTargetDoubleClickOpensTheTargetDialog) {
    Open(0);
    int shown = 0;
    // Answers each dialog at once with Rejected, so none waits for a user, and counts only those
    // named TargetDialog.
    dialogAnswer = [&](QDialog& d) -> std::optional<int> {
        if (d.objectName() == "TargetDialog") ++shown;
        return QDialog::Rejected;
    };
    frame->OnStatusPaneDoubleClick(exer::cmd::kPaneMemoryTarget);
    EXPECT_EQ(shown, 1);
    // The memory and I/O panes open the same dialog, so the count goes on to 2.
    frame->OnStatusPaneDoubleClick(exer::cmd::kPaneIoTarget);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(lines.empty());   // cancelled: no line
}

} // namespace
} // namespace exerui
