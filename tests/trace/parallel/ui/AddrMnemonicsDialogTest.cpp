// The address mnemonics dialog offscreen: new rows and their ranges, the
// space choice, edits, deletes, pastes and row drops, ".amn" files through
// the Load and Save buttons, the default lists in the settings, the
// configuration scan, and a caller's run on a list.

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CGridHexEdit.h"
#include "platform/Archive.h"
#include "platform/SettingsStore.h"
#include "platform/io/TestFolder.h"
#include "trace/parallel/AddrMnemonicFile.h"
#include "trace/parallel/ui/CAddrMnemonicsGrid.h"
#include "trace/parallel/ui/CAdrMnemonicsDlg.h"
#include "uikit/CSHCellDropTargetExe.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/FileDialog.h"
#include "uikit/GridCell.h"
#include "uikit/GridDropListType.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace {

// Stands in for the application's frame: settings go to a store in the test folder, and device
// commands are recorded in sent instead of reaching a board. A test plays the board's part by
// calling OnDeviceMessage itself.
class MnemonicServices : public appbase::IFrameServices {
public:
    explicit MnemonicServices(const std::string& storePath) : store(storePath) {}
    plat::SettingsStore* GetProfileStore() override { return &store; }
    // The prefix becomes part of the stored key, so a test that reads the store directly must
    // spell it out, as in "Quorbit\\AdrMnemonicsDlg\\PCIX".
    std::string GetProfileSectionKey(const std::string& section) override { return "Quorbit\\" + section; }
    bool SendDeviceMessage(CMessage** message) override
    {
        const std::uint8_t* p = (*message)->GetPayload();
        // Command and payload are copied before the message is deleted below, since p points into
        // it.
        sent.push_back({(*message)->GetCommand(), std::vector<std::uint8_t>(p, p + (*message)->GetPayloadLength())});
        // Sending takes the message over: it is deleted and the caller's pointer set to null, so
        // the caller can neither use nor delete it again.
        delete *message;
        *message = nullptr;
        return true;
    }
    plat::SettingsStore store;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> sent;
};

// Shared setting for the dialog tests. The order of the members counts: services opens its
// settings file inside folder, so folder must be constructed first and destroyed last.
struct AddrMnemonicsDialog : ::testing::Test {
    qbtest::TestFolder folder;
    MnemonicServices services{folder.File("settings.reg")};
    std::vector<uikit::MessageBoxRequest> boxes;
    // The answer to a message box unless a test changes it before the box comes up; the scan test
    // sets IDYES to have the old list deleted.
    int boxAnswer = uikit::IDOK;

    void SetUp() override
    {
        appbase::SetFrameServices(&services);
        // Message boxes are answered here instead of waiting for a user, and the requests are kept
        // in boxes so that tests can check text and caption.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        // Responders, environment and services outlive a test, while their lambdas refer to this
        // fixture or to a test's locals. Left in place, they would be called with dangling
        // references by the next test.
        uikit::SetModalResponder({});
        uikit::SetMessageBoxResponder({});
        uikit::SetFileDialogResponder({});
        CAdrMnemonicsDlg::SetEnvironment({});
        appbase::SetFrameServices(nullptr);
    }

