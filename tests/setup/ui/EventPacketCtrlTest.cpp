// The packet event editor on a PCI Express setup: retyping an event by its
// packet-type field, inserted fields, the direction and bit spins, the copy
// formats, the paste layout check and inactive cells.

#include "grid/CPCCell.h"
#include "grid/ErrorBeep.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/FieldPropertiesRules.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/analyzer/CSubSetup.h"
#include "grid/CPCGridInfo.h"
#include "grid/ui/CQbPCMaskedEdit.h"
#include "setup/ui/CEventPacketCtrl.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CMnemonicConditionsDlg.h"
#include "support/BusModels.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridBitmaps.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QFontMetrics>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps the kinds in the order they came, so a test can check which beep sounded as well as how
// many.
std::vector<int> g_beeps;
void RecordBeep(int kind) { g_beeps.push_back(kind); }

// Rows of the new PCI Express setup.
constexpr int kTlpRow = 1;   // PCIe0, a TLP
// Row 0 holds the event "Anything", so event PCIe<n> sits on row n + 1: PCIe4 is row 5 and PCIe5
// is row 6.
constexpr int kDllpRow = 5;  // PCIe4
constexpr int kPlpRow = 6;   // PCIe5

// Runs the control on a real setup. Tests act through the control and then read the result back
// from the setup with Event(), so both the displayed cell and the stored field are checked. The
// hooks count modifications and collect box texts and beeps.
class EventPacketCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the bus models are registered, the setup is built for PCI Express,
        // and only then is the control filled from it.
        qbtest::RegisterBusModels();
        setup.InitForBus(CModelDefinition::kBusPcie, 0);
        ctrl = std::make_unique<CEventPacketCtrl>(&setupIf, &events, &text, 0);
        ctrl->SetModifiedHook([this] { ++modified; });
        ctrl->resize(900, 600);
        ctrl->Fill();
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return uikit::IDOK;
        });
        // The hook found here is kept and put back in TearDown, so the fixture does not disturb
        // whatever was installed before it.
        previousBeep = grid::GetErrorBeepHook();
        grid::SetErrorBeepHook(&RecordBeep);
        g_beeps.clear();
    }
    void TearDown() override
    {
        uikit::SetMessageBoxResponder({});
        // Some tests install a responder that captures their locals by reference, so it must not
        // outlive the test.
        uikit::SetModalResponder({});
        grid::SetErrorBeepHook(previousBeep);
    }
    // Looks the event up on each call. Inserting and deleting shift the rows and typing a packet
    // type rebuilds the event, so a pointer held across such a step may be stale.
    CEventPattern* Event(int row) { return setup.GetSubSetup(0)->GetEventPattern(row); }
    std::vector<std::string> Names(int row)
    {
        std::vector<std::string> names;
        for (int f = 0; f < Event(row)->GetFieldCount(); ++f)
            names.push_back(Event(row)->GetField(f)->GetName());
        return names;
    }
    // Gives the field's index, which is also its column in the control, or -1 when the event has
    // no such field. Look it up again after a packet type changes, because the columns change with
    // it.
    int FieldIndex(int row, const std::string& name)
    {
        const auto names = Names(row);
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    // Fetches a fresh cell and returns its combined type word. In the direction column the bits
    // 0x1C000 cover the three arrow states 0x4000, 0x8000 and 0x10000.
    std::uint32_t CellEx(int col, int row)
    {
        grid::CPCCell cell;
        ctrl->FetchCell(col, row, &cell);
        return cell.GetCellTypeEx();
    }
    // Moves to the cell and hands the finished text straight to OnEndEdit. No editor is opened, so
    // masks and key handling play no part; the result says whether the text was taken, and the
    // cancel flag is not looked at.
    bool Type(int col, int row, const std::string& value)
    {
        ctrl->MoveToCell(col, row);
        int cancel = 0;
        return ctrl->OnEndEdit(col, row, nullptr, value, &cancel) != 0;
    }

    // Members are destroyed in reverse order, so the control goes first, then the interfaces it
    // points to, and the setup last. Keep this order when adding members.
    CSetup setup;
    CSetupInterface setupIf{&setup};
    CEventPatternInterface events{&setup};
    CSequencerTextEditInterface text{&setup};
    std::unique_ptr<CEventPacketCtrl> ctrl;
    int modified = 0;
    std::vector<std::string> boxes;
    grid::ErrorBeepHook previousBeep = nullptr;
};

