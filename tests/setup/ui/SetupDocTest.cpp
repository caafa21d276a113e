// The setup document and its thin view: new documents by the board's bus,
// the pages and the active position, files saved and opened with the view
// state, refused files, the .ast export, templates and the run status.

#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "setup/CEventPattern.h"
#include "setup/analyzer/SetupFile.h"
#include "setup/analyzer/SetupFileError.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupOptionPropSheet.h"
#include "setup/ui/CSetupOptionsTraceControlPropPg.h"
#include "grid/ui/CSmartEdit.h"
#include "uikit/ModalDialog.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/SetupDocHost.h"
#include "support/BusModels.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QLineEdit>
#include "setup/ui/CEventView.h"
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Stands in for the host in every test. Each reporting call is appended to calls as one line of
// text, so a test can compare both the arguments and the exact order of what the document
// reported.
class FakeHost : public ISetupDocHost {
public:
    HwInfo_T GetHwInfo() const override { return record; }
    void SetAnalyzerState(int s) override { calls.push_back("state " + std::to_string(s)); }
    void StampRun(unsigned stamps, std::int64_t t) override
    {
        // The time itself varies from run to run, so only its sign is recorded. An expected
        // "stamps 1" without the suffix therefore also proves that a time above zero was passed.
        calls.push_back("stamps " + std::to_string(stamps) + (t > 0 ? "" : " no time"));
    }
    void AddStatusLog(int kind, const std::string& text) override
    {
        calls.push_back("log " + std::to_string(kind) + " " + text);
    }
    void SetCurrentStatus(int i, int kind, const std::string& text) override
    {
        calls.push_back("status " + std::to_string(i) + " " + std::to_string(kind) + " " + text);
    }
    void SetStatusBitmap(int i, unsigned b) override
    {
        calls.push_back("bitmap " + std::to_string(i) + " " + std::to_string(b));
    }
    void SetStatusPaneColor(int pane, unsigned v, int kind) override
    {
        calls.push_back("pane " + std::to_string(pane) + " " + std::to_string(v) + " " + std::to_string(kind));
    }
    void ShowTrace() override { calls.push_back("show trace"); }
    void SetLinkWatch(bool on) override { calls.push_back(on ? "watch on" : "watch off"); }
    // Only slot 4 is backed by storage. Other slots read as null, and writes to them are dropped.
    IDeviceMessageConsumer* GetDataConsumer(int slot) const override { return slot == 4 ? slot4 : nullptr; }
    void SetDataConsumer(int slot, IDeviceMessageConsumer* c) override
    {
        if (slot == 4)
            slot4 = c;
    }
    // The trailing slash matters because DefaultTemplatePath puts the file name straight after the
    // folder, as in "/t/" giving "/t/$DefaultAnalyzerSetup$PCI-X.tpl".
    std::string GetTemplatesFolder() const override { return folder + "/"; }
    std::string GetDocumentsFolder() const override { return folder + "/"; }

    HwInfo_T record = MakeInitialHwInfo();
    std::vector<std::string> calls;
    IDeviceMessageConsumer* slot4 = nullptr;
    std::string folder;
};

class SetupDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // mkdtemp writes the unique name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qb_setup_doc.XXXXXX";
        host.folder = ::mkdtemp(pattern);
        host.record.busType = 0;
        host.record.clockPeriodPs = 30000;
        // The host must be installed before a document is made: OnNewDocument fails without one,
        // as the end of the first test shows.
        ISetupDocHost::Install(&host);
        // Message boxes are answered with OK at once and their texts are kept in boxes, so tests
        // can count them. The lambda holds this, which is why TearDown has to reset the responder.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return uikit::IDOK;
        });
    }
    void TearDown() override
    {
        ISetupDocHost::Install(nullptr);
        uikit::SetMessageBoxResponder({});
        uikit::SetFileDialogResponder({});
        std::filesystem::remove_all(host.folder);
    }
    // A document with its view, as the template makes them.
    struct Opened {
        // The view is built on a raw pointer to the document. Members are destroyed in reverse
        // order, so declaring doc first makes the view go before the document it points to.
        std::unique_ptr<CSetupDoc> doc;
        std::unique_ptr<CSetupView> view;
    };
    // Sets the board's bus in the host record first, because OnNewDocument picks the setup's bus
    // from it. On failure both pointers come back null, so callers test doc before using the view.
    Opened New(int boardBus)
    {
        host.record.busType = boardBus;
        Opened o{std::make_unique<CSetupDoc>(), nullptr};
        if (!o.doc->OnNewDocument())
            return {};
        o.doc->SetTitle("Analyzer Setup1");
        o.view = std::make_unique<CSetupView>(o.doc.get());
        o.view->OnInitialUpdate();
        return o;
    }
    // The file is read before any view exists, so the saved position has to wait in the document
    // until the view is built and runs OnInitialUpdate.
    Opened Open(const std::string& path)
    {
        Opened o{std::make_unique<CSetupDoc>(), nullptr};
        if (!o.doc->OnOpenDocument(path))
            return {};
        o.doc->SetPathName(path, false);
        o.view = std::make_unique<CSetupView>(o.doc.get());
        o.view->OnInitialUpdate();
        return o;
    }
    std::string Path(const std::string& name) const { return host.folder + "/" + name; }
    // For files the test has just written: the result is dereferenced without a check, so the file
    // must exist.
    static std::vector<std::uint8_t> Bytes(const std::string& path) { return *plat::ReadFileBytes(path); }
    void Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It also needs a function
        // returning void, which is why Write returns nothing.
        ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    }

    FakeHost host;
    std::vector<std::string> boxes;
};