    // Every heading is as wide as its text in the font it is painted in.
    static void Check(CAdrMnemonicsDlg& d, std::size_t rows);
    // Reads what the grid shows, whereas GetMnemonics gives the list behind it. Tests check both,
    // as an edit could reach one and miss the other. Row -1 is the heading row.
    static std::string Text(CAdrMnemonicsDlg& d, int col, std::int32_t row)
    {
        uikit::GridCell cell;
        d.Grid()->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    static std::vector<std::string> Names(const CAdrMnemonicsDlg& d)
    {
        std::vector<std::string> names;
        for (const CAddrMnemonic& m : d.GetMnemonics())
            names.push_back(m.GetName());
        return names;
    }
    static std::pair<std::uint64_t, std::uint64_t> RangeOf(const CAddrMnemonic& m)
    {
        return {m.GetLowAddress(), m.GetHighAddress()};
    }
    // Events posted by the grid (the row shown again after an edit), handled by the clock.
    static void Settle()
    {
        // Pumps for a fixed 50 ms rather than once, so events that are posted while others are
        // being handled get their turn too.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 50)
            qbtest::PumpEvents();
    }
    void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be loaded right after it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
};

using Range = std::pair<std::uint64_t, std::uint64_t>;

TEST_F(AddrMnemonicsDialog, NewRowsAreNamedByTheirRowAndPlacedInTheFirstFreeRange)
{
    // With no current row, Add and Insert must come to the same result: row 0, in Memory, with the
    // 256 addresses from 0 to FF.
    for (const int button : {CAdrMnemonicsDlg::kAdd, CAdrMnemonicsDlg::kInsert}) {
        CAdrMnemonicsDlg d(0);
        EXPECT_EQ(d.Grid()->GetCurrentRow(), -1);
        d.Button(button)->click();
        EXPECT_EQ(Names(d), std::vector<std::string>{"NewDev0"}) << button;
        EXPECT_EQ(Text(d, 0, 0), "NewDev0");
        EXPECT_EQ(Text(d, 1, 0), "Memory");
        EXPECT_EQ(Text(d, 2, 0), "0");
        EXPECT_EQ(Text(d, 3, 0), "FF");
    }

    CAdrMnemonicsDlg d(0);
    // These three lie in space 1, so they take no room in Memory, where new rows are placed;
    // NewDev3 can still begin at 0.
    d.SetMnemonics({CAddrMnemonic("a", 1, 0, 0), CAddrMnemonic("b", 1, 0x10, 0x10), CAddrMnemonic("c", 1, 0x20, 0x20)});
    d.Grid()->GotoCell(0, 2);
    d.OnAdd();
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "c", "NewDev3"}));
    EXPECT_EQ(d.Grid()->GetCurrentRow(), 3);
    d.Grid()->GotoCell(0, 2);
    // Insert puts the new row before the current one, at index 2, and names it by that index.
    // NewDev3 moves down to row 4 and keeps its name, so a name tells where a row was made and not
    // where it is now.
    d.OnInsert();
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "NewDev2", "c", "NewDev3"}));
    // Memory: NewDev3 took 0..255, so NewDev2 goes after it.
    EXPECT_EQ(RangeOf(d.GetMnemonics()[4]), Range(0, 255));
    EXPECT_EQ(RangeOf(d.GetMnemonics()[2]), Range(256, 511));
    EXPECT_EQ(Text(d, 2, 2), "100");
    EXPECT_EQ(Text(d, 3, 2), "1FF");

    CAdrMnemonicsDlg gap(1);
    // Addresses 256 to 1023 are free between the two rows. The new range must start in that gap at
    // 256, not after the highest address in use, 2047.
    gap.SetMnemonics({CAddrMnemonic("low", 0, 0, 255), CAddrMnemonic("high", 0, 1024, 2047)});
    gap.Grid()->GotoCell(0, 1);
    gap.OnAdd();
    ASSERT_EQ(gap.GetMnemonics().size(), 3u);
    EXPECT_EQ(RangeOf(gap.GetMnemonics()[2]), Range(256, 511));
}

// Every heading shows whole at the dialog's opening, with an empty list and
// with short names below it, in the font the heading is painted in.
TEST_F(AddrMnemonicsDialog, TheHeadingsShowWholeAtOpening)
{
    const std::vector<std::vector<CAddrMnemonic>> lists = {{}, {CAddrMnemonic("a", 0, 0, 1)}};
    for (const auto& list : lists) {
        CAdrMnemonicsDlg d(0);
        d.SetMnemonics(list);
        // The dialog as it opens: its run, checked while it is up.
        uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
            Check(d, list.size());
            // The value returned by the responder ends the modal run, so DoModal comes back
            // without a user.
            return uikit::IDCANCEL;
        });
        d.DoModal();
        // The responder refers to this round's d and list, so it is taken away before they go out
        // of scope.
        uikit::SetModalResponder({});
    }
}

void AddrMnemonicsDialog::Check(CAdrMnemonicsDlg& d, std::size_t rows)
{
    {
        // Row -1 holds the headings. Columns are counted from 0, so the row heading, column -1, is
        // not measured.
        for (int col = 0; col < CAddrMnemonicsGrid::kColumns; ++col) {
            uikit::GridCell cell;
            d.Grid()->GetCell(col, -1, &cell);
            // A heading cell may carry its own font; without one it is painted in the grid's.
            // Measuring with the wrong font could let a cut-off heading pass.
            const QFont font = cell.GetFont() ? *cell.GetFont() : d.Grid()->font();
            // Rounded up because a text 41.2 pixels wide needs 42 whole ones; the margin is then
            // added for the left and the right side.
            const int text = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(cell.GetText())));
            EXPECT_GE(d.Grid()->GetColWidth(col), text + 2 * uikit::GridCtrl::kCellMargin)
                << cell.GetText().toStdString() << " with " << rows << " rows";
        }
    }
}