TEST_F(EventPacketCtrlTest, TypedPacketTypeRebuildsTheEventKeepingSameNamedFields)
{
    ASSERT_EQ(Event(kTlpRow)->GetPacketType(), 1);
    ASSERT_TRUE(Type(2, kTlpRow, "00"));  // MRd: a memory read
    ASSERT_EQ(Event(kTlpRow)->GetName(), "PCIe0");
    ASSERT_EQ(Event(kTlpRow)->GetPacketType(), 2);
    const int length = FieldIndex(kTlpRow, "Length");
    const int address = FieldIndex(kTlpRow, "Address");
    // Greater than 2 checks two things at once: the field exists, as a missing one gives -1, and
    // it stands after the packet-type column.
    ASSERT_GT(length, 2);
    ASSERT_GT(address, 2);
    ASSERT_TRUE(Type(length, kTlpRow, "010"));
    // Remembered as the field shows it, so that the same text can be expected after the event has
    // been rebuilt with another type.
    const std::string lengthText = Event(kTlpRow)->GetField(length)->GetText(0);
    const int fmt = FieldIndex(kTlpRow, "FmtType");
    ASSERT_TRUE(Type(fmt, kTlpRow, "0A"));  // a completion: no address
    EXPECT_EQ(Event(kTlpRow)->GetName(), "PCIe0");
    EXPECT_EQ(Event(kTlpRow)->GetPacketType(), 12);
    // The typed digits "0A" come back as the mnemonic "Cpl", so the field's text need not equal
    // what was typed.
    EXPECT_EQ(Event(kTlpRow)->GetField(FieldIndex(kTlpRow, "FmtType"))->GetText(0), "Cpl");
    ASSERT_GT(FieldIndex(kTlpRow, "Length"), 2);
    EXPECT_EQ(Event(kTlpRow)->GetField(FieldIndex(kTlpRow, "Length"))->GetText(0), lengthText);
    // Length exists in both types and keeps its value, while Address has no namesake in a
    // completion and is gone.
    EXPECT_EQ(FieldIndex(kTlpRow, "Address"), -1);
    EXPECT_EQ(ctrl->GetRowColumnCount(kTlpRow), Event(kTlpRow)->GetFieldCount());
    EXPECT_EQ(ctrl->GetRowCount(), setup.GetSubSetup(0)->GetEventPatternCount());
    EXPECT_EQ(ctrl->Info()->currentRow, kTlpRow);
    EXPECT_EQ(ctrl->Info()->currentCol, fmt);
    EXPECT_EQ(ctrl->GetCellText(0, kTlpRow), setup.GetModelDefinition()->GetPacketTypeName(12, 0));
    grid::CPCCell eventCell;
    ctrl->FetchCell(0, kTlpRow, &eventCell);
    EXPECT_EQ(eventCell.GetLabelText(), std::string("PCIe0*"));  // the type field now compares bits
    ASSERT_NE(eventCell.GetBitmap(), nullptr);
    // QPixmap has no equality operator, so both bitmaps are turned into images and compared by
    // their pixels.
    EXPECT_EQ(static_cast<const QPixmap*>(eventCell.GetBitmap())->toImage(),
              uikit::GridBitmap(uikit::kBitmapPacketTlp).toImage());
    EXPECT_GT(modified, 0);
}

TEST_F(EventPacketCtrlTest, OrderedSetTypesPutTheCursorOnTheLastCell)
{
    ASSERT_EQ(Event(kPlpRow)->GetPacketType(), 21);
    ASSERT_TRUE(Type(2, kPlpRow, "4A"));
    const int type = Event(kPlpRow)->GetPacketType();
    // Either 22 or 23 is accepted, as the test is about the cursor and not about which of the two
    // types "4A" selects.
    EXPECT_GE(type, 22);
    EXPECT_LE(type, 23);
    EXPECT_GT(ctrl->GetRowColumnCount(kPlpRow), 3);
    EXPECT_EQ(ctrl->Info()->currentRow, kPlpRow);
    // Columns count from 0, so the last one is the count less one. For this type the cursor leaves
    // column 2, where the text was typed.
    EXPECT_EQ(ctrl->Info()->currentCol, ctrl->GetRowColumnCount(kPlpRow) - 1);
    // A TLP type keeps the column.
    ASSERT_TRUE(Type(2, kTlpRow, "40"));
    EXPECT_EQ(ctrl->Info()->currentCol, FieldIndex(kTlpRow, "FmtType"));
}

TEST_F(EventPacketCtrlTest, AFieldNeverLandsBeforeColumnTwo)
{
    ASSERT_TRUE(Type(2, kTlpRow, "00"));
    // The last argument is the packet type: "00" has just made the event type 2, so the
    // definitions asked for are those of that type.
    const auto* defs = setup.GetModelDefinition()->GetFieldDefinitions(0, 0, 2);
    ASSERT_NE(defs, nullptr);
    CFieldDefinition* seq = nullptr;
    for (CFieldDefinition* d : *defs)
        if (d->GetName() == "Seq#")
            seq = d;
    // Stops here if the model has no such field, since the pointer is handed to InsertFieldColumn
    // below.
    ASSERT_NE(seq, nullptr);
    // Columns 0 and 1 belong to the event cell and the direction. Asking for either place must
    // give the same result, with the new field at index 2 and the packet type pushed to 3.
    for (int position : {0, 1}) {
        ctrl->MoveToCell(2, kTlpRow);
        ctrl->InsertFieldColumn(position, seq);
        EXPECT_EQ(Event(kTlpRow)->GetField(1)->GetName(), "  Dir  ") << position;
        EXPECT_EQ(Event(kTlpRow)->GetField(2)->GetName(), "Seq#") << position;
        EXPECT_EQ(ctrl->GetCellLabelText(2, kTlpRow), "Seq#") << position;
        EXPECT_EQ(ctrl->GetRowColumnCount(kTlpRow), Event(kTlpRow)->GetFieldCount());
        // Taking the field out of the event goes past the control, so Fill is needed to bring its
        // columns back in line before the second position is tried.
        ASSERT_TRUE(Event(kTlpRow)->RemoveField(2));
        ctrl->Fill();
    }
}

TEST_F(EventPacketCtrlTest, DirectionCellSteps)
{
    // 0x10200 is the arrow state 0x10000, which stands for "xx", together with the bit 0x200 that
    // stays set through all the steps below.
    EXPECT_EQ(CellEx(1, kTlpRow), 0x10200u);
    struct Step {
        int code;
        std::uint32_t arrow;
        const char* text;
    };
    // Each step starts from the one before, so the order of the rows matters. Code 16 runs xx, 01,
    // 10 and back to xx; code 17 runs the other way, xx, 10, 01, xx. Both rounds end where they
    // began.
    const Step steps[] = {{16, 0x4000, "01"}, {16, 0x8000, "10"}, {16, 0x10000, "xx"},
                          {17, 0x8000, "10"}, {17, 0x4000, "01"}, {17, 0x10000, "xx"}};
    for (const Step& s : steps) {
        ctrl->MoveToCell(1, kTlpRow);
        EXPECT_EQ(ctrl->OnCellTypeEvent(3, 1, kTlpRow, s.code, 0), 0);
        EXPECT_EQ(CellEx(1, kTlpRow) & 0x1C000u, s.arrow) << s.text;
        EXPECT_EQ(CellEx(1, kTlpRow) & 0x200u, 0x200u);
        EXPECT_EQ(Event(kTlpRow)->GetField(1)->GetText(0), s.text);
    }
}