TEST_F(SetupDocTest, NewDocumentForTheBoardsBus)
{
    // The board's bus number and the setup's bus type are separate numberings: 0 and 1 map to
    // themselves, but board 2 gives setup bus 3 and board 4 gives 100.
    struct Case { int board; int bus; int subSetups; const char* first; };
    for (const Case& c : {Case{0, 0, 3, "TRANSFER"}, Case{1, 1, 3, "TRANSFER"}, Case{2, 3, 2, "STATE"},
                          Case{4, 100, 1, "Standard"}}) {
        SCOPED_TRACE(c.board);
        Opened o = New(c.board);
        ASSERT_TRUE(o.doc);
        EXPECT_EQ(o.doc->GetSetup().GetBusType(), c.bus);
        EXPECT_EQ(o.doc->GetSetupInterface()->GetSubSetupCount(), c.subSetups);
        EXPECT_EQ(o.doc->GetSetupInterface()->GetSubSetupName(0), c.first);
        EXPECT_EQ(o.doc->GetSetupView(), o.view.get());
        EXPECT_FALSE(o.doc->IsModified());
    }
    // Bus mode 3 and an undefined bus get no document.
    for (int board : {3, 5, -1}) {
        host.record.busType = board;
        CSetupDoc doc;
        EXPECT_FALSE(doc.OnNewDocument()) << board;
    }
    ISetupDocHost::Install(nullptr);
    // The record names a valid bus again, so the failure below can come only from there being no
    // installed host.
    host.record.busType = 0;
    CSetupDoc orphan;
    EXPECT_FALSE(orphan.OnNewDocument());
}

TEST_F(SetupDocTest, PagesAndActivePosition)
{
    Opened pci = New(0);
    ASSERT_TRUE(pci.view->IsTabbed());
    QTabWidget* tabs = pci.view->GetTabs();
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "TRANSFER");
    EXPECT_EQ(tabs->tabText(1), "STANDARD");
    EXPECT_EQ(tabs->tabText(2), "CLOCK");
    CEventView* events = pci.view->GetEventView(1);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->GetEventCount(), 9);
    EXPECT_EQ(events->GetEventName(0), "Anything");
    EXPECT_EQ(events->GetEventName(8), "PCI7");
    QTabWidget* seqs = pci.view->GetSequencerView(1)->GetTabs();
    ASSERT_EQ(seqs->count(), 2);
    EXPECT_EQ(seqs->tabText(0), "Single Event");
    EXPECT_EQ(seqs->tabText(1), "Sequencer");
    // Page indexes outside the range give null. With three pages, 3 is the first index past the
    // end.
    EXPECT_EQ(pci.view->GetEventView(3), nullptr);
    EXPECT_EQ(pci.view->GetSequencerView(-1), nullptr);

    // Starting from -1 shows that GetActiveSequencer really writes all three values, since the
    // expected first position is 0, 0, 0.
    int sub = -1, seq = -1, row = -1;
    ASSERT_TRUE(pci.view->GetActiveSequencer(sub, seq, row));
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(seq, 0);
    EXPECT_EQ(row, 0);
    pci.view->SelectPosition(2, 1, 4);
    ASSERT_TRUE(pci.view->GetActiveSequencer(sub, seq, row));
    EXPECT_EQ(sub, 2);
    EXPECT_EQ(seq, 1);
    EXPECT_EQ(row, 4);
    pci.view->SelectPosition(7, 0, 0);   // no such page: nothing moves
    ASSERT_TRUE(pci.view->GetActiveSequencer(sub, seq, row));
    EXPECT_EQ(sub, 2);
    const CSetupViewState state = pci.view->GetViewState();
    EXPECT_EQ(state.activeTab, 2u);
    ASSERT_EQ(state.pages.size(), 3u);
    // A page's entry holds its sequencer and row, without the sub-setup, which is the entry's
    // index. Selecting (2, 1, 4) thus shows up as {1, 4} in entry 2.
    EXPECT_EQ(state.pages[2], (SetupPagePosition{1, 4}));

    // One sub-setup: no tabs, one page in the view state.
    Opened pcie = New(4);
    EXPECT_FALSE(pcie.view->IsTabbed());
    EXPECT_EQ(pcie.view->GetPageCount(), 1);
    pcie.view->SelectPosition(3, 1, 2);   // page 0 when not tabbed
    ASSERT_TRUE(pcie.view->GetActiveSequencer(sub, seq, row));
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(seq, 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(pcie.view->GetViewState().pages.size(), 1u);
}

