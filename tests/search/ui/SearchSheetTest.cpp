// The search sheet, its field-pattern page and grid, offscreen.

#include "search/ui/CSearchGrid.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPacketPropPg.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "search/ui/CSearchPropSheet.h"
#include "tests/search/SearchTestSupport.h"
#include "appbase/FrameServices.h"
#include "grid/CPCCell.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CQbPCMaskedEdit.h"
#include "platform/SettingsStore.h"
#include "grid/ui/CMaskedEdit.h"
#include "search/CSearchSetupList.h"
#include "setup/EventGridRules.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/FileDialog.h"
#include "uikit/GridCell.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

// Stands in for the user at message boxes: the constructor swaps in a responder that keeps each
// text and answers OK, and the destructor puts the previous one back. The responder captures this,
// so the object must stay where it was built. Tests declare it first so that it outlives the grids
// and pages that may still raise a box.
struct Messages {
    std::vector<std::string> texts;
    uikit::MessageBoxResponder old;
    Messages()
    {
        old = uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return uikit::IDOK;
        });
    }
    ~Messages() { uikit::SetMessageBoxResponder(old); }
};

// The smallest host a sheet can work with. The setup pointer is captured as it is, so the setup
// must outlive the host and its copies; null means that no trace header has arrived. The search
// and setups callbacks stay empty, and a test that needs them fills them in.
CSearchSheetHost HostFor(CSearchSetup* setup, bool waveform = false)
{
    CSearchSheetHost host;
    host.setup = [setup] { return setup; };
    host.waveform = [waveform] { return waveform; };
    return host;
}

} // namespace

TEST(SearchSheet, TitleFollowsTheBoundViewAndItsClosing)
{
    struct Case {
        int bus;
        int mode;
        bool waveform;
        bool link;
        bool hasSetup;
        std::string title;
    };
    // The expected titles are put together from the model's own bus and mode names, so the cases
    // check how the title is composed and not the wording of the models.
    const std::string pci = searchtest::Model(0)->GetBusName();
    const std::string mode0 = searchtest::Model(0)->GetSamplingModeName(0);
    const std::string mode1 = searchtest::Model(0)->GetSamplingModeName(1);
    const std::string pcie = searchtest::Model(100)->GetBusName();
    const std::string pcieMode = searchtest::Model(100)->GetSamplingModeName(0);
    const Case cases[] = {
        // Sampling mode 1 of PCI has the two view types; mode 0 neither.
        {0, 1, false, false, true, "Search and Filter Patterns for " + pci + " " + mode1 + " Mode, Alphanumeric View"},
        {0, 1, true, false, true, "Search and Filter Patterns for " + pci + " " + mode1 + " Mode, Waveform View"},
        {0, 0, false, false, true, "Search and Filter Patterns for " + pci + " " + mode0},
        {100, 0, false, true, true, "Search and Filter Patterns for " + pcie + " " + pcieMode + " Mode"},
        {0, 0, false, false, false, "Search and Filter Patterns Disabled, Waiting for Trace Header to be Downloaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto setup = searchtest::MakeSetup(c.bus, c.mode, c.waveform);
        // The setup is made even for the last case, but the host then hands out null; that alone
        // selects the waiting title and disables Find.
        CSearchSheetHost host = HostFor(c.hasSetup ? setup.get() : nullptr, c.waveform);
        host.linkTrace = c.link;
        // The sheet lives on the heap under a QPointer because a closed sheet deletes itself; the
        // pointer turns null then, where a plain one would dangle.
        QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(host);
        EXPECT_EQ(sheet->windowTitle().toStdString(), c.title);
        EXPECT_EQ(sheet->FieldPage()->FindButton()->isEnabled(), c.hasSetup);
        // The waveform view has no Show and Hide Matches.
        EXPECT_EQ(sheet->FieldPage()->ShowButton()->isEnabled(), c.hasSetup && !c.waveform);
        // A link trace's patterns are in the packet editor, the others in the grid.
        CSearchPropPg* page = sheet->FieldPage();
        // The row count comes from whichever control is in use, and has to match the setup's
        // patterns. For a link trace the grid is checked to be empty as well, so the patterns are
        // not shown twice.
        const int rows = c.link ? page->PacketEditor()->GetRowCount() : page->Grid()->GetNumberRows();
        EXPECT_EQ(rows, c.hasSetup ? setup->GetPatternCount() : 0);
        if (c.link) {
            EXPECT_EQ(page->Grid()->GetNumberRows(), 0);
        }
        // The bound view closes: the sheet stays, disabled.
        sheet->Unbind();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Search and Filter Patterns Disabled, No Trace Window Active");
        EXPECT_FALSE(sheet->FieldPage()->FindButton()->isEnabled());
        EXPECT_EQ(sheet->FieldPage()->Grid()->GetNumberRows(), 0);
        EXPECT_EQ(sheet->FieldPage()->PacketEditor()->GetRowCount(), 0);
        delete sheet.data();
    }
}

TEST(SearchSheet, FindHandsTheCheckedRowsToTheHostAndClosesUnpinned)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    CSearchSheetHost host = HostFor(setup.get());
    std::vector<std::pair<int, std::vector<bool>>> searches;
    // The host copies each request, so the rows can be compared after the click has returned.
    host.search = [&](int kind, const std::vector<bool>& rows) { searches.emplace_back(kind, rows); };
    QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(host);
    sheet->show();
    CSearchGrid* grid = sheet->FieldPage()->Grid();
    // All checks are taken off first, because a fresh setup may start with some set. Find then has
    // nothing to search for and must show its message without calling the host.
    for (std::int32_t row = 0; row < grid->GetNumberRows(); ++row)
        grid->SetRowChecked(row, false);
    sheet->FieldPage()->FindButton()->click();
    ASSERT_EQ(messages.texts, std::vector<std::string>{"No trace search patterns defined!"});
    EXPECT_TRUE(searches.empty());
    grid->SetRowChecked(1, true);
    sheet->FieldPage()->FindButton()->click();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].first, 1);
    // The host gets one flag per grid row, checked or not, so the index in the vector is the
    // pattern's index: only entry 1 is true here.
    std::vector<bool> expected(std::size_t(grid->GetNumberRows()), false);
    expected[1] = true;
    EXPECT_EQ(searches[0].second, expected);
    // Checking a row writes through to the setup's enabled flag, and the unchecking loop above did
    // the same for row 0.
    EXPECT_TRUE(setup->IsPatternEnabled(1));
    EXPECT_FALSE(setup->IsPatternEnabled(0));
    EXPECT_TRUE(sheet && sheet->isVisible()) << "pinned: the sheet stays";
    bool closed = false;
    QObject::connect(sheet.data(), &CSearchPropSheet::Closed, [&] { closed = true; });
    // Unpinned, the same click still hands over its search before the sheet closes: the count goes
    // from 1 to 2 and Closed is emitted.
    sheet->FieldPage()->SetPinned(false);
    sheet->FieldPage()->FindButton()->click();
    EXPECT_EQ(searches.size(), 2u);
    EXPECT_TRUE(closed);
    // Deletion is deferred to an event, and no event loop runs in this test. Without dispatching
    // it by hand the QPointer below would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet) << "closed sheets are deleted";
}

TEST(SearchGrid, NinthCheckIsRefusedNamingEight)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    // The ninth pattern goes in at the end. The setup itself takes more than eight patterns; what
    // is limited to eight is how many may be checked at once.
    ASSERT_TRUE(setup->InsertPattern(setup->GetPatternCount(), "Ninth", 0));
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    ASSERT_EQ(grid.GetNumberRows(), 9);
    for (std::int32_t row = 0; row < 8; ++row)
        grid.SetRowChecked(row, true);
    EXPECT_TRUE(messages.texts.empty());
    // The refused check must leave no trace on either side: the grid's box and the setup's flag
    // both stay off, while row 7, the eighth check, keeps its place.
    grid.SetRowChecked(8, true);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("are 8!"), std::string::npos) << messages.texts[0];
    EXPECT_FALSE(grid.IsRowChecked(8));
    EXPECT_FALSE(setup->IsPatternEnabled(8));
    EXPECT_TRUE(setup->IsPatternEnabled(7));
}