TEST_F(EventPacketCtrlTest, CopyFormats)
{
    // A whole row: row data with the header line; plain text without it.
    ctrl->MoveToCell(0, kTlpRow);
    // From column 0 the selection becomes the whole row, which is shape 2. The shape decides which
    // private format OnCopy writes.
    ctrl->SelectionFollowsColumn();
    EXPECT_EQ(ctrl->GetSelectionShape(), 2);
    ctrl->OnCopy();
    const QMimeData* data = uikit::ClipboardData();
    ASSERT_NE(data, nullptr);
    const auto row = uikit::PrivateText(data, uikit::ClipFormat::EventRow);
    ASSERT_TRUE(row.has_value());
    // In the header each label ends with a tab. In the data line tabs stand between the cells and
    // the event cell is empty, hence the leading tab before the two "xx".
    EXPECT_EQ(*row, "Packet\t  Dir  \tFmtType\t\n\txx\txx");
    EXPECT_EQ(uikit::PlainText(data).value_or("?"), "\txx\txx");
    EXPECT_FALSE(uikit::HasClipFormat(data, uikit::ClipFormat::EventCell));

    // Cells: cell data.
    ctrl->ClearSelection();
    ctrl->MoveToCell(1, kTlpRow);
    // Two cells of one row make shape 1. The header then holds just the selected labels, and the
    // row format is not offered, so a paste can tell cells from rows.
    ctrl->SelectBlock(1, kTlpRow, 2, kTlpRow);
    EXPECT_EQ(ctrl->GetSelectionShape(), 1);
    ctrl->OnCopy();
    data = uikit::ClipboardData();
    EXPECT_EQ(uikit::PrivateText(data, uikit::ClipFormat::EventCell).value_or("?"), "  Dir  \tFmtType\t\nxx\txx");
    EXPECT_FALSE(uikit::HasClipFormat(data, uikit::ClipFormat::EventRow));
}

// The copied text of every field, with a word the plain copy leaves out.
class SeqTextCtrl : public CEventPacketCtrl {
public:
    using CEventPacketCtrl::CEventPacketCtrl;

protected:
    // The prefix goes on every field, so a block of two cells holds "seq" twice and the test can
    // tell dropping the first from dropping all of them.
    std::string FieldCopyText(int col, std::int32_t row) override { return "seq" + CEventPacketCtrl::FieldCopyText(col, row); }
};

TEST_F(EventPacketCtrlTest, PlainCopyDropsTheFirstSeqAndTheNextCharacter)
{
    SeqTextCtrl seqCtrl(&setupIf, &events, &text, 0);
    seqCtrl.resize(900, 600);
    seqCtrl.Fill();
    seqCtrl.MoveToCell(1, kTlpRow);
    seqCtrl.SelectBlock(1, kTlpRow, 2, kTlpRow);
    seqCtrl.OnCopy();
    const QMimeData* data = uikit::ClipboardData();
    EXPECT_EQ(uikit::PrivateText(data, uikit::ClipFormat::EventCell).value_or("?"),
              "  Dir  \tFmtType\t\nseqxx\tseqxx");
    // The data "seqxx", tab, "seqxx" loses its first "seq" and the "x" after it, which leaves "x",
    // tab, "seqxx". The private format above keeps the full text.
    EXPECT_EQ(uikit::PlainText(data).value_or("?"), "x\tseqxx");
}

TEST_F(EventPacketCtrlTest, PasteChecksTheLayout)
{
    // Makes the source row a memory read, so its fields differ from those of the row that is
    // pasted onto.
    ASSERT_TRUE(Type(2, kTlpRow, "00"));
    ctrl->MoveToCell(0, kTlpRow);
    ctrl->SelectionFollowsColumn();
    ctrl->OnCopy();
    // Rows onto an event of another layout.
    ctrl->MoveToCell(0, kDllpRow);
    ctrl->SelectionFollowsColumn();
    ctrl->OnPaste();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The fields in current event are not the same as the fields in the clipboard");
    // Rows onto selected columns.
    boxes.clear();
    ctrl->MoveToCell(1, kDllpRow);
    ctrl->ClearSelection();
    // Column 1 from the first row to the last counts as a whole selected column, shape 4. The
    // clipboard still holds a row from the first copy.
    ctrl->SelectBlock(1, 0, 1, ctrl->GetRowCount() - 1);
    ASSERT_EQ(ctrl->GetSelectionShape(), 4);
    ctrl->OnPaste();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The clipboard does not contain field columns");
    // One cell onto a cell of another name: nothing.
    boxes.clear();
    ctrl->ClearSelection();
    ctrl->MoveToCell(1, kTlpRow);
    ctrl->SelectBlock(1, kTlpRow, 1, kTlpRow);
    // Sets a value other than the initial "xx", so that a paste that goes through can be told from
    // one that does nothing.
    ASSERT_TRUE(Type(1, kTlpRow, "10"));
    ctrl->OnCopy();
    ctrl->ClearSelection();
    ctrl->MoveToCell(2, kDllpRow);
    ctrl->SelectBlock(2, kDllpRow, 2, kDllpRow);
    // The clipboard holds a direction cell while the current cell is in the type column. A single
    // cell of another name is refused without a message, unlike the two cases above.
    EXPECT_TRUE(ctrl->IsPasteRefused());
    const std::string before = Event(kDllpRow)->GetField(2)->GetText(0);
    ctrl->OnPaste();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Event(kDllpRow)->GetField(2)->GetText(0), before);
    // The same cell onto its namesake of another row is taken, arrow and all.
    ctrl->ClearSelection();
    ctrl->MoveToCell(1, kDllpRow);
    ctrl->SelectBlock(1, kDllpRow, 1, kDllpRow);
    EXPECT_FALSE(ctrl->IsPasteRefused());
    ctrl->OnPaste();
    EXPECT_EQ(Event(kDllpRow)->GetField(1)->GetText(0), "10");
    // Pasting "10" must also set the matching arrow, 0x8000, so the cell's picture and the field's
    // text agree.
    EXPECT_EQ(CellEx(1, kDllpRow) & 0x1C000u, 0x8000u);
}