TEST_F(SetupDocTest, SaveAndOpenWithTheViewState)
{
    // Board 3 is left out because it gets no document.
    for (int board : {0, 1, 2, 4}) {
        SCOPED_TRACE(board);
        Opened o = New(board);
        const int last = o.view->GetPageCount() - 1;
        // The last page is used so that the restored tab differs from the default 0 wherever there
        // are tabs. For board 4 last is 0, so the selected page is also the one that gets the new
        // sequencer below, and the expected sequencer index is still 1.
        o.view->SelectPosition(last, 1, 3);
        ASSERT_TRUE(o.doc->GetSetupInterface()->InsertSequencer(0, 1, "Second", true, true));
        ASSERT_TRUE(o.doc->GetEventPatternInterface()->RenameEventPattern(0, 2, "Renamed"));
        const std::string path = Path("board" + std::to_string(board) + ".stp");
        ASSERT_TRUE(o.doc->DoSave(path, true));
        EXPECT_EQ(o.doc->GetPathName(), path);
        EXPECT_FALSE(o.doc->IsModified());

        Opened again = Open(path);
        ASSERT_TRUE(again.doc) << (boxes.empty() ? "" : boxes.back());
        int sub = -1, seq = -1, row = -1;
        ASSERT_TRUE(again.view->GetActiveSequencer(sub, seq, row));
        EXPECT_EQ(sub, last);
        EXPECT_EQ(seq, 1);
        EXPECT_EQ(row, 3);
        // The two sequencers a new setup starts with, plus the inserted "Second".
        EXPECT_EQ(again.view->GetSequencerView(0)->GetPageCount(), 3);
        EXPECT_EQ(again.view->GetEventView(0)->GetEventName(2), "Renamed");
        const std::string second = Path("again.stp");
        ASSERT_TRUE(again.doc->DoSave(second, true));
        // Saving the loaded document must reproduce the file byte for byte. The file includes the
        // view state, so this covers the restored position as well as the setup.
        EXPECT_EQ(Bytes(second), Bytes(path));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDocTest, RefusedFilesOpenNothing)
{
    Opened o = New(0);
    const std::string good = Path("good.stp");
    ASSERT_TRUE(o.doc->DoSave(good, true));
    const std::vector<std::uint8_t> file = Bytes(good);
    // Returns a copy of the saved file with some bytes overwritten in place. The length stays the
    // same, so the offset plus the new bytes must fit inside the file.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> b = file;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Header text at 1..18, major at 19, minor at 23; the setup's bus type
    // follows the view state (3 + 4 + 4 + 3 pages of 8).
    const std::size_t busAt = 27 + 12 + 3 * 8 + 4;
    // A PCI setup stores bus type 0 here. If the file layout moves and another value turns up, the
    // test stops instead of patching the wrong byte.
    ASSERT_EQ(file[busAt], 0);
    struct Case { const char* name; std::vector<std::uint8_t> bytes; const char* message; };
    // Each entry spoils one thing in a good file. Buses 2 and 7 are refused with different
    // messages. A null message means that a box must appear but its wording is not checked.
    const Case cases[] = {
        {"case", patched(1, {'q'}), "This is not a setup file!"},
        {"1.1", patched(23, {1}), "Unknown version of the setup file!"},
        {"2.0", patched(19, {2}), "Unknown version of the setup file!"},
        {"bus 2", patched(busAt, {2}), "Wrong model definition in loaded file!\nCheck file etc."},
        {"bus 7", patched(busAt, {7}), "Unable to load file!\nCheck file type etc."},
        {"cut", std::vector<std::uint8_t>(file.begin(), file.begin() + 300), nullptr},
        {"empty", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the size check below means exactly one box per refused
        // file.
        boxes.clear();
        const std::string path = Path(std::string(c.name) + ".stp");
        Write(path, c.bytes);
        CSetupDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_EQ(boxes.size(), 1u);
        if (c.message) {
            EXPECT_EQ(boxes[0], c.message);
        }
        // A refused file must not leave a partly loaded setup behind in the document.
        EXPECT_EQ(doc.GetSetup().GetSubSetupCount(), 0);
    }
    // A 0.x file opens.
    const std::string old = Path("old.stp");
    Write(old, patched(19, {0}));
    boxes.clear();
    Opened zero = Open(old);
    EXPECT_TRUE(zero.doc);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDocTest, ApiExport)
{
    Opened o = New(0);
    o.view->SelectPosition(0, 1, 0);
    const std::string ast = Path("setup.ast");
    ASSERT_TRUE(o.doc->ExportApiFile(ast));
    const std::string line = *plat::ReadFileText(ast);
    // rfind with position 0 is a prefix test. The header is 34 characters long and its last number
    // is the image size in bytes; with two hex digits per byte, 208 bytes give the 416 characters
    // added below.
    EXPECT_EQ(line.rfind("Analyzer Setup API file#0#1#0#208#", 0), 0u);
    EXPECT_EQ(line.size(), 34u + 416u);

    // Save As with the second filter writes the export only.
    const std::string stp = Path("kept.stp");
    ASSERT_TRUE(o.doc->DoSave(stp, true));
    // Set by hand so that the check after the export can tell whether the flag was left alone. An
    // export must neither clear it nor change the document's path.
    o.doc->SetModifiedFlag(true);
    uikit::FileDialogRequest asked;
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        asked = r;
        return uikit::FileDialogResult{true, Path("export"), CSetupDoc::kApiFilter};
    });
    // An empty path makes DoSave ask through the file dialog. The responder returns "export"
    // without an extension, and the chosen filter makes it "export.ast".
    ASSERT_TRUE(o.doc->DoSave({}, true));
    EXPECT_EQ(asked.title, "Save As");
    ASSERT_EQ(asked.filters.size(), 3u);
    EXPECT_EQ(asked.filters[0].name, "Analyzer Setup Files (*.stp)");
    EXPECT_EQ(asked.filters[1].name, "Analyzer Setup API Files (*.ast)");
    EXPECT_EQ(asked.filters[2].pattern, "*.*");
    EXPECT_EQ(asked.fileName, stp);
    EXPECT_TRUE(plat::FileExists(Path("export.ast")));
    EXPECT_EQ(o.doc->GetPathName(), stp);
    EXPECT_TRUE(o.doc->IsModified());

    // The first filter forces the setup extension; Save Copy As keeps the path.
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        asked = r;
        return uikit::FileDialogResult{true, Path("copy.txt"), CSetupDoc::kSetupFilter};
    });
    // With false as the second argument the document writes a copy and keeps its own path. The
    // answer "copy.txt" becomes "copy.stp", so the extension is replaced, not appended.
    ASSERT_TRUE(o.doc->DoSave({}, false));
    EXPECT_EQ(asked.title, "Save Copy As");
    EXPECT_TRUE(plat::FileExists(Path("copy.stp")));
    EXPECT_EQ(o.doc->GetPathName(), stp);
    // A default result stands for a cancelled dialog, and DoSave then reports false.
    uikit::SetFileDialogResponder([](const uikit::FileDialogRequest&) { return uikit::FileDialogResult{}; });
    EXPECT_FALSE(o.doc->DoSave({}, true));

    // No image: a message and no file.
    o.doc->GetSetup().GetSequencer(0, 0)->SetSingleEventExpression("NoSuchEvent");
    // The image is built for the active sequencer, so sequencer 0 has to be selected for its
    // unknown event name to matter. The earlier export used sequencer 1.
    o.view->SelectPosition(0, 0, 0);
    boxes.clear();
    const std::string none = Path("none.ast");
    EXPECT_FALSE(o.doc->ExportApiFile(none));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(plat::FileExists(none));
    // Without a view there is no image either.
    CSetupDoc bare;
    EXPECT_FALSE(bare.ExportApiFile(none));
    EXPECT_FALSE(plat::FileExists(none));
}