TEST(SearchGrid, PastedRowsAreNamedCopyOf)
{
    auto setup = searchtest::MakeSetup(0);
    ASSERT_TRUE(setup->RenamePattern(0, "Rd"));
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    const int n = setup->GetPatternCount();
    // Both pastes copy the same row, so the second meets the name the first one made. It gets a
    // number instead of a nested prefix: Copy_of_Rd, then Copy2_of_Rd. The copies land at n and n
    // + 1, behind the patterns that were there.
    ASSERT_TRUE(grid.PasteRowCopy(0));
    ASSERT_TRUE(grid.PasteRowCopy(0));
    ASSERT_EQ(setup->GetPatternCount(), n + 2);
    EXPECT_EQ(setup->GetPatternName(n), "Copy_of_Rd");
    EXPECT_EQ(setup->GetPatternName(n + 1), "Copy2_of_Rd");
    EXPECT_EQ(grid.GetNumberRows(), n + 2);
}

// ---- pattern files, the grid's editing and the page's commands ----------------

namespace {

// Answers file dialogs without opening one and keeps each request. An empty answer counts as a
// cancelled dialog; any other text is returned as the chosen path. As with Messages, the responder
// holds this and the old one comes back in the destructor.
struct Dialogs {
    std::vector<uikit::FileDialogRequest> requests;
    std::string answer;
    uikit::FileDialogResponder old;
    Dialogs()
    {
        old = uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            requests.push_back(r);
            return uikit::FileDialogResult{!answer.empty(), answer, 1};
        });
    }
    ~Dialogs() { uikit::SetFileDialogResponder(old); }
};

// Like Messages, but it keeps the whole request, so caption and type can be checked. answer is
// read when a box comes up, so a test can change it between two calls on the same object.
struct Answering {
    std::vector<uikit::MessageBoxRequest> asked;
    int answer = uikit::IDOK;
    uikit::MessageBoxResponder old;
    Answering()
    {
        old = uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    ~Answering() { uikit::SetMessageBoxResponder(old); }
};

// The process id keeps test processes running at the same time off each other's files. A name with
// slashes in it gives a path below a folder that nobody creates, which the file error test uses.
std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() /
            ("qb_sheet37c_" + std::to_string(QCoreApplication::applicationPid()) + "_" + name))
        .string();
}

// The record count n of a pattern file (i32 at 42); -1 without a file.
int RecordCount(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The count sits behind one length byte, 33 characters of kind text and two 4-byte version
    // words: 1 + 33 + 8 = 42. With its own 4 bytes that makes 46. A file shorter than this fails
    // the read and gives -1 just as a missing one does.
    char bytes[46] = {};
    if (!in.read(bytes, sizeof bytes))
        return -1;
    std::int32_t n = 0;
    // The bytes are copied because offset 42 is not aligned for a 32-bit integer.
    std::memcpy(&n, bytes + 42, 4);
    return n;
}

// The beep hook is a plain function pointer and cannot carry an object, so the count is global. It
// runs on from test to test; set it to 0 before the step that is to be counted.
int g_beeps = 0;
void CountBeep(int) { ++g_beeps; }

// Adds the list of setups to the host, which is what turns on the Load and Save buttons: with
// HostFor alone Load stays disabled. The list is captured by reference and must outlive the page.
CSearchSheetHost FileHost(CSearchSetupList& list, CSearchSetup* setup)
{
    CSearchSheetHost host = HostFor(setup);
    host.setups = [&list] { return &list; };
    return host;
}

} // namespace

TEST(SearchPatternFiles, SaveAsksOnlyWithSeveralSetupsAndLoadRestores)
{
    CSearchSetupList list;
    const std::vector<CFieldDefinitionArray> columns = searchtest::Columns(0);
    CSearchSetup* pci = list.GetSearchSetup(0, 0, false, false, true, columns, {});
    ASSERT_NE(pci, nullptr);
    CSearchPropPg page(FileHost(list, pci));
    // There is no sheet around this page to bind it, so the test does that itself before it looks
    // at buttons or grid.
    page.Bind();
    ASSERT_TRUE(page.SaveButton()->isEnabled());
    Answering boxes;
    // One setup: never asked, n = 1.
    const std::string one = TempPath("one.spf");
    ASSERT_TRUE(page.SavePatternFile(one));
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(RecordCount(one), 1);

    // Two setups: Yes writes all, No the current one, Cancel nothing.
    ASSERT_NE(list.GetSearchSetup(0, 1, false, false, true, searchtest::Columns(0, 1), {}), nullptr);
    // n is the record count expected in the file afterwards; -1 stands for no file at all.
    struct Case {
        int answer;
        bool written;
        int n;
    };
    const Case cases[] = {{uikit::IDYES, true, 2}, {uikit::IDNO, true, 1}, {uikit::IDCANCEL, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string path = TempPath("two" + std::to_string(c.answer) + ".spf");
        // A file left over from an earlier run would make the Cancel case read a count instead of
        // -1.
        std::filesystem::remove(path);
        boxes.asked.clear();
        boxes.answer = c.answer;
        // The return value tells whether a file was written, so Cancel gives false without being
        // an error.
        EXPECT_EQ(page.SavePatternFile(path), c.written);
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].caption, "Save Searc Pattern");
        EXPECT_EQ(boxes.asked[0].type, uikit::MB_YESNOCANCEL | uikit::MB_ICONINFORMATION);
        EXPECT_NE(boxes.asked[0].text.find("for all busses, sampling modes and view types?"), std::string::npos);
        EXPECT_EQ(RecordCount(path), c.n);
        std::filesystem::remove(path);
    }

    // A changed pattern comes back from the file; the grid shows it.
    const std::string name = pci->GetPatternName(0);
    const int rows = pci->GetPatternCount();
    // Two kinds of change are made, a new name and a missing last row, so a load that restored
    // only names or only the row count would be noticed.
    ASSERT_TRUE(pci->RenamePattern(0, "Changed"));
    ASSERT_TRUE(pci->RemovePattern(rows - 1));
    // The setup was changed behind the grid's back. Fill makes the grid show rows - 1 rows, and
    // only then does the row count after the load prove that the page was bound again.
    page.Grid()->Fill();
    boxes.asked.clear();
    // The list still holds two setups while the file holds one. Loading asks no question; the
    // boxes were cleared above to show that.
    ASSERT_TRUE(page.LoadPatternFile(one));
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(pci->GetPatternName(0), name);
    EXPECT_EQ(page.Grid()->GetNumberRows(), rows) << "the page rebinds";
    uikit::GridCell heading;
    // Column -1 is the row heading. Its label may carry more than the name, so rfind with position
    // 0 is used as a test for the beginning.
    page.Grid()->GetCell(-1, 0, &heading);
    EXPECT_EQ(heading.GetLabelText().toStdString().rfind(name, 0), 0u) << heading.GetLabelText().toStdString();
    std::filesystem::remove(one);
}