TEST_F(EventPacketCtrlTest, InactiveCellsAreGreyAndBeep)
{
    CField* f = Event(kTlpRow)->GetField(2);
    // Setting the same definition again with 0 as the second argument makes the field inactive.
    // The control learns of it only through the Fill that follows.
    f->SetDefinition(f->GetDefinition(), 0);
    ctrl->Fill();
    // The whole word is compared, so an inactive cell carries this one bit and nothing else.
    EXPECT_EQ(CellEx(2, kTlpRow), 0x80000000u);
    EXPECT_NE(CellEx(2, kTlpRow + 1), 0x80000000u);
    const std::string before = f->GetText(0);
    ctrl->MoveToCell(2, kTlpRow);
    QChar key('0');
    ctrl->OnGridChar(&key, 0);
    // A key on an inactive cell beeps with kind 0 and opens no editor. The double click below adds
    // kind 1, so the list ends as 0, 1.
    EXPECT_EQ(g_beeps, std::vector<int>{0});
    EXPECT_FALSE(ctrl->IsEditing());
    QRect rect;
    ctrl->GetCellRect(2, kTlpRow, &rect);
    // The point lies a quarter of the height below the centre, which puts the click in the lower
    // half of the cell.
    ctrl->OnDoubleClick(2, kTlpRow, rect, rect.center() + QPoint(0, rect.height() / 4), 0);
    EXPECT_EQ(g_beeps, (std::vector<int>{0, 1}));
    EXPECT_FALSE(ctrl->IsEditing());
    // Returns 1 for the inactive cell, where the spin and ellipsis events of active cells in the
    // other tests return 0.
    EXPECT_EQ(ctrl->OnCellTypeEvent(1, 2, kTlpRow, 101, 0), 1);
    EXPECT_EQ(f->GetText(0), before);
    // The active neighbour takes keys.
    g_beeps.clear();
    ctrl->MoveToCell(2, kTlpRow + 1);
    ctrl->OnGridChar(&key, 0);
    EXPECT_TRUE(g_beeps.empty());
}

TEST_F(EventPacketCtrlTest, InsertEventByPacketKind)
{
    struct Typed {
        const char* name;
        int kind;
    };
    // The responder takes one entry per showing of the dialog.
    std::vector<Typed> typed = {{"PCIe4", 1}, {"Ack", 1}};  // a taken name first: refused, asked again
    int shown = 0;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        ++shown;
        auto* dialog = qobject_cast<CInsertEventDlg*>(&d);
        // Once the list is used up, any further dialog is cancelled. A name refused for the wrong
        // reason then fails the count of showings instead of asking for ever.
        if (!dialog || typed.empty())
            return uikit::IDCANCEL;
        dialog->NameEdit()->setText(QString::fromLatin1(typed.front().name));
        dialog->PacketTypeButton(typed.front().kind)->setChecked(true);
        // Position 1 means after the current event, which is why the new one is expected on row
        // kTlpRow + 1.
        dialog->PositionButton(1)->setChecked(true);
        typed.erase(typed.begin());
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return d.isVisible() ? std::optional<int>(uikit::IDCANCEL) : std::nullopt;
    });
    int sequencerChanges = 0;
    // Inserting an event is reported on two separate hooks, this one and the modified hook, and
    // both are checked below.
    ctrl->SetSequencerChangedHook([&] { ++sequencerChanges; });
    ctrl->MoveToCell(0, kTlpRow);
    const int rows = ctrl->GetRowCount();
    EXPECT_TRUE(ctrl->OnCommand(CEventPacketCtrl::kCmdInsertEvent));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot insert a new event named\n\nPCIe4,\n\nsince an event with the same name exists");
    ASSERT_EQ(ctrl->GetRowCount(), rows + 1);
    EXPECT_EQ(Event(kTlpRow + 1)->GetName(), "Ack");
    // Packet kind button 1 gives the new event packet type 16, the type expected for "Ack" here.
    EXPECT_EQ(Event(kTlpRow + 1)->GetPacketType(), 16);
    EXPECT_EQ(ctrl->GetRowColumnCount(kTlpRow + 1), Event(kTlpRow + 1)->GetFieldCount());
    EXPECT_EQ(ctrl->GetCellLabelText(0, kTlpRow + 1), "Ack");
    EXPECT_GT(sequencerChanges, 0);
    EXPECT_GT(modified, 0);
    EXPECT_FALSE(ctrl->OnCommand(12345));
    // Nothing goes before the first event.
    ctrl->MoveToCell(0, 0);
    ASSERT_TRUE(ctrl->InsertEventRow("First", 1, false, true));
    EXPECT_EQ(Event(0)->GetName(), "Anything");
    EXPECT_EQ(Event(1)->GetName(), "First");
    EXPECT_EQ(ctrl->GetCellLabelText(1, 1), "  Dir  ");
}