TEST_F(SetupDocTest, Templates)
{
    EXPECT_EQ(CSetupView::DefaultTemplatePath("/t/", "PCI-X"), "/t/$DefaultAnalyzerSetup$PCI-X.tpl");
    Opened first = New(0);
    const int fields = first.doc->GetSetup().GetSubSetup(0)->GetEventPattern(1)->GetFieldCount();
    // One field fewer is a layout change that is easy to count, so the field count shows below
    // whether a template was applied.
    ASSERT_TRUE(first.doc->GetEventPatternInterface()->RemoveFieldFromAll(0, 1));
    const std::string def = CSetupView::DefaultTemplatePath(host.GetTemplatesFolder(), "PCI");
    // Saved under the very path where a new PCI setup looks for its default template, so the next
    // New(0) picks it up.
    ASSERT_TRUE(first.view->SaveTemplate(def));

    // A new setup of the bus starts with the default template's layout...
    Opened second = New(0);
    EXPECT_EQ(second.doc->GetSetup().GetSubSetup(0)->GetEventPattern(1)->GetFieldCount(), fields - 1);
    // Applying the default template while the document is being made does not count as an edit,
    // whereas loading the default layout on request does.
    EXPECT_FALSE(second.doc->IsModified());
    // ... until the default layout is loaded again.
    second.view->OnLoadDefaultTemplate();
    EXPECT_EQ(second.doc->GetSetup().GetSubSetup(0)->GetEventPattern(1)->GetFieldCount(), fields);
    EXPECT_TRUE(second.doc->IsModified());
    // Another bus's setup ignores it.
    CSetup plainPcix;
    // This setup is initialised directly, without a document or view, so no template touches it
    // and its field count serves as the reference.
    plainPcix.InitForBus(1, 0);
    const int pcixFields = plainPcix.GetSubSetup(0)->GetEventPattern(1)->GetFieldCount();
    Opened pcix = New(1);
    EXPECT_EQ(pcix.doc->GetSetup().GetSubSetup(0)->GetEventPattern(1)->GetFieldCount(), pcixFields);

    // A template of another bus is refused with its message; an empty one changes nothing.
    boxes.clear();
    EXPECT_FALSE(pcix.view->LoadTemplate(def));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "This is a setup template file, but it is not for the current bus model.");
    EXPECT_EQ(pcix.doc->GetSetup().GetSubSetup(0)->GetEventPattern(1)->GetFieldCount(), pcixFields);
    const std::string empty = Path("empty.tpl");
    Write(empty, {});
    // An empty file counts as loaded and returns true, while a missing one returns false.
    EXPECT_TRUE(second.view->LoadTemplate(empty));
    EXPECT_FALSE(second.view->LoadTemplate(Path("missing.tpl")));
    EXPECT_FALSE(second.view->SaveTemplate(Path("no/such/folder/x.tpl")));
}