TEST(SearchPatternFiles, DialogsAndFileErrors)
{
    CSearchSetupList list;
    CSearchSetup* pci = list.GetSearchSetup(0, 0, false, false, true, searchtest::Columns(0), {});
    CSearchPropPg page(FileHost(list, pci));
    page.Bind();
    Answering boxes;
    Dialogs dialogs;
    // The buttons ask the file dialog first; cancelled, nothing happens.
    page.LoadButton()->click();
    page.SaveButton()->click();
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].title, "Load Search Pattern");
    EXPECT_TRUE(dialogs.requests[0].open);
    EXPECT_TRUE(dialogs.requests[0].fileMustExist);
    EXPECT_EQ(dialogs.requests[1].title, "Save Search Pattern");
    EXPECT_FALSE(dialogs.requests[1].open);
    for (const uikit::FileDialogRequest& r : dialogs.requests) {
        EXPECT_EQ(r.defaultExtension, "spf");
        ASSERT_EQ(r.filters.size(), 2u);
        EXPECT_EQ(r.filters[0].name, "Field Search Pattern Files (*.spf)");
        EXPECT_EQ(r.filters[0].pattern, "*.spf");
        EXPECT_EQ(r.filterIndex, 1);
    }
    EXPECT_TRUE(boxes.asked.empty());
    // Unreadable and uncreatable files.
    const std::string missing = TempPath("no/such/dir/x.spf");
    // From here the dialog is accepted with a path whose folder does not exist. Loading and saving
    // both fail on it, each with a text of its own.
    dialogs.answer = missing;
    page.LoadButton()->click();
    page.SaveButton()->click();
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0].text, "Failed to open document.");
    EXPECT_EQ(boxes.asked[1].text, "Incorrect filename.");
    // A bad header shows its text once; nothing changes.
    const std::string bad = TempPath("bad.spf");
    {
        // The stream has a block of its own so that it is closed and its bytes are on disk before
        // the page opens the file.
        std::ofstream out(bad, std::ios::binary);
        // The kind text's counted form with one letter changed, version 1.0.
        const std::string kind = "Quorbit Trace Search Pattern Fils";
        // One byte holds the length, 33 here, and the text follows without a terminating zero. The
        // length is right, so the load is refused for the one wrong letter and not for a broken
        // string.
        out.put(static_cast<char>(kind.size()));
        out << kind;
        // The two version words, 1 and 0, and then a record count of 1. With these in order the
        // kind text is the only thing wrong.
        const std::int32_t words[3] = {1, 0, 1};
        out.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    boxes.asked.clear();
    const std::string name = pci->GetPatternName(0);
    // The result is true although the header was refused, so a caller cannot take it as proof that
    // patterns were loaded. The message and the unchanged name are what show the refusal.
    EXPECT_TRUE(page.LoadPatternFile(bad));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "This is not a trace search pattern file!");
    EXPECT_EQ(pci->GetPatternName(0), name);
    std::filesystem::remove(bad);
}

TEST(SearchGrid, DeletingBothOfTwoRowsLeavesOneWithTheMessage)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    // Patterns go from the end until two are left, so the selection below covers the whole setup.
    while (setup->GetPatternCount() > 2)
        ASSERT_TRUE(setup->RemovePattern(setup->GetPatternCount() - 1));
    CSearchPropPg page(HostFor(setup.get()));
    page.Bind();
    CSearchGrid* grid = page.Grid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    grid->SelectRows(0, 1);
    ASSERT_TRUE(page.OnCommand(34119));   // Delete E&vent(s)
    // The command deletes as far as the rule of at least one pattern allows and then reports once;
    // it does not refuse the whole request. Setup and grid must agree on the single row left.
    EXPECT_EQ(setup->GetPatternCount(), 1);
    EXPECT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"The trace search setup must at least contain one event!"});
}

TEST(SearchGrid, CellTypesTypedCharactersSpinsAndRanges)
{
    Messages messages;
    grid::SetErrorBeepHook(&CountBeep);
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.resize(800, 300);
    grid.SetSetup(setup.get());
    CSearchEventPattern* pattern = setup->GetPattern(0);
    // The columns are searched for by their properties, since their positions depend on the model.
    // bit is an editable field of display kind 1, and hexRange one of kind 2 whose definition has
    // flag 0x200, which allows ranges.
    int bit = -1, hexRange = -1, bang = -1;
    for (int c = 0; c < pattern->GetFieldCount(); ++c) {
        CSearchField* f = pattern->GetField(c);
        // A field can be without a definition, so the flags fall back to 0 instead of going
        // through a null pointer.
        const std::uint32_t flags = f->GetFieldDefinition(0) ? f->GetFieldDefinition(0)->GetFlags() : 0;
        // An option word of 0 makes the cell read-only, as the cell type loop below checks, so
        // such a field is no use for typing or spinning.
        if (f->GetOptionWord() == 0)
            continue;
        if (f->GetDisplayKind() == 1 && bit < 0)
            bit = c;
        if (f->GetDisplayKind() == 2 && (flags & 0x200) && hexRange < 0)
            hexRange = c;
    }
    ASSERT_GE(bit, 0) << "a single-bit field";
    ASSERT_GE(hexRange, 0) << "a hexadecimal field with ranges";
    // The cell types by display kind.
    for (int c = 0; c < pattern->GetFieldCount(); ++c) {
        uikit::GridCell cell;
        grid.GetCell(c, 0, &cell);
        CSearchField* f = pattern->GetField(c);
        if (f->GetOptionWord() == 0)
            EXPECT_EQ(cell.GetCellTypeEx(), CSearchGrid::kStyleReadOnly) << c;
        else
            EXPECT_EQ(cell.GetCellType(), grid.CellTypeOfKind(f->GetDisplayKind())) << c;
    }
    EXPECT_EQ(grid.CellTypeOfKind(3), uikit::GridCtrl::kTypeDropList);
    EXPECT_NE(grid.CellTypeOfKind(1), grid.CellTypeOfKind(6));
    EXPECT_NE(grid.CellTypeOfKind(2), uikit::GridCtrl::kTypeNormal);

    // Spin 16 on the single-bit cell: "1" -> "x" -> "0".
    uikit::GridCell bitCell;
    grid.GetCell(bit, 0, &bitCell);
    // ParseIntoCell returns 0 when it took the text. It gives the spin a known start.
    ASSERT_EQ(grid.ParseIntoCell(bit, 0, "1"), 0);
    for (const char* expected : {"x", "0"}) {
        // The notification is sent straight to the grid in place of a click on the spin button.
        // The two steps down run 1, x, 0, so the don't care value lies between the two digits and
        // must not be skipped.
        grid.OnCellTypeNotify(bitCell.GetCellType(), bit, 0, 16, 0);
        EXPECT_EQ(pattern->GetField(bit)->GetText(0), expected);
    }

    // "!" on a definition with flag 0x20000 beeps and starts no edit (the
    // flag is PCI Express's: its fields in the same grid); "1" there edits.
    {
        // The setup is declared ahead of its grid, so the grid, which keeps a plain pointer to it,
        // is destroyed first.
        auto link = searchtest::MakeSetup(100);
        CSearchGrid linkGrid;
        linkGrid.resize(800, 300);
        linkGrid.SetSetup(link.get());
        CSearchEventPattern* p = link->GetPattern(0);
        for (int c = 0; c < p->GetFieldCount() && bang < 0; ++c) {
            CSearchField* f = p->GetField(c);
            const std::uint32_t flags = f->GetFieldDefinition(0) ? f->GetFieldDefinition(0)->GetFlags() : 0;
            // This asks for an editable hexadecimal field that has the flag as well, so a refusal
            // of the character comes from the flag and not from a read-only cell.
            if (f->GetOptionWord() != 0 && f->GetDisplayKind() == 2 && (flags & 0x20000))
                bang = c;
        }
        ASSERT_GE(bang, 0) << "a hexadecimal field with flag 0x20000";
        g_beeps = 0;
        linkGrid.GotoCell(bang, 0);
        QChar c('!');
        // The character goes directly to the handler and no key event or focus is involved.
        linkGrid.OnCharDown(&c, 0);
        EXPECT_EQ(g_beeps, 1);
        EXPECT_FALSE(linkGrid.IsEditing());
        QChar one('1');
        // The count staying at 1 shows that the digit caused no beep, and the open editor shows
        // that the earlier refusal left the cell usable.
        linkGrid.OnCharDown(&one, 0);
        EXPECT_EQ(g_beeps, 1);
        EXPECT_TRUE(linkGrid.IsEditing());
    }

    // A range with its low bound above its high bound keeps the editor open.
    grid.GotoCell(hexRange, 0);
    grid.setFocus();
    ASSERT_EQ(grid.StartEdit(), 0);
    ASSERT_TRUE(grid.IsEditing());
    // The field is hexadecimal: the low bound 0x20 is 32 and the high bound 0x10 is 16, so the
    // order is wrong though each number is fine.
    grid.Edit()->setText(QStringLiteral("20-10"));
    // Return tries to commit. On refusal the grid must neither move on nor tidy up the text, or
    // the user would lose what is to be corrected.
    QTest::keyClick(grid.Edit(), Qt::Key_Return);
    EXPECT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.GetCurrentRow(), 0) << "the edit stays on its cell";
    EXPECT_EQ(grid.Edit()->text().toStdString(), "20-10");
    EXPECT_EQ(messages.texts, std::vector<std::string>{"High value less than Low value in range!"});
    // Escape gives up the edit without needing a valid range, so it is the way out of an entry
    // that cannot be committed.
    QTest::keyClick(grid.Edit(), Qt::Key_Escape);
    EXPECT_FALSE(grid.IsEditing());
    // The hook is global to the program, so it is taken out again before other tests run.
    grid::SetErrorBeepHook(nullptr);
}