TEST_F(AddrMnemonicsDialog, ChoosingASpaceCutsTheAddresses)
{
    CAdrMnemonicsDlg d(1);
    d.SetMnemonics({CAddrMnemonic("dev", 0, 0x12345, 0x123FF)});
    CAddrMnemonicsGrid* g = d.Grid();
    uikit::GridCell cell;
    g->GetCell(1, 0, &cell);
    // The position in this list is the number of the space, counted from 0, so DeviceID is 3. That
    // is the number sent with the notification below and the one expected from GetSpace.
    EXPECT_EQ(cell.GetLabelText().toStdString(), "Memory\nI/O\nConfig\nDeviceID\n");
    EXPECT_EQ(cell.GetCellType(), uikit::GridCtrl::kTypeDropList);
    cell.SetText(QStringLiteral("DeviceID"));
    g->SetCell(1, 0, cell);
    // Stands for the user's pick in the drop-down list: the cell has its new text already, and
    // this call reports item 3 as selected. DeviceID keeps 16 bits, so 0x12345 becomes 0x2345 and
    // 0x123FF becomes 0x23FF.
    g->OnCellTypeNotify(uikit::GridCtrl::kTypeDropList, 1, 0, uikit::GridDropListType::kNotifySelected, 3);
    EXPECT_EQ(d.GetMnemonics()[0].GetSpace(), 3u);
    EXPECT_EQ(RangeOf(d.GetMnemonics()[0]), Range(0x2345, 0x23FF));
    EXPECT_EQ(Text(d, 2, 0), "2345");
    EXPECT_EQ(Text(d, 3, 0), "23FF");

    // VME shows and edits the VME space.
    CAdrMnemonicsDlg vme(2);
    vme.SetMnemonics({CAddrMnemonic::WithKind("board", 4, 0x123456789, 0x12345678F)});
    EXPECT_EQ(Text(vme, 1, 0), "A64");
    vme.Grid()->PasteText("A24");   // no current cell: nothing
    // Pasting needs a current cell, here the space column. A24 is kind 1 and keeps 24 bits, so
    // 0x123456789 becomes 0x456789; the space is held in the kind on VME, not in GetSpace.
    vme.Grid()->GotoCell(1, 0);
    vme.Grid()->PasteText("A24");
    EXPECT_EQ(vme.GetMnemonics()[0].GetKind(), 1u);
    EXPECT_EQ(RangeOf(vme.GetMnemonics()[0]), Range(0x456789, 0x45678F));
}