TEST_F(EventPacketCtrlTest, ConditionsDialogOnTheEllipsis)
{
    constexpr int kLinkRow = 8;  // PCIe7: LinkType lists its conditions
    ASSERT_EQ(Event(kLinkRow)->GetPacketType(), 26);
    CField* f = Event(kLinkRow)->GetField(2);
    ASSERT_EQ(f->GetText(0), "All");
    int shown = 0;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        ++shown;
        auto* dialog = qobject_cast<CMnemonicConditionsDlg*>(&d);
        if (!dialog)
            return uikit::IDCANCEL;
        // Clears all the conditions before OK, so the field has to move away from the "All" it
        // started with.
        dialog->OnSelectNone();
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return std::nullopt;
    });
    ctrl->MoveToCell(2, kLinkRow);
    // The cell type is looked up by its kind, so the test does not depend on the order in which
    // the control registers its types.
    EXPECT_EQ(ctrl->OnCellTypeEvent(ctrl->GetCellTypeIndexForKind(kKindEllipsis), 2, kLinkRow, 100, 0), 0);
    EXPECT_EQ(shown, 1);
    // value starts at 1 on purpose: if GetPattern left it untouched, the check of the low bits
    // below would fail.
    std::uint64_t value = 1, mask = 0, high = 0;
    int negate = 0, range = 0, extra = 0;
    f->GetPattern(value, mask, high, negate, range, extra);
    std::vector<std::string> choices;
    f->GetChoiceList(choices);
    ASSERT_FALSE(choices.empty());
    // The mask covers one bit per choice. With three choices it is (1 << 3) - 1 = 7, so bits 0 to
    // 2 must be clear.
    EXPECT_EQ(value & ((std::uint64_t(1) << choices.size()) - 1), 0u);  // bits past the list stay as they were
    EXPECT_NE(f->GetText(0), "All");
    EXPECT_EQ(ctrl->GetCellText(2, kLinkRow), f->GetText(0));
    EXPECT_GT(modified, 0);
}

TEST_F(EventPacketCtrlTest, DeleteBySelectionShape)
{
    // Whole rows 0 to 2: row 0 is reported once, the others go.
    const std::string third = Event(3)->GetName();
    ctrl->MoveToCell(0, 0);
    ctrl->SetRowSelectionMode(true);
    ctrl->Selection()->StartBlock(0, 0);
    // Extends the block from row 0 to row 2, giving shape 3, a selection of several whole rows.
    ctrl->Selection()->ExtendBlock(1, 2);
    ASSERT_EQ(ctrl->GetSelectionShape(), 3);
    const int rows = ctrl->GetRowCount();
    ctrl->OnCommand(34009);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Not allowed to delete the Anything event");
    // Three rows were selected, but row 0 stays and is reported once. Rows 1 and 2 go, so the
    // event that was on row 3 is now on row 1.
    EXPECT_EQ(ctrl->GetRowCount(), rows - 2);
    EXPECT_EQ(Event(1)->GetName(), third);
    EXPECT_EQ(Event(0)->GetName(), "Anything");

    // Some cells: nothing is deleted.
    boxes.clear();
    ctrl->MoveToCell(1, 1);
    ctrl->ClearSelection();
    ctrl->SelectBlock(1, 1, 2, 1);
    ASSERT_EQ(ctrl->GetSelectionShape(), 1);
    // The same command that deleted rows above does nothing for a block of cells, and does so
    // without a message.
    ctrl->OnCommand(34009);
    EXPECT_EQ(ctrl->GetRowCount(), rows - 2);
    EXPECT_TRUE(boxes.empty());

    // A required field of the current row is reported and stays.
    ctrl->ClearSelection();
    ctrl->MoveToCell(2, 1);
    ctrl->SelectBlock(2, 1, 2, 1);
    const int fields = Event(1)->GetFieldCount();
    // The field count of both the event and the control's row must be unchanged, so a refused
    // delete leaves the two in step.
    ctrl->OnDeleteFields();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot delete field FmtType since it is always required by the event!");
    EXPECT_EQ(Event(1)->GetFieldCount(), fields);
    EXPECT_EQ(ctrl->GetRowColumnCount(1), fields);
}

TEST_F(EventPacketCtrlTest, ClearEmptiesTheSelectedActiveCells)
{
    ASSERT_TRUE(Type(2, kTlpRow, "00"));
    const int length = FieldIndex(kTlpRow, "Length");
    ASSERT_TRUE(Type(length, kTlpRow, "010"));
    ASSERT_TRUE(Type(1, kTlpRow, "10"));
    ctrl->Fill();
    ASSERT_EQ(CellEx(1, kTlpRow) & 0x1C000u, 0x8000u);
    // Selects exactly one cell and sends the command, so each call below shows the effect on that
    // cell alone.
    auto clear = [&](int col) {
        ctrl->MoveToCell(col, kTlpRow);
        ctrl->ClearSelection();
        ctrl->SelectBlock(col, kTlpRow, col, kTlpRow);
        ctrl->OnCommand(57632);  // Clear
    };
    modified = 0;
    clear(1);
    EXPECT_EQ(Event(kTlpRow)->GetField(1)->GetText(0), "xx");
    // The arrow must follow the emptied text: it goes from 0x8000 for "10" to 0x10000 for "xx".
    EXPECT_EQ(CellEx(1, kTlpRow) & 0x1C000u, 0x10000u);
    clear(length);
    // An empty field shows one x per digit, so the three digits typed as "010" become "xxx".
    EXPECT_EQ(Event(kTlpRow)->GetField(length)->GetText(0), "xxx");
    EXPECT_EQ(ctrl->GetCellText(length, kTlpRow), "xxx");
    EXPECT_GT(modified, 0);
    // The packet-type field: an open type is a TLP of any kind again.
    clear(FieldIndex(kTlpRow, "FmtType"));
    // This step comes last because clearing the packet type rebuilds the event, after which the
    // column held in length can no longer be relied on. The event's name survives the rebuild.
    EXPECT_EQ(Event(kTlpRow)->GetPacketType(), 1);
    EXPECT_EQ(Event(kTlpRow)->GetName(), "PCIe0");
    EXPECT_EQ(ctrl->GetRowColumnCount(kTlpRow), Event(kTlpRow)->GetFieldCount());
}