TEST(SearchSheet, PopupAreasPinAndPlacement)
{
    auto setup = searchtest::MakeSetup(0);
    QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(HostFor(setup.get()));
    CSearchPropPg* page = sheet->FieldPage();
    EXPECT_TRUE(page->IsPinned()) << "pinned at start";
    EXPECT_TRUE(page->PinButton()->isCheckable());
    // The sheet is not shown in this test, so isVisible would be false for any of its widgets and
    // prove nothing; isHidden is asked instead.
    EXPECT_TRUE(page->StreamDirectionGroup()->isHidden());
    EXPECT_FALSE(page->LoadButton()->isEnabled()) << "no frame setups: no pattern files";
    struct Case {
        int area;
        bool deleteEvents;
        bool deleteFields;
    };
    // Area 1 turns off deleting fields, area 2 turns off deleting events, and areas 0 and 3 leave
    // both on.
    for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        // The caller owns the menu it gets, hence the unique_ptr. Making it also stores the area
        // in the page, and GetPopupArea reads that back.
        std::unique_ptr<QMenu> menu(page->MakePopupMenu(c.area));
        EXPECT_EQ(page->GetPopupArea(), c.area);
        // Each action carries its command number as data. The states are looked up by that number,
        // and at throws if a command is missing from the menu, so an absent entry fails the test
        // too.
        std::map<unsigned, bool> enabled;
        for (QAction* a : menu->actions())
            enabled[a->data().toUInt()] = a->isEnabled();
        EXPECT_EQ(enabled.at(34119), c.deleteEvents) << c.area;
        EXPECT_EQ(enabled.at(34118), c.deleteFields) << c.area;
        EXPECT_TRUE(enabled.at(57632)) << c.area;
    }
    delete sheet.data();
}

TEST(SearchGrid, BlockCopyRowPasteAndItsHeadingMessage)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    ASSERT_TRUE(setup->RenamePattern(0, "Rd"));
    CSearchGrid grid;
    grid.resize(800, 300);
    grid.SetSetup(setup.get());
    ASSERT_GE(grid.GetNumberCols(), 2);
    // A block of two cells of row 0: plain text with a tab, the private
    // text headed by the two column names.
    ASSERT_EQ(grid.ParseIntoCell(0, 0, setup->GetField(0, 0)->GetText(0)), 0);
    grid.ClearSelections();
    // The arguments are first column, first row, last column, last row: columns 0 and 1 of row 0.
    grid.SelectRange(0, 0, 1, 0);
    int clip = 0;
    std::unique_ptr<QMimeData> block(grid.SelectionData(&clip));
    ASSERT_TRUE(block);
    // The clipboard carries the field's text form 1, while the grid edit above used form 0.
    const std::string a = setup->GetField(0, 0)->GetText(1), b = setup->GetField(0, 1)->GetText(1);
    // Each column name is followed by a tab, the last one too, and a line feed ends the heading.
    // The values have a tab only between them, so the private text reads: name, tab, name, tab,
    // line feed, a, tab, b.
    const std::string heading = setup->ExpandExtFieldName(setup->GetField(0, 0)->GetName()) + "\t" +
                                setup->ExpandExtFieldName(setup->GetField(0, 1)->GetName()) + "\t\n";
    // A missing format turns into a question mark, which fails the comparison with a readable
    // message instead of throwing.
    EXPECT_EQ(uikit::PlainText(block.get()).value_or("?"), a + "\t" + b);
    EXPECT_EQ(uikit::PrivateText(block.get(), uikit::ClipFormat::EventCell).value_or("?"), heading + a + "\t" + b);

    // Row 0 copied, pasted twice while a block of cells is selected.
    const int n = setup->GetPatternCount();
    grid.SelectRows(0, 0);
    // The argument is false for a copy; true would cut the row.
    grid.CopyToClipboard(false);
    for (int i = 0; i < 2; ++i) {
        grid.ClearSelections();
        grid.SelectRange(0, 1, 0, 1);
        grid.GotoCell(0, 1);
        // The range is selected once more after GotoCell, so a block of cells is selected at the
        // paste whatever the move did to the selection. Row data must go in as new rows even then,
        // and not into the cells of the block.
        grid.SelectRange(0, 1, 0, 1);
        grid.OnEditPaste();
    }
    ASSERT_EQ(setup->GetPatternCount(), n + 2);
    std::vector<std::string> names;
    for (int i = 0; i < setup->GetPatternCount(); ++i)
        names.push_back(setup->GetPatternName(i));
    // The names are searched for in the whole list, since this test does not fix where the copies
    // land.
    EXPECT_NE(std::find(names.begin(), names.end(), "Copy_of_Rd"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Copy2_of_Rd"), names.end());
    EXPECT_TRUE(messages.texts.empty());

    // Row data of other fields: the heading message, nothing inserted.
    auto vme = searchtest::MakeSetup(3);
    CSearchGrid other;
    other.SetSetup(vme.get());
    other.SelectRows(0, 0);
    // The clipboard now holds a row headed by the other bus's field names. The paste compares that
    // heading with its own columns before it inserts anything, so the pattern count stays at n +
    // 2.
    other.CopyToClipboard(false);
    grid.ClearSelections();
    grid.GotoCell(0, 1);
    grid.OnEditPaste();
    EXPECT_EQ(setup->GetPatternCount(), n + 2);
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"The fields in current event are not the same as the fields in the clipboard"});
    // The clipboard belongs to the whole program; data left in it would reach the next test that
    // pastes.
    uikit::ClearClipboard();
}