TEST_F(AddrMnemonicsDialog, EditsTakeEffectAndAnEmptyTextKeepsTheValue)
{
    CAdrMnemonicsDlg d(1);
    // The two rows differ in space so that the hex edit has to adapt: an address takes 4 digits in
    // DeviceID and 16 in Memory.
    d.SetMnemonics({CAddrMnemonic("dev", 3, 0x10, 0x20), CAddrMnemonic("mem", 0, 0, 0xFF)});
    d.show();
    CAddrMnemonicsGrid* g = d.Grid();
    struct Case {
        int col;
        std::int32_t row;
        const char* typed;
        int maxLength;   // of the hex edit; 0 for the name's edit
        const char* shown;
    };
    // Leading zeros are dropped, so "00AB" shows as "AB". An empty text puts the old value back,
    // both for an address and for a name.
    const Case cases[] = {
        {2, 0, "00AB", 4, "AB"}, {3, 0, "", 4, "20"}, {3, 1, "123456789ABCDEF0", 16, "123456789ABCDEF0"},
        {0, 1, "window", 0, "window"}, {0, 0, "", 0, "dev"},
    };
    for (const Case& c : cases) {
        g->GotoCell(c.col, c.row);
        // StartEdit returns 0 when an editor opens; the space column at the end of this test gives
        // another value.
        ASSERT_EQ(g->StartEdit(), 0) << c.typed;
        QLineEdit* edit = nullptr;
        // The viewport can hold more than one line edit, the shared hex edit among them, so the
        // one in use is found by its being visible.
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        ASSERT_NE(edit, nullptr);
        if (c.maxLength) {
            EXPECT_EQ(edit, static_cast<QLineEdit*>(g->HexEdit()));
            EXPECT_EQ(edit->maxLength(), c.maxLength) << c.typed;
        }
        edit->setText(QString::fromUtf8(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        // Enter goes on editing the next cell: Escape ends that edit unchanged.
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (g->IsEditing() && e->isVisible()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(e, &escape);
            }
        // The row is shown again by a posted event, so the text is compared after the event loop
        // has run.
        Settle();
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(Text(d, c.col, c.row), c.shown) << c.typed;
    }
    // Checked after the last case, to show that later edits left the earlier values alone and that
    // they reached the list as well as the grid.
    EXPECT_EQ(d.GetMnemonics()[0].GetLowAddress(), 0xABu);
    EXPECT_EQ(d.GetMnemonics()[0].GetHighAddress(), 0x20u);
    EXPECT_EQ(d.GetMnemonics()[1].GetName(), "window");
    EXPECT_EQ(d.GetMnemonics()[0].GetName(), "dev");
    // The space column starts no editor.
    g->GotoCell(1, 0);
    EXPECT_NE(g->StartEdit(), 0);
}

TEST_F(AddrMnemonicsDialog, DeleteRemovesTheSelectedRows)
{
    CAdrMnemonicsDlg d(0);
    d.SetMnemonics({CAddrMnemonic("a", 0, 0, 1), CAddrMnemonic("b", 0, 2, 3), CAddrMnemonic("c", 0, 4, 5),
                    CAddrMnemonic("d", 0, 6, 7)});
    d.Grid()->SetMultiSelectMode(true);
    // Columns 0 to 3 of rows 1 and 2, which are b and c.
    d.Grid()->SelectRange(0, 1, 3, 2);
    d.Button(CAdrMnemonicsDlg::kDelete)->click();
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(d.Grid()->GetNumberRows(), 2);
    EXPECT_EQ(Text(d, 0, 1), "d");
    // With just a current cell, its row is the one removed. The second call finds the remaining
    // row without another GotoCell, so a delete leaves a usable current row behind.
    d.Grid()->GotoCell(0, 0);
    d.OnDelete();
    d.OnDelete();
    d.OnDelete();   // an empty grid: nothing
    EXPECT_TRUE(d.GetMnemonics().empty());
}

TEST_F(AddrMnemonicsDialog, PastedAndDroppedRowsTakeEffectInTheList)
{
    CAdrMnemonicsDlg d(0);
    d.SetMnemonics({CAddrMnemonic("a", 0, 0, 1), CAddrMnemonic("b", 0, 2, 3), CAddrMnemonic("c", 0, 4, 5)});
    CAddrMnemonicsGrid* g = d.Grid();
    g->GotoCell(0, 1);
    // Tabs part the fields, and lines may end in \r\n or \n. Pasting starts at row 1, so z would
    // land on row 3 of a three-row grid; the fifth field of y has no column and is dropped.
    g->PasteText("x\tI/O\t1000\t1FFF\r\ny\t\t\t\textra\nz\tConfig\n");
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "x", "y"}));   // row 3 is off the grid
    EXPECT_EQ(d.GetMnemonics()[1].GetSpace(), 1u);
    EXPECT_EQ(RangeOf(d.GetMnemonics()[1]), Range(0x1000, 0x1FFF));
    EXPECT_EQ(RangeOf(d.GetMnemonics()[2]), Range(4, 5));   // empty fields keep the values
    EXPECT_EQ(Text(d, 0, 2), "y");
    // The paste leaves the cells it covered selected, up to the last column of the last row that
    // fitted.
    EXPECT_TRUE(g->IsSelected(3, 2));

    // Command-list rows dropped on the row heading, which the dialog shows
    // as wide as a row is high; cell data there passes on to the cell target.
    d.resize(600, 300);
    d.show();
    // Column -1 is the row heading. Its width is asserted first, since the drop points below are
    // taken from its middle.
    const int headingWidth = g->GetColWidth(-1);
    ASSERT_GT(headingWidth, 0) << "no point lies on the row heading";
    EXPECT_EQ(headingWidth, g->GetRowHeight(0));
    QRect rect;
    ASSERT_EQ(g->GetCellRect(0, 0, &rect), 0);
    EXPECT_EQ(rect.left(), headingWidth);
    const QPoint heading(headingWidth / 2, rect.center().y());
    uikit::CSHCellDropTargetExe* target = g->RowDropTarget();
    std::unique_ptr<QMimeData> rows(uikit::NewClipData(uikit::ClipFormat::CmdListRow, "dropped\tConfig\n", ""));
    std::unique_ptr<QMimeData> cells(uikit::NewClipData(uikit::ClipFormat::EventCell, "Name\t\nq", "q"));
    // DragAt gives -1 when the drag is not for this target, so that another can take it, and 0
    // when the place is on the heading strip but has no row. Other values mean that the drop is
    // accepted.
    EXPECT_EQ(target->DragAt(cells.get(), heading, false), -1);
    EXPECT_EQ(target->DragAt(rows.get(), QPoint(rect.center()), false), -1);   // a cell: not this target
    EXPECT_EQ(target->DragAt(rows.get(), QPoint(heading.x(), g->viewport()->height() - 2), false), 0);   // no row
    g->ClearSelections();
    // The last argument parts hovering from dropping: with false the row is accepted but the list
    // must stay as it is, and with true the text is written.
    EXPECT_NE(target->DragAt(rows.get(), heading, false), 0);
    EXPECT_EQ(Names(d)[0], "a");
    EXPECT_NE(target->DragAt(rows.get(), heading, true), 0);
    EXPECT_EQ(Names(d)[0], "dropped");
    EXPECT_EQ(d.GetMnemonics()[0].GetSpace(), 2u);

    // A cell dropped on the cells area goes to its column when the heading fits.
    g->GotoCell(0, 2);
    // The text carries its column's heading in front of the value. "Space" does not fit column 0
    // and is refused with 0, while "Name" fits and changes row 2.
    EXPECT_EQ(g->OnDropText(0, 2, 1, "Space\t\nI/O", 0), 0);
    EXPECT_EQ(g->OnDropText(0, 2, 1, "Name\t\nrenamed", 1), 1);
    EXPECT_EQ(Names(d)[2], "renamed");
}