TEST_F(EventPacketCtrlTest, EditStartsWithAMaskOfTheText)
{
    ctrl->show();
    ASSERT_TRUE(Type(2, kTlpRow, "00"));
    const int length = FieldIndex(kTlpRow, "Length");
    ASSERT_TRUE(Type(length, kTlpRow, "1x"));
    const std::string shown = Event(kTlpRow)->GetField(length)->GetText(1);
    EXPECT_EQ(ctrl->GetCellText(length, kTlpRow), shown);
    // StartEdit returns 0 when the editor opens and non-zero when it refuses, as the direction
    // cell shows further down.
    ASSERT_EQ(ctrl->StartEdit(length, kTlpRow), 0);
    ASSERT_TRUE(ctrl->IsEditing());
    EXPECT_EQ(ctrl->EditWindow(), ctrl->PacketMaskedEdit());
    EXPECT_EQ(ctrl->PacketMaskedEdit()->text().toStdString(), shown);
    grid::CPCCell cell;
    ctrl->FetchCell(length, kTlpRow, &cell);
    ASSERT_NE(cell.GetMask(), nullptr);
    // The mask has one "C" for each character shown, so a text of three characters gives "CCC".
    EXPECT_EQ(std::string(cell.GetMask()), std::string(shown.size(), 'C'));
    // Typed over the selected text and finished: the field takes it.
    QTest::keyClicks(ctrl->PacketMaskedEdit(), QStringLiteral("7"));
    EXPECT_EQ(ctrl->PacketMaskedEdit()->text(), QStringLiteral("7"));
    modified = 0;
    ctrl->FinishEdit(ctrl->PacketMaskedEdit()->text().toStdString(), false, false, 0, 0);
    EXPECT_FALSE(ctrl->IsEditing());
    // Only the digit is looked for, since the field may write the value in a longer form than was
    // typed.
    EXPECT_NE(Event(kTlpRow)->GetField(length)->GetText(0).find('7'), std::string::npos);
    EXPECT_EQ(ctrl->GetCellText(length, kTlpRow), Event(kTlpRow)->GetField(length)->GetText(0));
    EXPECT_GT(modified, 0);
    // The direction, the ellipsis and a list without typing refuse editing.
    EXPECT_NE(ctrl->StartEdit(1, kTlpRow), 0);
    EXPECT_FALSE(ctrl->IsEditing());
    // OnEditKey answers the other way round from StartEdit: 0 refuses and 1 allows. The row count
    // used two lines below is one past the last row, and is refused too.
    EXPECT_EQ(ctrl->OnEditKey(1, kTlpRow, nullptr, nullptr), 0);
    EXPECT_EQ(ctrl->OnEditKey(length, kTlpRow, nullptr, nullptr), 1);
    EXPECT_EQ(ctrl->OnEditKey(length, ctrl->GetRowCount(), nullptr, nullptr), 0);
}

TEST_F(EventPacketCtrlTest, BitAndEdgeSpins)
{
    ASSERT_TRUE(Type(2, kTlpRow, "00"));
    const auto* defs = setup.GetModelDefinition()->GetFieldDefinitions(0, 0, 2);
    ASSERT_NE(defs, nullptr);
    CFieldDefinition* ext = nullptr;
    for (CFieldDefinition* d : *defs)
        if (d->GetName() == "EXT0")
            ext = d;
    ASSERT_NE(ext, nullptr);
    ctrl->MoveToCell(2, kTlpRow);
    // InsertFields takes no position. The new field goes where the model's own order puts it,
    // which for EXT0 is the last column.
    ctrl->InsertFields({ext});
    const int col = FieldIndex(kTlpRow, "EXT0");
    ASSERT_EQ(col, ctrl->GetRowColumnCount(kTlpRow) - 1);  // the model lists it after the present fields
    const int bit = ctrl->GetCellTypeIndexForKind(kKindBinaryBit);
    const int edge = ctrl->GetCellTypeIndexForKind(kKindEdgeBit);
    grid::CPCCell cell;
    ctrl->FetchCell(col, kTlpRow, &cell);
    EXPECT_EQ(cell.GetCellType(), bit);
    struct Case {
        int type;
        const char* from;
        int code;
        const char* to;
    };
    // For the bit, code 16 goes from x to 0 and from 0 to 1, and code 17 from 1 back to 0. For the
    // edge, the three starting letters listed here all step to x.
    const Case cases[] = {
        {bit, "x", 16, "0"}, {bit, "0", 16, "1"}, {bit, "1", 17, "0"},
        {edge, "A", 16, "x"}, {edge, "R", 16, "x"}, {edge, "F", 17, "x"},
    };
    for (const Case& c : cases) {
        ctrl->MoveToCell(col, kTlpRow);
        ctrl->SetCellText(col, kTlpRow, c.from);
        // The edge cases use the same column, although its cell is of the bit type: the type
        // passed in decides how the text steps.
        EXPECT_EQ(ctrl->OnCellTypeEvent(c.type, col, kTlpRow, c.code, 0), 0);
        EXPECT_EQ(ctrl->GetCellText(col, kTlpRow), c.to) << c.from;
        EXPECT_EQ(Event(kTlpRow)->GetField(col)->GetText(0), c.to) << c.from;
    }
}