namespace {
// The dialog hooks are plain functions, so their script is global: g_answers holds the names to
// type and g_asked the number used so far. A test sets both before it opens a dialog.
std::vector<std::string> g_answers;
int g_asked = 0;
bool AnswerInsert(QWidget*, std::string& name, int& after)
{
    // With the answers used up the dialog counts as cancelled. The grid asks again after each
    // refused name, so without this end a name that is never accepted would loop for good.
    if (static_cast<std::size_t>(g_asked) >= g_answers.size())
        return false;
    name = g_answers[static_cast<std::size_t>(g_asked++)];
    // This asks for the place after the current row rather than before it.
    after = 1;
    return true;
}
// The rename dialog draws on the same answers and has no place to choose, so the value set for it
// is dropped.
bool AnswerRename(QWidget* parent, std::string& name)
{
    int after = 0;
    return AnswerInsert(parent, name, after);
}
} // namespace

TEST(SearchGrid, InsertAndRenameEventComeBackUntilTheNameFits)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    CSearchGrid::SetInsertEventDialog(&AnswerInsert);
    CSearchGrid::SetRenameEventDialog(&AnswerRename);
    const int n = setup->GetPatternCount();
    const std::string taken = setup->GetPatternName(1);
    // Three tries: blanks alone trim to nothing and are refused, the name of pattern 1 is refused
    // as a duplicate, and the last one becomes Fresh once its blanks are cut off. That makes three
    // dialogs and two messages.
    g_answers = {"  ", taken, "  Fresh "};
    g_asked = 0;
    grid.GotoCell(0, 0);
    grid.OnInsertEvent();
    EXPECT_EQ(g_asked, 3);
    ASSERT_EQ(setup->GetPatternCount(), n + 1);
    EXPECT_EQ(setup->GetPatternName(1), "Fresh") << "after the current row, trimmed";
    EXPECT_EQ(grid.GetNumberRows(), n + 1);
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[0], "An event name must at least contain one character");
    EXPECT_EQ(messages.texts[1],
              "Cannot insert a new event named\n\n" + taken + ",\n\nsince an event with the same name exists");
    messages.texts.clear();
    // Row 1 is Fresh by now and the taken name has moved down to row 2, so renaming row 1 to it is
    // a real clash. The second answer goes through.
    g_answers = {taken, "Renamed"};
    g_asked = 0;
    grid.GotoCell(0, 1);
    grid.OnRenameEvent();
    EXPECT_EQ(g_asked, 2);
    EXPECT_EQ(setup->GetPatternName(1), "Renamed");
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Cannot rename event to\n\n" + taken + ",\n\nsince an event with the same name exists"});
    // Null takes the test's functions out again, so later tests do not run into a script that is
    // used up.
    CSearchGrid::SetInsertEventDialog(nullptr);
    CSearchGrid::SetRenameEventDialog(nullptr);
}

TEST(SearchSheet, PacketsPageSwitchCarriesDirectionAndWrapAndItsTitle)
{
    auto setup = searchtest::MakeSetup(0);
    // Both values are set before the sheet exists, so what the field page shows first can only
    // come from the setup. A direction of 1 is up.
    setup->SetSearchDirection(1);
    setup->SetWrapAround(1);
    QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(HostFor(setup.get()));
    sheet->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(sheet->PageCount(), 2);
    EXPECT_EQ(sheet->Page(0)->Title().toStdString(), "Events");
    EXPECT_EQ(sheet->Page(1)->Title().toStdString(), "Packets");
    const std::string fieldTitle = sheet->windowTitle().toStdString();
    EXPECT_EQ(fieldTitle.rfind("Search and Filter Patterns for ", 0), 0u) << fieldTitle;
    EXPECT_TRUE(sheet->FieldPage()->IsUpSelected()) << "shown first, the field page keeps its setup's values";
    EXPECT_TRUE(sheet->FieldPage()->GetWrap());
    // Switching pages carries the wrap setting over from the page being left. It arrives checked,
    // is cleared here, and must be cleared on the field page after switching back, which shows
    // that the transfer works both ways.
    ASSERT_TRUE(sheet->SetActivePage(1));
    // A bus-cycle trace view: the packet page is not for its bus.
    EXPECT_EQ(sheet->windowTitle().toStdString(), "Search and Filter Packets Disabled, Not Supported for Current Bus");
    EXPECT_TRUE(sheet->PacketPage()->TypePage()->GetWrap());
    sheet->PacketPage()->TypePage()->SetWrap(false);
    ASSERT_TRUE(sheet->SetActivePage(0));
    // The sheet's title belongs to the active page, so the field page's own title has to return
    // unchanged.
    EXPECT_EQ(sheet->windowTitle().toStdString(), fieldTitle);
    EXPECT_FALSE(sheet->FieldPage()->GetWrap());
    delete sheet.data();
}

namespace {
// The hook has no object to work with, so these globals pass the column to insert into it and
// bring back what the grid offered as already shown.
CFieldDefinition* g_chosen = nullptr;
std::size_t g_shownCount = 0;
bool g_shownHasChosen = false;
// Plays the Insert Fields dialog: it notes the shown columns, then picks g_chosen with the After
// choice. It returns true as if accepted, so g_chosen must be set before the grid opens it.
bool AnswerFields(QWidget*, const CFieldDefinitionArray&, const CFieldDefinitionArray& shown, int& mode, int&,
                  CFieldDefinitionArray& chosen)
{
    g_shownCount = shown.size();
    g_shownHasChosen = std::find(shown.begin(), shown.end(), g_chosen) != shown.end();
    mode = 1;   // "&After"
    chosen = {g_chosen};
    return true;
}
} // namespace