TEST_F(AddrMnemonicsDialog, CopiedCellsAndRowsCarryTheirFormats)
{
    CAdrMnemonicsDlg d(0);
    d.SetMnemonics({CAddrMnemonic("a", 0, 0, 0xFF), CAddrMnemonic("b", 1, 0x100, 0x1FF)});
    CAddrMnemonicsGrid* g = d.Grid();
    g->GotoCell(0, 1);
    g->OnEditCopy();
    // A single cell is copied with its heading, the form that a cell drop takes. The "?" makes a
    // missing format fail as a mismatch instead of throwing.
    EXPECT_EQ(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventCell).value_or("?"), "Name\t\nb");
    g->SetMultiSelectMode(true);
    // A whole selected row goes out in another format: its fields as shown, parted by tabs, with
    // the addresses in hex and no heading.
    g->SelectRange(0, 1, 3, 1);
    std::unique_ptr<QMenu> menu(g->MakeContextMenu());
    EXPECT_TRUE(menu->actions()[0]->isEnabled());   // Cut for rows
    g->OnEditCut();
    EXPECT_EQ(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::CmdListRow).value_or("?"),
              "b\tI/O\t100\t1FF\n");
    EXPECT_EQ(d.GetMnemonics().size(), 2u);   // a row cut removes no rows
    // The cut row is still on the clipboard and is written over row 0, so a becomes b with space
    // 1.
    g->GotoCell(0, 0);
    g->OnEditPaste();
    EXPECT_EQ(Names(d)[0], "b");
    EXPECT_EQ(d.GetMnemonics()[0].GetSpace(), 1u);
    g->ClearSelections();
    // Back with a single current cell, the first menu entry, Cut, must be disabled: it is meant
    // for rows.
    g->SetMultiSelectMode(false);
    g->GotoCell(0, 0);
    std::unique_ptr<QMenu> cellMenu(g->MakeContextMenu());
    EXPECT_FALSE(cellMenu->actions()[0]->isEnabled());
}