TEST_F(EventPacketCtrlTest, Hints)
{
    QString hint;
    QRect rect(0, 0, 60, 40);
    QPoint point(1, 1);
    // With 1 as the third argument the hint is the field's header text; with 0, as in the next
    // call, it is the tooltip of its value.
    EXPECT_EQ(ctrl->GetHintText(2, kTlpRow, 1, 0, &hint, &rect, &point), 1);
    EXPECT_EQ(hint.toStdString(), Event(kTlpRow)->GetFieldHeaderText(2));
    EXPECT_EQ(ctrl->GetHintText(2, kTlpRow, 0, 0, &hint, &rect, &point), 1);
    EXPECT_EQ(hint.toStdString(), Event(kTlpRow)->GetFieldTooltipText(2, nullptr));
    // The note mark: only a row with a note, only over its mark.
    EXPECT_EQ(ctrl->GetHintText(-1, kTlpRow, 0, 0, &hint, &rect, &point), 0);
    // Column -1 stands for the row's head, where the mark is shown. The same call gave no hint
    // before the note was added.
    ctrl->AddBookmark(kTlpRow, "check this");
    QRect mark = rect;
    ASSERT_EQ(ctrl->GetBookmarkIconRect(kTlpRow, &mark), 0);
    QPoint on = mark.center();
    EXPECT_EQ(ctrl->GetHintText(-1, kTlpRow, 0, 0, &hint, &rect, &on), 1);
    EXPECT_EQ(hint, QStringLiteral("check this"));
    // Two pixels beyond the corner is just outside the mark, so the row has a note but the hint
    // must not appear.
    QPoint off = mark.bottomRight() + QPoint(2, 2);
    EXPECT_EQ(ctrl->GetHintText(-1, kTlpRow, 0, 0, &hint, &rect, &off), 0);
    ctrl->EnableHints(false);
    // The same call that gave a hint at the start of the test returns 0 once hints are switched
    // off.
    EXPECT_EQ(ctrl->GetHintText(2, kTlpRow, 1, 0, &hint, &rect, &point), 0);
}

TEST_F(EventPacketCtrlTest, DragTargetsAndDroppedText)
{
    CField* f = Event(kTlpRow + 1)->GetField(2);
    f->SetDefinition(f->GetDefinition(), 0);
    ctrl->Fill();
    // Presses the button on a cell without moving, so that the control knows the source of the
    // drag and can refuse it as its own target.
    ctrl->OnLeftButton(2, kTlpRow, 1, QRect(), QPoint(), 0);
    EXPECT_EQ(ctrl->OnDragOverCell(nullptr, 2, kTlpRow), 0);      // the pressed cell itself
    EXPECT_EQ(ctrl->OnDragOverCell(nullptr, 1, kTlpRow), 1);      // an active field
    EXPECT_EQ(ctrl->OnDragOverCell(nullptr, 0, kDllpRow), 1);     // an event cell
    EXPECT_EQ(ctrl->OnDragOverCell(nullptr, 2, kTlpRow + 1), 0);  // an inactive field
    // Cells fit the current cell's label, rows the target row's fields.
    ctrl->MoveToCell(1, kDllpRow);
    // The last argument decides whether the drop is carried out: 0 only asks if the text would
    // fit, 1 writes it. The third is 1 for cells and 2 for rows.
    EXPECT_EQ(ctrl->OnDropText(1, kDllpRow, 1, "  Dir  \t\n01", 0), 1);
    EXPECT_EQ(Event(kDllpRow)->GetField(1)->GetText(0), "xx");  // asked only
    EXPECT_EQ(ctrl->OnDropText(1, kDllpRow, 1, "Type\t\n01", 1), 0);
    EXPECT_EQ(ctrl->OnDropText(1, kDllpRow, 1, "  Dir  \t\n01", 1), 1);
    EXPECT_EQ(Event(kDllpRow)->GetField(1)->GetText(0), "01");
    EXPECT_EQ(CellEx(1, kDllpRow) & 0x1C000u, 0x4000u);
    ctrl->MoveToCell(0, kDllpRow);
    // The header is compared with the target row's fields. This row has "Type" where the text says
    // "FmtType", so the drop is refused; the next call names the right fields and is taken.
    EXPECT_EQ(ctrl->OnDropText(0, kDllpRow, 2, "Packet\t  Dir  \tFmtType\t\n\t10\t", 0), 0);
    EXPECT_EQ(ctrl->OnDropText(0, kDllpRow, 2, "Packet\t  Dir  \tType\t\n\t10\t", 1), 1);
    EXPECT_EQ(Event(kDllpRow)->GetField(1)->GetText(0), "10");
}

TEST_F(EventPacketCtrlTest, RowHeightHoldsTwoLines)
{
    ctrl->UpdateRowHeight();
    const QFontMetrics metrics(ctrl->DefaultFont() ? *ctrl->DefaultFont() : ctrl->font());
    // Two text lines plus 14 pixels. If "Wj" measures 15 pixels high, the line height is 2 * 15 +
    // 14 = 44.
    EXPECT_EQ(ctrl->Info()->DefaultLineHeight(), 2 * metrics.boundingRect(QStringLiteral("Wj")).height() + 14);
    EXPECT_FALSE(ctrl->Info()->UniformLineHeight());
}

} // namespace