TEST(SearchGrid, InsertFieldsPutsTheChosenColumnAfterTheCurrentOne)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    const CFieldDefinitionArray* columns = grid.GetColumnDefinitions();
    ASSERT_NE(columns, nullptr);
    // Remove a column that may go, then insert it again after column 0.
    CSearchEventPattern* pattern = setup->GetPattern(0);
    int removed = -1;
    // RemoveFieldFromAll refuses a column that must stay, so the loop goes from the last column to
    // the left until one is taken. Column 0 is left out because the insertion is made next to it.
    for (int c = pattern->GetFieldCount() - 1; c > 0 && removed < 0; --c)
        if (setup->RemoveFieldFromAll(c))
            removed = c;
    ASSERT_GT(removed, 0);
    // The column was removed in the setup directly, so the grid has to be filled again to match
    // it.
    grid.Fill();
    const int before = pattern->GetFieldCount();
    g_chosen = nullptr;
    // The first definition that no column uses and that the model can find by name is taken. That
    // need not be the column just removed, if others were missing from the start.
    for (CFieldDefinition* d : *columns) {
        bool present = false;
        for (int c = 0; c < pattern->GetFieldCount(); ++c)
            present = present || pattern->GetField(c)->GetName() == d->GetName();
        if (!present && !g_chosen && setup->GetModelDefinition()->FindFieldDefinition(0, 0, d->GetName(), 0))
            g_chosen = d;
    }
    ASSERT_NE(g_chosen, nullptr);
    CSearchGrid::SetInsertFieldsDialog(&AnswerFields);
    grid.GotoCell(0, 0);
    grid.OnInsertFields();
    CSearchGrid::SetInsertFieldsDialog(nullptr);
    // The dialog must be told about the columns as they are after the removal, without the one
    // that is about to be chosen.
    EXPECT_EQ(g_shownCount, static_cast<std::size_t>(before));
    EXPECT_FALSE(g_shownHasChosen);
    ASSERT_EQ(pattern->GetFieldCount(), before + 1);
    // Placed after column 0, the field is now column 1. The second pattern is looked at too,
    // because all patterns have to keep the same columns for the grid to show them as rows.
    EXPECT_EQ(pattern->GetField(1)->GetName(), g_chosen->GetName());
    EXPECT_EQ(setup->GetPattern(1)->GetField(1)->GetName(), g_chosen->GetName()) << "in every pattern";
    EXPECT_EQ(grid.GetNumberCols(), before + 1);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(SearchGrid, DeletingEveryFieldKeepsTheRequiredOnesNamingThem)
{
    Messages messages;
    // A bus and sampling mode whose columns hold a required field (flag 0x100).
    std::unique_ptr<CSearchSetup> setup;
    // Modes 0 to 3 of three buses are tried in turn, and the first setup whose first pattern has a
    // required field is kept. Nothing is tried after that.
    for (int bus : {0, 1, 3})
        for (int mode = 0; mode < 4 && !setup; ++mode) {
            auto candidate = searchtest::MakeSetup(bus, mode);
            // A combination without patterns gives null here and the field loop is skipped.
            const CSearchEventPattern* p = candidate->GetPatternCount() ? candidate->GetPattern(0) : nullptr;
            // Once the candidate is moved into setup, the loop ends on its last condition. p is
            // still good at that point, because moving a unique_ptr leaves the object where it is.
            for (int c = 0; p && c < p->GetFieldCount() && !setup; ++c)
                if (const CFieldDefinition* d = p->GetField(c)->GetFieldDefinition(0); d && (d->GetFlags() & 0x100))
                    setup = std::move(candidate);
        }
    ASSERT_TRUE(setup) << "no bus-cycle columns with a required field";
    CSearchPropPg page(HostFor(setup.get()));
    page.Bind();
    CSearchGrid* grid = page.Grid();
    const int before = grid->GetNumberCols();
    ASSERT_GT(before, 1);
    grid->SelectRange(0, 0, grid->GetNumberCols() - 1, grid->GetNumberRows() - 1);
    // Kind 6 is the selection of the whole grid. The meaning of the Delete command depends on this
    // kind, so it is checked before the command is sent.
    ASSERT_EQ(grid->SelectionKind(), 6);
    ASSERT_TRUE(page.OnCommand(34009));   // Del: everything selected deletes fields
    CSearchEventPattern* pattern = setup->GetPattern(0);
    // At least one field must have gone and at least one must be left; otherwise the loop below
    // would pass without having checked anything.
    ASSERT_LT(pattern->GetFieldCount(), before);
    ASSERT_GT(pattern->GetFieldCount(), 0);
    EXPECT_EQ(grid->GetNumberCols(), pattern->GetFieldCount());
    // There is one message for each field that stayed. With two left, messages[0] names column 1
    // and messages[1] names column 0, which is the index count - 1 - c used below.
    ASSERT_EQ(messages.texts.size(), static_cast<std::size_t>(pattern->GetFieldCount()));
    for (int c = 0; c < pattern->GetFieldCount(); ++c) {
        const CSearchField* f = pattern->GetField(c);
        EXPECT_NE(f->GetFieldDefinition(0)->GetFlags() & 0x100u, 0u) << f->GetName();   // required
        // Named in the message, last column first.
        EXPECT_EQ(messages.texts[static_cast<std::size_t>(pattern->GetFieldCount() - 1 - c)],
                  "Cannot delete field " + setup->ExpandExtFieldName(f->GetName()) +
                      " since it is always required by the search pattern!");
    }
}

TEST(SearchGrid, DisplayOptionsFontRowHeightAndFieldTooltips)
{
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    int col = -1;
    // Stops at the first column that has a description, since a field without one could not tell a
    // tooltip that is off from one that is empty.
    for (int c = 0; c < setup->GetPattern(0)->GetFieldCount() && col < 0; ++c)
        if (!setup->GetPattern(0)->GetFieldDescription(c).empty())
            col = c;
    ASSERT_GE(col, 0) << "a field with a description";
    const std::string description = setup->GetPattern(0)->GetFieldDescription(col);
    QString hint;
    // Row -1 is the column heading. The result is 1 when a hint was filled in and 0 when there is
    // none.
    EXPECT_EQ(grid.OnTH_Hint(col, -1, 0, &hint), 1) << "tooltips on by default";
    EXPECT_EQ(hint.toStdString(), description);
    CSearchGrid::DisplayOptions options;
    // Three times the size makes sure that the new row height differs from the old one, so the
    // comparison cannot pass by chance.
    options.eventFont.setPointSize(options.eventFont.pointSize() * 3);
    options.fieldTooltips = false;
    grid.ApplyDisplayOptions(options, true);
    // The row is the font's height plus 4 pixels, so a font 40 pixels high gives rows of 44.
    EXPECT_EQ(grid.GetDefRowHeight(), QFontMetrics(options.eventFont).height() + 4);
    // The text of the first call is cleared, so an empty hint afterwards means that the grid wrote
    // nothing.
    hint.clear();
    EXPECT_EQ(grid.OnTH_Hint(col, -1, 0, &hint), 0);
    EXPECT_TRUE(hint.isEmpty());
}

namespace {
bool g_sawHex = false;
// Plays the Field Properties dialog: it notes whether the grid offers a range for the cell,
// switches the range on and accepts.
bool AnswerRange(QWidget*, setup::FieldPropertiesChoice& choice)
{
    g_sawHex = !choice.notNeedsRange;
    choice.range = 1;
    return true;
}
} // namespace

TEST(SearchGrid, FieldPropertiesOfTheCurrentCellThroughTheDialog)
{
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    CSearchEventPattern* pattern = setup->GetPattern(0);
    int col = -1;
    for (int c = 0; c < pattern->GetFieldCount() && col < 0; ++c) {
        const CSearchField* f = pattern->GetField(c);
        if (f->GetOptionWord() && f->GetDisplayKind() == 2 && (f->GetFieldDefinition(0)->GetFlags() & 0x200))
            col = c;
    }
    ASSERT_GE(col, 0);
    // The cell needs digits first, because a don't care cell has no value from which a range could
    // start.
    ASSERT_EQ(grid.ParseIntoCell(col, 0, "20"), 0);
    grid.GotoCell(col, 0);
    ASSERT_TRUE(grid.IsFieldPropertiesEnabled());
    CSearchGrid::SetFieldPropertiesDialog(&AnswerRange);
    EXPECT_TRUE(grid.OnFieldProperties());
    CSearchGrid::SetFieldPropertiesDialog(nullptr);
    EXPECT_TRUE(g_sawHex) << "a hexadecimal cell with digits";
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0;
    // GetPattern fills all six variables by reference; this test looks at range alone.
    pattern->GetField(col)->GetPattern(value, mask, high, negate, range, option);
    EXPECT_EQ(range, 1);
    // A range is written as low, hyphen, high, so the hyphen shows that the choice reached the
    // field's text and not just its flag.
    EXPECT_NE(pattern->GetField(col)->GetText(0).find('-'), std::string::npos) << pattern->GetField(col)->GetText(0);
}

namespace {
// The program's services as far as the sheet asks them: dialog tooltips
// and a profile store.
class SheetServices : public appbase::IFrameServices {
public:
    explicit SheetServices(std::string path) : store(std::move(path)) {}
    bool GetDialogToolTips() override { return tips; }
    plat::SettingsStore* GetProfileStore() override { return &store; }
    // Puts a fixed prefix before the section, so the sheet's values are found under
    // Test\SearchsPropertySheet.
    std::string GetProfileSectionKey(const std::string& section) override { return "Test\\" + section; }
    // Read at each call, so the test can switch tooltips between two sheets while the services
    // stay installed.
    bool tips = false;
    plat::SettingsStore store;
};
} // namespace