TEST_F(AddrMnemonicsDialog, LoadAndSaveThroughTheButtons)
{
    const std::vector<CAddrMnemonic> list = {CAddrMnemonic("dev", 2, 0x4100, 0x41FC), CAddrMnemonic("m", 0, 0, 0xFFF)};
    const std::string pciFile = folder.File("pci.amn");
    WriteFile(pciFile, amn::StoredMnemonics(list, 0));
    const std::string emptyFile = folder.File("empty.amn");
    WriteFile(emptyFile, {});
    std::vector<uikit::FileDialogRequest> requests;
    std::string answer;
    // The lambda refers to answer, so a test sets the path before the click. An empty answer
    // stands for a cancelled dialog.
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        requests.push_back(r);
        return uikit::FileDialogResult{!answer.empty(), answer, 1};
    });

    struct Case {
        int hardware;
        std::string file;
        const char* message;   // empty: taken
        std::size_t rows;
    };
    // Mode 3 takes the PCI file as well. An empty or missing file brings no message box and leaves
    // the list alone, although ReadMnemonics itself has a message for empty input.
    const Case cases[] = {
        {1, pciFile, "This is not a PCI-X mode Quorbit Address Mnemonics file!", 1},
        {0, pciFile, "", 2},
        {3, pciFile, "", 2},
        {0, emptyFile, "", 1},
        {0, folder.File("missing.amn"), "", 1},
    };
    for (const Case& c : cases) {
        CAdrMnemonicsDlg d(c.hardware);
        d.SetMnemonics({CAddrMnemonic("kept", 1, 0x10, 0x1F)});
        boxes.clear();
        answer = c.file;
        d.Button(CAdrMnemonicsDlg::kLoad)->click();
        if (*c.message) {
            ASSERT_EQ(boxes.size(), 1u) << c.file;
            EXPECT_EQ(boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(boxes.empty()) << c.file;
        }
        EXPECT_EQ(d.GetMnemonics().size(), c.rows) << c.file << " on " << c.hardware;
        EXPECT_EQ(d.Grid()->GetNumberRows(), static_cast<std::int32_t>(c.rows));
        // The row count tells which list is there: two rows come from the file, one is the entry
        // set before the click.
        EXPECT_EQ(Text(d, 0, 0), c.rows == 2 ? "dev" : "kept");
    }
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].title, "Load Address Mnemonics");
    EXPECT_EQ(requests[0].defaultExtension, "amn");
    ASSERT_EQ(requests[0].filters.size(), 2u);
    EXPECT_EQ(requests[0].filters[0].name, "Address Mnemonics Files (*.amn)");
    EXPECT_TRUE(requests[0].fileMustExist);

    // Saving on mode 4 must write the mode of the dialog, not that of the file loaded before, so
    // the bytes are compared with those stored for mode 4.
    CAdrMnemonicsDlg saver(4);
    saver.SetMnemonics(list);
    answer = folder.File("saved.amn");
    saver.Button(CAdrMnemonicsDlg::kSave)->click();
    EXPECT_EQ(requests.back().title, "Save Address Mnemonics");
    EXPECT_FALSE(requests.back().open);
    std::ifstream in(answer, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<std::uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, amn::StoredMnemonics(list, 4));
}

TEST_F(AddrMnemonicsDialog, DefaultListsInTheSettings)
{
    // The fallback has one entry on purpose: if ReadDefaults gave no value the size would be 1, so
    // 0 proves that it returned an empty list.
    EXPECT_EQ(CAdrMnemonicsDlg::ReadDefaults("AdrMnemonicsDlg\\PCIX", 1).value_or(std::vector<CAddrMnemonic>{
                  CAddrMnemonic("none", 0, 0, 0)}).size(),
              0u);   // no value yet: an empty list
    {
        CAdrMnemonicsDlg d(1);
        d.SetMnemonics({CAddrMnemonic("dev", 3, 0x100, 0x1FF)});
        EXPECT_EQ(d.SaveToRegistry("AdrMnemonicsDlg\\PCIX"), 1);
    }
    // The settings hold the same bytes as an ".amn" file, so the check of the bus mode applies to
    // default lists too.
    const auto bytes = services.store.GetBinary("Quorbit\\AdrMnemonicsDlg\\PCIX", "Mnemonics");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, amn::StoredMnemonics({CAddrMnemonic("dev", 3, 0x100, 0x1FF)}, 1));
    const auto read = CAdrMnemonicsDlg::ReadDefaults("AdrMnemonicsDlg\\PCIX", 1);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].GetName(), "dev");
    // The PCI-X list on a PCI Express board is refused.
    EXPECT_FALSE(CAdrMnemonicsDlg::ReadDefaults("AdrMnemonicsDlg\\PCIX", 4).has_value());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "This is not a PCI Express mode Quorbit Address Mnemonics file!");
}

// Builds the board's answer to a scan: a 4-byte start holding 1, then one record of 304 bytes.
// Bytes not set below stay zero, and numbers are stored low byte first, so 0x86 0x80 is vendor
// 8086.
std::vector<std::uint8_t> ScanReply()
{
    std::vector<std::uint8_t> b(4 + 304, 0);
    b[0] = 1;
    std::uint8_t* r = b.data() + 4;
    r[8] = 3;                        // device 3
    r[12] = 1;                       // function 1
    r[16] = 0x86; r[17] = 0x80;      // vendor 8086
    r[18] = 0x34; r[19] = 0x12;      // device 1234
    r[20] = 1;                       // I/O decode on, memory decode off
    // The first four bytes give 0xE000000C: the address 0xE0000000 with the low bits that mark a
    // 64-bit prefetchable memory BAR. Byte 37 makes the next number 0x1000, which is 4 KB.
    r[32] = 0x0C; r[35] = 0xE0; r[37] = 0x10;   // a 64-bit BAR of 4 KB
    r[40] = 0; r[44] = 0;            // its upper half
    return b;
}