namespace {

TEST_F(EventPacketCtrlTest, FieldPropertiesWritesTheAnswerIntoTheField)
{
    ASSERT_TRUE(Type(2, kTlpRow, "00"));  // MRd: a memory read with an address
    const int address = FieldIndex(kTlpRow, "Address");
    ASSERT_GT(address, 2);
    ASSERT_TRUE(Type(address, kTlpRow, "1234"));
    CField* f = Event(kTlpRow)->GetField(address);
    const std::uint32_t flags = f->GetDefinition()->GetFlags();
    // The two flag checks guard the test's own assumptions: without them a change in the model
    // would make the expectations below fail for a reason that is hard to see.
    ASSERT_TRUE(flags & 0x20000) << std::hex << flags;   // "!" never typed: Not needs Range
    ASSERT_TRUE(flags & 0x40) << std::hex << flags;      // 32 or 64 bits
    ctrl->MoveToCell(address, kTlpRow);
    setup::FieldPropertiesChoice offered;
    int calls = 0;
    // Takes the place of the dialog. It keeps a copy of what was offered before changing anything,
    // then asks for Not without Range and flips the width flag between 0 and 1.
    auto answer = [&](setup::FieldPropertiesChoice& c) {
        ++calls;
        offered = c;
        c.negate = 1;
        c.wide = 1 - c.wide;
        return true;
    };
    // Typing the address already counted as a modification, so the counter is reset to see only
    // what the properties do.
    modified = 0;
    ASSERT_TRUE(ctrl->OnFieldProperties(answer));
    EXPECT_EQ(calls, 1);
    // An option is hidden when the definition lacks its flag, so the expected value is the negated
    // flag bit.
    EXPECT_EQ(offered.hideRange, !(flags & 0x200));
    EXPECT_EQ(offered.hideGroups, !(flags & 0x200000));
    EXPECT_TRUE(offered.notNeedsRange);
    EXPECT_FALSE(offered.hide64Bit);
    EXPECT_EQ(f->GetWidthFlag(), 1 - offered.wide);
    EXPECT_EQ(f->Pattern().negate, 0);     // Not without Range is dropped
    EXPECT_EQ(ctrl->GetCellText(address, kTlpRow), f->GetText(0));
    EXPECT_GT(modified, 0);
    // Cancelled: nothing changes.
    modified = 0;
    EXPECT_FALSE(ctrl->OnFieldProperties([](setup::FieldPropertiesChoice& c) {
        c.wide = 1 - c.wide;
        return false;
    }));
    // The width is still the one the first answer set, so the flip made in the cancelled choice
    // was dropped.
    EXPECT_EQ(f->GetWidthFlag(), 1 - offered.wide);
    EXPECT_EQ(modified, 0);
    // An inactive cell or the event cell: no dialog.
    ctrl->MoveToCell(0, kTlpRow);
    // The same answer function is passed again, and its call count staying at 1 proves that it was
    // never asked.
    EXPECT_FALSE(ctrl->OnFieldProperties(answer));
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace {

TEST_F(EventPacketCtrlTest, ClearingKeepsTheFieldsOptionWords)
{
    ASSERT_TRUE(Type(2, kTlpRow, "00"));
    const int address = FieldIndex(kTlpRow, "Address");
    ASSERT_GT(address, 2);
    CField* f = Event(kTlpRow)->GetField(address);
    ASSERT_TRUE(f->GetDefinition()->GetFlags() & 0x40);
    ASSERT_FALSE(f->GetDefinition()->GetFlags() & 0x200000);
    ASSERT_TRUE(Type(address, kTlpRow, "1234"));
    // The options Field Properties sets: 64 bit, one DWORD, sequence First.
    for (int width : {1, 0}) {
        f->SetWidthFlag(width);
        const FieldPattern p = f->Pattern();
        // Writes the field's own pattern back unchanged, only to set the last argument, the
        // sequence word, to 0.
        f->SetPattern(p.value, p.mask, p.high, p.negate, p.range, p.edge, 0);
        ctrl->MoveToCell(address, kTlpRow);
        ctrl->ClearSelection();
        ctrl->SelectBlock(address, kTlpRow, address, kTlpRow);
        ctrl->OnCommand(57632);   // Clear
        // A mask of 0 compares no bits, so the value is empty while the width and the sequence
        // word keep what was set above.
        EXPECT_EQ(f->Pattern().mask, 0u) << width;
        EXPECT_EQ(f->GetWidthFlag(), width);
        EXPECT_EQ(f->GetSequenceWord(), 0) << width;   // the parser would make it 3
        EXPECT_EQ(ctrl->GetCellText(address, kTlpRow), f->GetText(0));
    }
}

TEST_F(EventPacketCtrlTest, TypingAnotherShapeRestartsTheEditWithItsMask)
{
    ctrl->show();
    ASSERT_TRUE(Type(2, kTlpRow, "00"));
    const int address = FieldIndex(kTlpRow, "Address");
    ASSERT_GT(address, 2);
    ASSERT_TRUE(Type(address, kTlpRow, "1234"));
    ASSERT_EQ(ctrl->StartEdit(address, kTlpRow), 0);
    ASSERT_TRUE(ctrl->IsEditing());
    grid::CQbPCMaskedEdit* edit = ctrl->PacketMaskedEdit();
    edit->setFocus();
    // Selects the old address so that the next key replaces it. Otherwise the digit would be added
    // to the existing text and the expected "1(" could not come out.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1"));
    // A plain digit keeps the shape of the value, so the running edit goes on with the mask it
    // has.
    EXPECT_EQ(ctrl->GetEditRestarts(), 0);
    // A nibble group changes the value's shape: the mask follows it.
    QTest::keyClicks(edit, QStringLiteral("("));
    EXPECT_EQ(ctrl->GetEditRestarts(), 1);
    EXPECT_TRUE(ctrl->IsEditing());
    // The restart happens in the middle of typing, so the text typed so far and the cursor behind
    // it must survive for the user to carry on.
    EXPECT_EQ(edit->text(), QStringLiteral("1("));
    EXPECT_EQ(edit->cursorPosition(), 2);
    grid::CPCCell cell;
    // Fetched after the restart, so the cell carries the new mask, which must now contain the
    // bracket.
    ctrl->FetchCell(address, kTlpRow, &cell);
    ASSERT_NE(cell.GetMask(), nullptr);
    EXPECT_NE(std::string(cell.GetMask()).find('('), std::string::npos) << cell.GetMask();
}

} // namespace