TEST(SearchSheet, DialogToolTipsAndThePlacementUnderSearchsPropertySheet)
{
    auto setup = searchtest::MakeSetup(0);
    const std::string path = TempPath("profile.ini");
    std::filesystem::remove(path);
    SheetServices services(path);
    // The program keeps a plain pointer to this local object. It is set back to null below, before
    // the object goes out of scope.
    appbase::SetFrameServices(&services);
    for (bool tips : {false, true}) {
        services.tips = tips;
        // A plain pointer is enough here: the sheet is closed within the same pass and deletes
        // itself, and it is not touched after that.
        auto* sheet = new CSearchPropSheet(HostFor(setup.get()));
        EXPECT_EQ(sheet->FieldPage()->PinButton()->toolTip().isEmpty(), !tips) << tips;
        sheet->show();
        QCoreApplication::processEvents();
        // Page 1 is chosen because it is not the page a sheet starts with, so the value found in
        // the store must have been written on closing.
        sheet->SetActivePage(1);
        sheet->close();   // deleted on close; the placement and page are kept
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(services.store.GetBinary("Test\\SearchsPropertySheet", "WindowPlacement").has_value());
    // The fallback 99 is no page number, so a value that was never stored cannot be mistaken for
    // page 1.
    EXPECT_EQ(services.store.GetDword("Test\\SearchsPropertySheet", "ActivePage").value_or(99), 1u);
    appbase::SetFrameServices(nullptr);
    std::filesystem::remove(path);
}

TEST(SearchGrid, ColumnsCutAndPastedBackAndMovedHeadings)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.resize(800, 300);
    grid.SetSetup(setup.get());
    CSearchEventPattern* pattern = setup->GetPattern(0);
    // A column that may go, with a value in row 0.
    int col = -1;
    // Looks from the right for an editable hexadecimal field without flag 0x100, since a required
    // field could not be cut. Column 0 is left out, because the paste goes there and the move
    // would not show.
    for (int c = pattern->GetFieldCount() - 1; c > 0 && col < 0; --c)
        if (pattern->GetField(c)->GetOptionWord() && pattern->GetField(c)->GetDisplayKind() == 2 &&
            !(pattern->GetField(c)->GetFieldDefinition(0)->GetFlags() & 0x100))
            col = c;
    ASSERT_GT(col, 0);
    const std::string name = pattern->GetField(col)->GetName();
    ASSERT_EQ(grid.ParseIntoCell(col, 0, "1F"), 0);
    // The stored text is kept for the comparison, since the field may write the value differently
    // from what was typed.
    const std::string text = pattern->GetField(col)->GetText(0);
    const int before = pattern->GetFieldCount();
    grid.ClearSelections();
    // The range covers all rows of one column, which the grid reports as kind 4, a selection of
    // columns. Fewer rows would be a block of cells, and cutting that is not expected to remove
    // the field.
    grid.SelectRange(col, 0, col, grid.GetNumberRows() - 1);
    ASSERT_EQ(grid.SelectionKind(), 4);
    grid.CopyToClipboard(true);   // cut: the field goes
    ASSERT_EQ(pattern->GetFieldCount(), before - 1);
    grid.ClearSelections();
    grid.GotoCell(0, 0);
    grid.OnEditPaste();
    ASSERT_EQ(pattern->GetFieldCount(), before);
    EXPECT_EQ(pattern->GetField(0)->GetName(), name) << "at the current column";
    EXPECT_EQ(pattern->GetField(0)->GetText(0), text) << "with its values";
    EXPECT_TRUE(messages.texts.empty());
    // Rows selected: column data is refused.
    grid.SelectRows(0, 1);
    grid.OnEditPaste();
    EXPECT_EQ(messages.texts, std::vector<std::string>{"The clipboard does not contain event patterns"});
    // A moved heading moves the field in every pattern.
    const std::string second = pattern->GetField(1)->GetName();
    // Called directly in place of dragging a heading. Column 0 goes to 1 and the former column 1
    // to 0, in the second pattern as well as in the first.
    grid.OnColSwapped(0, 1);
    EXPECT_EQ(pattern->GetField(1)->GetName(), name);
    EXPECT_EQ(pattern->GetField(0)->GetName(), second);
    EXPECT_EQ(setup->GetPattern(1)->GetField(1)->GetName(), name);
    uikit::ClearClipboard();
}

TEST(SearchGrid, LeftPressAndMoveOnAnEditableCellDragsIt)
{
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.resize(900, 300);
    grid.SetSetup(setup.get());
    grid.show();
    CSearchEventPattern* pattern = setup->GetPattern(0);
    int hex = -1, bit = -1;
    for (int c = 0; c < pattern->GetFieldCount(); ++c) {
        CSearchField* f = pattern->GetField(c);
        if (f->GetOptionWord() == 0)
            continue;
        if (f->GetDisplayKind() == 2 && hex < 0)
            hex = c;
        if (f->GetDisplayKind() == 1 && bit < 0)
            bit = c;
    }
    ASSERT_GE(hex, 0);
    ASSERT_GE(bit, 0);
    // A value is put in so that the dragged cell has some text to carry.
    ASSERT_EQ(grid.ParseIntoCell(hex, 0, "12"), 0);
    QWidget* port = grid.viewport();
    auto pressAndMove = [&](int c, std::int32_t r) {
        grid.GotoCell(c, r);
        grid.repaint();
        // The rectangle is asked for after GotoCell, so it is where the cell is now.
        QRect rect;
        grid.GetCellRect(c, r, &rect);
        const QPoint at = rect.center();
        QTest::mousePress(port, Qt::LeftButton, {}, at);
        // Qt's drag distance is the least way the mouse must go before a press counts as a drag; 4
        // pixels more leave no doubt.
        const QPoint to = at + QPoint(0, QApplication::startDragDistance() + 4);
        // The event is built by hand so that it reports the left button as held down. A move
        // without a button would not be a drag.
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    };
    // The press clears a selection made before: the pressed cell is dragged.
    grid.SelectRows(0, 1);
    pressAndMove(hex, 0);
    EXPECT_EQ(grid.GetDragsStarted(), 1);
    EXPECT_EQ(grid.SelectionKind(), setup::kSelCells);
    // A press without a move drags nothing; nor does the spin cell.
    QRect rect;
    grid.GetCellRect(hex, 1, &rect);
    QTest::mouseClick(port, Qt::LeftButton, {}, rect.center());
    // A cell of display kind 1 has spin buttons, and a press there works them, so the count of
    // drags must stay at 1.
    pressAndMove(bit, 0);
    EXPECT_EQ(grid.GetDragsStarted(), 1);
    // A read-only cell neither.
    int readOnly = -1;
    for (int c = 0; c < pattern->GetFieldCount() && readOnly < 0; ++c)
        if (pattern->GetField(c)->GetOptionWord() == 0)
            readOnly = c;
    // Not every model has a read-only column, so this part is skipped when none was found.
    if (readOnly >= 0) {
        pressAndMove(readOnly, 0);
        EXPECT_EQ(grid.GetDragsStarted(), 1);
    }
}

namespace {
// Names to hand out, taken from the front. Once the list is empty the dialog counts as cancelled,
// which keeps a refused name from being asked for again without end.
std::vector<std::string> g_packetRenames;
bool PacketRename(QWidget*, std::string& name)
{
    if (g_packetRenames.empty())
        return false;
    name = g_packetRenames.front();
    g_packetRenames.erase(g_packetRenames.begin());
    return true;
}
} // namespace