TEST_F(AddrMnemonicsDialog, ScanAndUpdate)
{
    bool allowed = true;
    // The lambda refers to allowed, so setting it to false further down takes effect without a new
    // environment.
    CAdrMnemonicsDlg::SetEnvironment({[&] { return allowed; }, {}});
    const std::pair<int, bool> enabling[] = {{0, true}, {1, true}, {4, true}, {2, false}};
    for (const auto& [mode, enabled] : enabling) {
        CAdrMnemonicsDlg d(mode);
        uikit::SetModalResponder([&](QDialog&) { return std::optional<int>(uikit::IDCANCEL); });
        d.DoModal();
        EXPECT_EQ(d.Button(CAdrMnemonicsDlg::kScan)->isEnabled(), enabled) << mode;
    }
    allowed = false;
    {
        // Mode 0 had its scan button enabled above, so it is the environment that disables it now.
        // The responder from the loop is still set and ends this run too.
        CAdrMnemonicsDlg d(0);
        d.DoModal();
        EXPECT_FALSE(d.Button(CAdrMnemonicsDlg::kScan)->isEnabled());
    }

    CAdrMnemonicsDlg d(0);
    // The constructor enters the dialog as the receiver of scan replies. There is one such slot,
    // so a helper dialog that registered or cleared it would cut this one off from its reply.
    EXPECT_EQ(services.GetDataConsumer(CAdrMnemonicsDlg::kConsumerSlot), &d);
    {
        // Reading a default list while the dialog waits leaves the slot to it.
        EXPECT_TRUE(CAdrMnemonicsDlg::ReadDefaults("AdrMnemonicsDlg\\PCI", 0).has_value());
        EXPECT_EQ(services.GetDataConsumer(CAdrMnemonicsDlg::kConsumerSlot), &d);
    }
    d.SetMnemonics({CAddrMnemonic("old", 0, 0, 1)});
    boxAnswer = uikit::IDYES;
    // The answer Yes empties the list before the command is sent, so the list is already empty
    // while the reply is awaited.
    d.OnScanAndUpdate();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to delete the current definions before you scan?");
    EXPECT_EQ(boxes[0].caption, "Scan and Update");
    EXPECT_TRUE(d.GetMnemonics().empty());
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.sent[0].first, 108);
    EXPECT_EQ(services.sent[0].second, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));

    // A message with another command is refused with false and stays with the caller, which
    // deletes it. When OnDeviceMessage returns true it has taken the message over, so the replies
    // below are not deleted here.
    auto* other = new CMessage(109, 0, 4, "\0\0\0\0");
    EXPECT_FALSE(d.OnDeviceMessage(other));
    delete other;
    const std::vector<std::uint8_t> reply = ScanReply();
    EXPECT_TRUE(d.OnDeviceMessage(new CMessage(108, 0, static_cast<std::uint32_t>(reply.size()), reply.data())));
    ASSERT_EQ(d.GetMnemonics().size(), 1u);   // the 64-bit BAR has memory decode off
    // The name ends in the device number and the function. Its front part is left open, and 7 is
    // the length of "_1234_1".
    EXPECT_EQ(d.GetMnemonics()[0].GetName().substr(d.GetMnemonics()[0].GetName().size() - 7), "_1234_1");
    // Function 1 adds 0x100 to the 0x4000 of device 3. The end, 0x41FC, is the start of the last
    // 32-bit word in the function's 256 bytes of configuration space.
    EXPECT_EQ(RangeOf(d.GetMnemonics()[0]), Range(0x4100, 0x41FC));
    EXPECT_EQ(Text(d, 2, 0), "4100");
    EXPECT_EQ(Text(d, 1, 0), "Config");

    CAdrMnemonicsDlg vme(2);
    // A VME dialog takes the same reply, message included, but makes no rows of it.
    EXPECT_TRUE(vme.OnDeviceMessage(new CMessage(108, 0, static_cast<std::uint32_t>(reply.size()), reply.data())));
    EXPECT_TRUE(vme.GetMnemonics().empty());
}