TEST_F(SetupDocTest, RunStatus)
{
    Opened o = New(0);
    struct Case { int state; std::vector<std::string> calls; };
    // The lists are compared whole, so order counts. Only state 3 shows the trace, and states 0, 5
    // and 9 set no stamps. State 5 logs with kind 2 instead of 0. State 9 has no text of its own,
    // yet it is still reported, with empty texts and bitmap 0.
    const Case cases[] = {
        {0, {"state 0", "pane 5 0 4", "log 0 Analyzer trace empty", "bitmap 0 0", "status 0 0 Trace empty", "watch off"}},
        {1, {"state 1", "stamps 1", "pane 5 226 4", "log 0 Analyzer sampling...", "bitmap 0 226",
             "status 0 0 Sampling...", "watch off"}},
        {2, {"state 2", "stamps 2", "pane 5 230 4", "log 0 Analyzer triggered, sampling...", "bitmap 0 230",
             "status 0 0 Triggered, sampling...", "watch off"}},
        {3, {"state 3", "stamps 4", "pane 5 225 4", "log 0 Analyzer trace completed", "bitmap 0 225",
             "status 0 0 Trace completed", "show trace", "watch off"}},
        {4, {"state 4", "stamps 6", "pane 5 225 4", "log 0 Analyzer sampling halted", "bitmap 0 225",
             "status 0 0 Sampling halted", "watch off"}},
        {5, {"state 5", "pane 5 228 4", "log 2 Error in analyzer setup", "bitmap 0 228", "status 0 2 Error in setup",
             "watch off"}},
        {9, {"state 9", "pane 5 0 4", "log 0 ", "bitmap 0 0", "status 0 0 ", "watch off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        host.calls.clear();
        const std::uint32_t state = static_cast<std::uint32_t>(c.state);
        // The message is handed over: when OnDeviceMessage returns true, the document has taken
        // ownership and the caller must not delete it.
        EXPECT_TRUE(o.doc->OnDeviceMessage(new CMessage(202, 0, 4, &state)));
        EXPECT_EQ(host.calls, c.calls);
    }
    // A short payload and another command are left to others.
    host.calls.clear();
    const std::uint8_t two[2] = {3, 0};
    // A refused message stays with the caller, hence the unique_ptr here and for the next one. The
    // payload is 2 bytes where a status needs 4.
    auto shortStatus = std::make_unique<CMessage>(202, 0, 2, two);
    EXPECT_FALSE(o.doc->OnDeviceMessage(shortStatus.get()));
    const std::uint32_t three = 3;
    auto other = std::make_unique<CMessage>(203, 0, 4, &three);
    EXPECT_FALSE(o.doc->OnDeviceMessage(other.get()));
    EXPECT_TRUE(host.calls.empty());

    // A document in the analyzer slot leaves it when it goes.
    auto doc = std::make_unique<CSetupDoc>();
    host.slot4 = doc.get();
    // The destructor must clear the slot, or the host would keep a pointer to a dead document.
    doc.reset();
    EXPECT_EQ(host.slot4, nullptr);
    host.slot4 = o.doc.get();
    auto bystander = std::make_unique<CSetupDoc>();
    // A document that is not in the slot must leave the present consumer alone when it is
    // destroyed.
    bystander.reset();
    EXPECT_EQ(host.slot4, o.doc.get());
}

TEST_F(SetupDocTest, InsertedEventAndOptionsSavedOpenedAndExported)
{
    Opened o = New(0);
    ASSERT_TRUE(o.doc);
    o.view->SelectPosition(0, 0, 0);
    // One responder serves both modal dialogs opened below. The cast picks out the options sheet,
    // and anything else is taken to be the event dialog with its "Name" edit and "OK" button.
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        if (auto* sheet = dynamic_cast<CSetupOptionPropSheet*>(&d)) {
            sheet->TracePage()->TraceSizeEdit()->setText(QStringLiteral("64"));
            sheet->OkButton()->click();
        } else {
            d.findChild<QLineEdit*>(QStringLiteral("Name"))->setText(QStringLiteral("Rd"));
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        }
        // No result code is forced here; the click on OK decides how the dialog ends.
        return std::nullopt;
    });
    ASSERT_TRUE(o.view->OnInsertEvent());
    ASSERT_TRUE(o.view->OnOptions());
    uikit::SetModalResponder({});
    EXPECT_TRUE(o.doc->IsModified());
    const std::string path = Path("options.stp");
    ASSERT_TRUE(o.doc->DoSave(path, true));

    Opened again = Open(path);
    ASSERT_TRUE(again.doc);
    EXPECT_EQ(again.doc->GetSetup().GetTraceSize(), 64u);
    EXPECT_EQ(again.view->GetEventView(0)->GetEventName(1), "Rd");
    // The download image depends on the active position, so it is set explicitly before the image
    // is built and exported.
    again.view->SelectPosition(0, 0, 0);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(again.view->BuildDownloadImage(image, error)) << error;
    ASSERT_GE(image.size(), 12u);
    // Puts bytes 8 to 11 together as a little-endian word. The top byte is cast to unsigned first,
    // because shifting it by 24 as an int could reach the sign bit.
    const std::uint32_t w2 = image[8] | (image[9] << 8) | (image[10] << 16) | (static_cast<std::uint32_t>(image[11]) << 24);
    // The trace size of 64 entered in the options arrives in the image as 64 * 1024 = 65536.
    EXPECT_EQ(w2, 65536u);
    const std::string ast = Path("options.ast");
    ASSERT_TRUE(again.doc->ExportApiFile(ast));
    const std::string line = *plat::ReadFileText(ast);
    // The hex digits start after the last '#'. Byte 8 of the image is therefore at digit 16, and
    // 65536 stored low byte first reads 00 00 01 00.
    const std::size_t hex = line.rfind('#') + 1;
    EXPECT_EQ(line.substr(hex + 16, 8), "00000100") << line.substr(0, 80);   // w2, its bytes in order
}

} // namespace