TEST(SearchSheet, ALinkTracesPageCommandsAndPopupGoToThePacketEditor)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CSearchSheetHost host = HostFor(setup.get());
    host.linkTrace = true;
    QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(host);
    CSearchPropPg* page = sheet->FieldPage();
    CSearchPacketCtrl* editor = page->PacketEditor();
    ASSERT_EQ(editor->GetRowCount(), setup->GetPatternCount());
    // Rename (34120) through the page: the editor's dialog and row.
    CSearchPacketCtrl::SetRenameEventDialog(&PacketRename);
    g_packetRenames = {"Renamed"};
    // The arguments are column and row. Rename works on the editor's current row, so this decides
    // that pattern 1 gets the new name.
    editor->MoveToCell(0, 1);
    EXPECT_TRUE(page->OnCommand(34120));
    EXPECT_EQ(setup->GetPatternName(1), "Renamed");
    CSearchPacketCtrl::SetRenameEventDialog(nullptr);
    // Copy (57634) of row 1 puts the editor's row data on the clipboard.
    editor->ClearSelection();
    editor->SelectWholeRow(1);
    EXPECT_TRUE(page->OnCommand(57634));
    EXPECT_TRUE(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventRow).has_value());
    // Delete (34009) on two whole rows deletes them; Delete Event(s) on
    // every row leaves one, with the message.
    const int count = setup->GetPatternCount();
    // Rows 1 and 2 go together, and the setup still has a pattern left, so the count drops by two
    // and no message appears.
    editor->ClearSelection();
    editor->SelectWholeRow(1);
    editor->SelectWholeRow(2);
    EXPECT_TRUE(page->OnCommand(34009));
    EXPECT_EQ(setup->GetPatternCount(), count - 2);
    EXPECT_TRUE(messages.texts.empty());
    // Now each remaining row is selected. The command keeps one of them to hold to the rule of at
    // least one pattern, as the grid does for other traces.
    for (std::int32_t r = 0; r < editor->GetRowCount(); ++r)
        editor->SelectWholeRow(r);
    EXPECT_TRUE(page->OnCommand(34119));
    EXPECT_EQ(setup->GetPatternCount(), 1);
    EXPECT_EQ(editor->GetRowCount(), 1);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "The trace search setup must at least contain one event!");
    // The popup's Field Properties follows the editor's current cell.
    for (const auto& [col, enabled] : {std::pair{2, true}, std::pair{1, false}}) {
        editor->MoveToCell(col, 0);
        std::unique_ptr<QMenu> menu(page->MakePopupMenu(0));
        // Counting the entries makes the test fail if the command is missing or listed twice; the
        // loop alone would pass without it.
        int seen = 0;
        for (QAction* a : menu->actions())
            if (a->data().toUInt() == 34176) {
                ++seen;
                EXPECT_EQ(a->isEnabled(), enabled) << col;
            }
        EXPECT_EQ(seen, 1);
    }
    delete sheet;
}

TEST(SearchGrid, DeleteKeyWithCtrlClearsTheCellsWithoutItDeletesTheRows)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    CSearchGrid grid;
    grid.resize(900, 300);
    grid.SetSetup(setup.get());
    grid.show();
    CSearchEventPattern* pattern = setup->GetPattern(0);
    int hex = -1;
    for (int c = 0; c < pattern->GetFieldCount() && hex < 0; ++c)
        if (pattern->GetField(c)->GetOptionWord() != 0 && pattern->GetField(c)->GetDisplayKind() == 2)
            hex = c;
    ASSERT_GE(hex, 0);
    // The cell is given a value first, so that being don't care afterwards is the work of the key.
    ASSERT_EQ(grid.ParseIntoCell(hex, 0, "12"), 0);
    const int count = setup->GetPatternCount();
    grid.GotoCell(hex, 0);
    // Nothing is selected, so Ctrl+Delete works on the current cell. The pattern count is compared
    // to show that no row went with it.
    grid.ClearSelections();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(pattern->GetField(hex)->IsDontCare());
    EXPECT_EQ(setup->GetPatternCount(), count);
    // Without Ctrl the same key removes the selected row's pattern. Others are left, so there is
    // no message.
    grid.SelectRows(1, 1);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(setup->GetPatternCount(), count - 1);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(SearchSheet, ThePacketEditorTakesTheDisplayOptionsAgainAfterAnInsert)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CSearchSheetHost host = HostFor(setup.get());
    host.linkTrace = true;
    QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(host);
    CSearchPropPg* page = sheet->FieldPage();
    CSearchPacketCtrl* editor = page->PacketEditor();
    // Colours as the customize Packet page keeps them (0x00BBGGRR; the top
    // bit: the system default).
    CSearchPacketCtrl::DisplayOptions options;
    options.eventFont = QFont(QStringLiteral("Sans"), 17);
    options.fieldTooltips = false;
    // The three lists belong together by index: entry 0 gives the colours for TLP and entry 1
    // those for DLLP.
    options.colourLists = {{"TLP"}, {"DLLP"}};
    options.textColours = {0x000000FFu, 0x00FF0000u};
    options.backColours = {0x0000FFFFu, 0x80000000u};
    page->SetPacketDisplayOptions(options);
    EXPECT_EQ(editor->font().pointSize(), 17);
    struct Case {
        const char* name;
        int packetClass;
        std::uint32_t text;
        bool back;
    };
    // The expected colours are in RGB order, so red and blue change places: 0x000000FF becomes
    // 0xFF0000 and 0x00FF0000 becomes 0x0000FF. The background 0x0000FFFF has red and green full,
    // which is 0xFFFF00.
    const Case cases[] = {{"FreshTlp", 0, 0xFF0000u, true}, {"FreshDllp", 1, 0x0000FFu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each insertion is made after row 0, so the new pattern is row 1 in both passes and the
        // one from the first pass moves down to row 2.
        editor->MoveToCell(0, 0);
        ASSERT_TRUE(editor->InsertEvent(c.name, c.packetClass, true));
        ASSERT_EQ(setup->GetPatternName(1), c.name);
        // Rows of the packet editor can differ in their number of columns, so it is asked for this
        // row.
        for (int col = 0; col < editor->GetRowColumnCount(1); ++col) {
            grid::CPCCell cell;
            editor->FetchCell(col, 1, &cell);
            EXPECT_EQ(cell.GetTextColor(), c.text) << col;
            // The DLLP entry keeps the system's background.
            EXPECT_EQ(cell.GetBackColor() == 0xFFFF00u, c.back) << col;
        }
    }
    EXPECT_TRUE(messages.texts.empty());
    delete sheet;
}

TEST(SearchSheet, OverwriteIndicatorFollowsThePacketEditorWhileItHasTheFocus)
{
    auto setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CSearchSheetHost host = HostFor(setup.get());
    host.linkTrace = true;
    QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(host);
    sheet->show();
    sheet->activateWindow();
    // Keyboard focus only takes effect in an active window. Without waiting, the focus checks
    // below would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    CSearchPacketCtrl* editor = sheet->FieldPage()->PacketEditor();
    bool on = false;
    QPushButton* find = nullptr;
    for (QPushButton* b : sheet->FieldPage()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Find"))
            find = b;
    ASSERT_NE(find, nullptr);
    // With the focus on a button the sheet has no overwrite state to report and returns false.
    find->setFocus();
    EXPECT_FALSE(sheet->OverwriteIndicator(&on));   // the frame asks its views
    int hex = -1;
    for (int c = 2; c < setup->GetPattern(0)->GetFieldCount() && hex < 0; ++c)
        if (setup->GetField(0, c)->GetOptionWord() != 0 && setup->GetField(0, c)->GetDisplayKind() == 2)
            hex = c;
    ASSERT_GE(hex, 0);
    // The editor opens on the first editable hexadecimal field from column 2 on; 0 means that the
    // edit has started.
    ASSERT_EQ(editor->StartEdit(hex, 0), 0);
    editor->PacketMaskedEdit()->setFocus();
    // The return value says whether the sheet answers at all, and the variable holds the mode.
    // Editing starts in overwrite mode, and the Ins command switches it off while the sheet goes
    // on answering.
    ASSERT_TRUE(sheet->OverwriteIndicator(&on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(sheet->FieldPage()->OnCommand(34010));   // Ins: the editor's insert mode
    ASSERT_TRUE(sheet->OverwriteIndicator(&on));
    EXPECT_FALSE(on);
    delete sheet;
}