TEST_F(AddrMnemonicsDialog, ACallerRunsItOnAListAndTakesItBack)
{
    const std::vector<CAddrMnemonic> list = {CAddrMnemonic("a", 0, 0, 0xFF)};
    std::string title;
    // Acts as the user of the dialog that Edit creates: notes the title, adds a row and closes
    // with OK. The cast holds because Edit runs a CAdrMnemonicsDlg.
    uikit::SetModalResponder([&](QDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        auto& d = static_cast<CAdrMnemonicsDlg&>(dialog);
        d.Button(CAdrMnemonicsDlg::kAdd)->click();
        return std::optional<int>(uikit::IDOK);
    });
    const auto edited =
        CAdrMnemonicsDlg::Edit(nullptr, "Default Address Mnemonics for a New Trace Document", 0, list);
    EXPECT_EQ(title, "Default Address Mnemonics for a New Trace Document");
    ASSERT_TRUE(edited.has_value());
    ASSERT_EQ(edited->size(), 2u);
    EXPECT_EQ((*edited)[1].GetName(), "NewDev1");
    // The caller's row covers 0 to 0xFF, so the new one follows at 256. The result comes back as a
    // separate list, and the one passed in is const.
    EXPECT_EQ(RangeOf((*edited)[1]), Range(256, 511));

    // This run adds a row as well, yet Cancel must give no list at all, so that the caller keeps
    // what it had.
    uikit::SetModalResponder([](QDialog& dialog) {
        static_cast<CAdrMnemonicsDlg&>(dialog).OnAdd();
        return std::optional<int>(uikit::IDCANCEL);
    });
    EXPECT_FALSE(CAdrMnemonicsDlg::Edit(nullptr, "x", 0, list).has_value());
    // After the runs the slot is empty again: a pointer left there would lead to a destroyed
    // dialog when the next device message arrives.
    EXPECT_EQ(services.GetDataConsumer(CAdrMnemonicsDlg::kConsumerSlot), nullptr);
}

} // namespace

namespace {

// Kept outside the test so that the beep hook can count without capturing anything.
int beeps = 0;

TEST_F(AddrMnemonicsDialog, KeysMoveByTabAndTypedCharactersStartTheEditor)
{
    beeps = 0;
    const grid::ErrorBeepHook before = grid::GetErrorBeepHook();
    // A beep of kind 0 counts 1 and any other kind 100, so a total of 1 proves a single beep of
    // the right kind.
    grid::SetErrorBeepHook([](int kind) { beeps += kind == 0 ? 1 : 100; });
    CAdrMnemonicsDlg d(0);
    d.SetMnemonics({CAddrMnemonic("a", 0, 0, 0xFF)});
    d.show();
    // An active window: the editor gets its focus at once, as for a user.
    d.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &d);
    CAddrMnemonicsGrid* g = d.Grid();
    // Sends a key press to the grid, not to an editor, with the typed character in its text. This
    // is how a user starts an edit by typing.
    auto press = [&](int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(g, &event);
    };
    g->GotoCell(0, 0);
    int key = Qt::Key_Tab;
    g->OnKeyDown(&key, 0);
    EXPECT_EQ(g->GetCurrentCol(), 1);
    press('x', QStringLiteral("x"));   // the drop-down cell refuses characters
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(g->IsEditing());
    key = Qt::Key_Backtab;
    g->OnKeyDown(&key, 0);
    EXPECT_EQ(g->GetCurrentCol(), 0);
    key = Qt::Key_Backtab;
    g->OnKeyDown(&key, 0);
    EXPECT_EQ(g->GetCurrentCol(), 0);   // within the four columns
    g->GotoCell(3, 0);
    // In the last column Tab stays where it is, just as Backtab does in the first. The edit that
    // follows therefore opens on the high address.
    key = Qt::Key_Tab;
    g->OnKeyDown(&key, 0);
    EXPECT_EQ(g->GetCurrentCol(), 3);
    press('b', QStringLiteral("b"));
    ASSERT_TRUE(g->IsEditing());
    // The hex edit shows letters in upper case, and the typed key replaces the old FF instead of
    // being added to it.
    EXPECT_EQ(g->HexEdit()->text().toStdString(), "B");
    // The key that started the edit stays: the next ones follow it.
    QApplication::processEvents();
    EXPECT_TRUE(g->HexEdit()->hasFocus());
    // If taking the focus selected the text, the next key would overwrite it and the typing of b,
    // c, 1 would end as "C1" instead of "BC1".
    EXPECT_FALSE(g->HexEdit()->hasSelectedText());
    for (const char* typed : {"c", "1"}) {
        // The key code is 0 because the character is carried by the text. The events go to the hex
        // edit itself, which has the focus by now.
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
        QApplication::sendEvent(g->HexEdit(), &event);
    }
    EXPECT_EQ(g->HexEdit()->text().toStdString(), "BC1");
    grid::SetErrorBeepHook(before);
}

} // namespace
