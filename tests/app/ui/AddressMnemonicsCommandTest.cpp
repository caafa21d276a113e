// Address Mnemonics (34212), wired: the frame's command edits the default
// list of the connected bus (enabled by the board's bus type), stores it in
// the bus's settings section and takes it in order; a board record loads
// the stored defaults; each new trace document gets copies; a trace
// window's own command edits its document's list instead.

#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"

#include "appbase/FrameServices.h"
#include "platform/SettingsStore.h"
#include "support/BoardRecord.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "support/GoldenTraceFile.h"
#include "trace/parallel/ui/CAdrMnemonicsDlg.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>

namespace {

// Drives the frame's mnemonics command with modalAnswer standing in for the user and compares the
// lists it reads, edits and stores as text made by Described. Each test first gives the frame a
// board, then runs the command; AnswerMnemonics records what the dialog opened with and puts
// another list in its place. The results are read back from the frame, the settings section or a
// trace document. Defaults go into the settings before the board record is sent or
// LoadAddressMnemonics is called, because the frame takes them over at that moment. A modalAnswer
// stays in force until it is cleared or replaced, so tests reset it after the command.
constexpr const char* kPciSection = "AdrMnemonicsDlg\\PCI";
constexpr const char* kDefaultsTitle = "Default Address Mnemonics for a New Trace Document";

// Name, space, range: what a list says, in order.
std::vector<std::string> Described(const std::vector<CAddrMnemonic>& list)
{
    // Addresses come out in decimal: {"Bridge", 0, 0x1000, 0x1FFF} gives "Bridge 0 4096..8191".
    // Order is kept, so two lists compare equal only with the same entries in the same places.
    std::vector<std::string> out;
    for (const CAddrMnemonic& m : list)
        out.push_back(m.GetName() + " " + std::to_string(m.GetSpace()) + " " + std::to_string(m.GetLowAddress()) +
                      ".." + std::to_string(m.GetHighAddress()));
    return out;
}

// A trace document owns its entries through pointers, while the frame and the dialog hold values.
// Copying to values first gives both kinds the same text. Every pointer is dereferenced, so none
// may be null.
std::vector<std::string> Described(const std::vector<std::unique_ptr<CAddrMnemonic>>& list)
{
    std::vector<CAddrMnemonic> copies;
    for (const auto& m : list)
        copies.push_back(*m);
    return Described(copies);
}

const std::vector<CAddrMnemonic>& Stored()
{
    static const std::vector<CAddrMnemonic> list{{"Bridge", 0, 0x1000, 0x1FFF}, {"Uart", 1, 0x3F8, 0x3FF}};
    return list;
}

const std::vector<CAddrMnemonic>& Edited()
{
    // Neither names (Zeta, Alpha, Mid), spaces (1, 0, 2) nor low addresses (0x10, 0xF0000000,
    // 0x4100) are sorted, so code that sorted the list on any of them would fail the comparisons.
    static const std::vector<CAddrMnemonic> list{
        {"Zeta", 1, 0x10, 0x1F}, {"Alpha", 0, 0xF0000000ull, 0xF00FFFFFull}, {"Mid", 2, 0x4100, 0x41FC}};
    return list;
}

class AddressMnemonicsCommand : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        qbtest::RegisterBusModels();
        ASSERT_TRUE(Start({}));
    }
    void TearDown() override
    {
        // A failed Start ends SetUp with a fatal failure, yet TearDown still runs, possibly with
        // no application to ask for documents.
        if (app) {
            for (CTraceDoc* doc : DocumentsOf<CTraceDoc>(res::IDR_TRACE))
                doc->OnCloseDocument();
            for (CSerialTraceDoc* doc : DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE))
                doc->OnCloseDocument();
        }
        // Objects released with deleteLater wait for a DeferredDelete event, which processEvents
        // does not deliver by itself here. Sending it explicitly destroys them before the base
        // class takes the application down.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    // Puts the record straight into the frame through the test peer, without the reporting path of
    // SendBoardRecord. A test that needs stored defaults after it calls LoadAddressMnemonics
    // itself.
    void SetBoard(const HwInfo_T& record) { CMainFrameTestPeer(*Frame()).SetHwInfo(record); }
    static HwInfo_T Board(std::int32_t bus, std::uint32_t extraCapabilities = 0)
    {
        // Extra flags are added with OR to those the simulator's record already has; none can be
        // cleared this way.
        HwInfo_T r = qbtest::SimulatorBoardRecord(bus);
        r.capabilityFlags |= extraCapabilities;
        return r;
    }
    // Stores a default list under the section as the dialog does.
    static void StoreDefaults(const char* section, int bus, const std::vector<CAddrMnemonic>& list)
    {
        CAdrMnemonicsDlg writer(bus);
        writer.SetMnemonics(list);
        // A fatal failure leaves just this helper, and the calling test runs on; its later
        // comparisons then fail as well.
        ASSERT_EQ(writer.SaveToRegistry(section), 1);
    }
    // Answers the mnemonics dialog: records what it was opened with, then
    // replaces its list and presses OK.
    void AnswerMnemonics(std::vector<CAddrMnemonic> replacement)
    {
        // The replacement is captured by value because the answer runs long after AnswerMnemonics
        // has returned.
        modalAnswer = [this, replacement](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CAdrMnemonicsDlg*>(&d);
            // Any other dialog is cancelled and not recorded, so the size of titles counts
            // mnemonics dialogs alone.
            if (!dlg)
                return QDialog::Rejected;
            dlg->show();   // its caption becomes the window title
            titles.push_back(dlg->windowTitle().toStdString());
            // Must be read before SetMnemonics below, which overwrites the list the dialog opened
            // with.
            opened.push_back(Described(dlg->GetMnemonics()));
            busModes.push_back(dlg->GetBusMode());
            dlg->SetMnemonics(replacement);
            return QDialog::Accepted;
        };
    }
    // Brings the document's child window to the front and waits until its view is the frame's
    // active one, since the command acts on the active trace window. Returns false if that does
    // not happen in time.
    bool Activate(uikit::Document* doc, uikit::View* view)
    {
        for (uikit::MdiChildFrame* child : Frame()->ChildFrames())
            if (child->GetDocument() == doc)
                Frame()->MdiArea()->setActiveSubWindow(child);
        return WaitFor([&] { return Frame()->ActiveView() == view; });
    }

    // The answer adds one entry to each of these three per mnemonics dialog, in the order the
    // dialogs opened.
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> opened;
    std::vector<int> busModes;
};

TEST_F(AddressMnemonicsCommand, EnabledByTheBoardsBusType)
{
    struct Case {
        const char* board;
        std::int32_t bus;
        std::uint32_t capabilities;
        bool enabled;
    };
    // Bit 29 matters together with the bus: with bus 0 it disables the command, with bus 1 the
    // command stays enabled.
    const Case cases[] = {
        {"PCI", 0, 0, true},
        {"PCI host exerciser (bit 29)", 0, kHwCapHostExerciser, false},
        {"PCI-X", 1, 0, true},
        {"PCI-X with bit 29", 1, kHwCapHostExerciser, true},
        {"VME", 2, 0, true},
        {"PCI Express", 4, 0, true},
        {"no bus (5)", 5, 0, false},
        {"bus type 3", 3, 0, false},
    };
    for (const Case& c : cases) {
        SetBoard(Board(c.bus, c.capabilities));
        // Emptied for each case so that the count below, 1 or 0, belongs to this board alone.
        dialogs.clear();
        AnswerMnemonics({});
        EXPECT_EQ(Frame()->QueryCommand(res::ID_TOOLS_ADDRESS_MNEMONICS).enabled, c.enabled) << c.board;
        EXPECT_EQ(Frame()->ExecuteCommand(res::ID_TOOLS_ADDRESS_MNEMONICS), c.enabled) << c.board;
        EXPECT_EQ(dialogs.size(), c.enabled ? 1u : 0u) << c.board;
        // Called anyway, a bus without a settings section shows nothing.
        if (c.bus == 5 || c.bus == 3) {
            // Goes past the enabled check by calling the handler directly. The host exerciser case
            // is disabled too, but its bus 0 has a settings section, so it is left out here.
            Frame()->OnAddressMnemonics();
            EXPECT_TRUE(dialogs.empty()) << c.board;
        }
        modalAnswer = {};
    }
    // The streamed text is evaluated only when the check fails, and then boxes has a front
    // element.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(AddressMnemonicsCommand, ABoardLoadsItsDefaultsAndOkReplacesThemInOrderForNewTraces)
{
    // Written before the record is sent, as the frame reads the section when the board reports.
    StoreDefaults(kPciSection, 0, Stored());
    // A board of the bus reports: its stored list becomes the defaults.
    ASSERT_TRUE(SendBoardRecord(Board(0)));
    EXPECT_EQ(Described(Frame()->GetAddrMnemonics()), Described(Stored()));

    // The dialog opens on the stored list with the title, OK replaces it.
    AnswerMnemonics(Edited());
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_ADDRESS_MNEMONICS));
    modalAnswer = {};
    // Fatal, because the checks below index the first entry of each recorded list.
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], kDefaultsTitle);
    EXPECT_EQ(opened[0], Described(Stored()));
    EXPECT_EQ(busModes[0], 0);
    EXPECT_EQ(Described(Frame()->GetAddrMnemonics()), Described(Edited()));
    const auto stored = CAdrMnemonicsDlg::ReadDefaults(kPciSection, 0);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Described(*stored), Described(Edited()));
    // As the binary value "Mnemonics" of the bus's section in the settings store.
    appbase::IFrameServices& services = appbase::FrameServices();
    ASSERT_NE(services.GetProfileStore(), nullptr);
    const auto raw = services.GetProfileStore()->GetBinary(services.GetProfileSectionKey(kPciSection), "Mnemonics");
    ASSERT_TRUE(raw.has_value());
    // Just a lower bound: the contents were compared through ReadDefaults above, and this check
    // does not fix the byte layout.
    EXPECT_GT(raw->size(), 40u);

    // Cancel keeps them.
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_ADDRESS_MNEMONICS));
    modalAnswer = {};
    EXPECT_EQ(Described(Frame()->GetAddrMnemonics()), Described(Edited()));

    // Show Trace: the new analyzer trace document gets copies.
    CMainFrameTestPeer peer(*Frame());
    // The states are set by hand, so OnShowTrace makes its document without a capture having been
    // run.
    peer.SetConnectionState(1);
    Frame()->SetAnalyzerState(3);
    Frame()->OnShowTrace();
    const std::vector<CTraceDoc*> traces = DocumentsOf<CTraceDoc>(res::IDR_TRACE);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(Described(traces[0]->GetTrace().GetAddrMnemonics()), Described(Edited()));

    // Copies: the frame's list is its own.
    EXPECT_NE(static_cast<const void*>(traces[0]->GetTrace().GetAddrMnemonics().front().get()),
              static_cast<const void*>(&Frame()->GetAddrMnemonics().front()));
}

TEST_F(AddressMnemonicsCommand, APciExpressBoardsNewSerialTraceGetsItsDefaults)
{
    const std::vector<CAddrMnemonic> pcie{{"Link BAR", 0, 0xE0000000ull, 0xE0000FFFull}};
    // The PCI section holds a different list, so defaults loaded from the wrong section would show
    // in the comparison.
    StoreDefaults(kPciSection, 0, Stored());
    StoreDefaults("AdrMnemonicsDlg\\PCIe", 4, pcie);
    ASSERT_TRUE(SendBoardRecord(Board(4)));
    EXPECT_EQ(Described(Frame()->GetAddrMnemonics()), Described(pcie));
    CMainFrameTestPeer(*Frame()).SetConnectionState(1);
    Frame()->SetAnalyzerState(3);
    Frame()->OnShowTrace();
    const std::vector<CSerialTraceDoc*> serial = DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE);
    ASSERT_EQ(serial.size(), 1u);
    EXPECT_EQ(Described(serial[0]->GetTrace().GetAddrMnemonics()), Described(pcie));
}

TEST_F(AddressMnemonicsCommand, ATraceWindowEditsItsOwnDocumentsList)
{
    SetBoard(Board(0));
    StoreDefaults(kPciSection, 0, Stored());
    Frame()->LoadAddressMnemonics(kPciSection);
    ASSERT_EQ(Described(Frame()->GetAddrMnemonics()), Described(Stored()));

    const std::string trc = env.Path("own.trc");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(trc, qbtest::GoldenFileBytes(qbtest::MakeGoldenTrace(0, 64))));
    const std::string str = env.Path("own.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(str, qbtest::GoldenSerialFileBytes(qbtest::MakeGoldenSerialTrace(30))));
    auto* traceDoc = dynamic_cast<CTraceDoc*>(app->GetDocTemplate(res::IDR_TRACE)->OpenDocumentFile(trc, true));
    auto* serialDoc =
        dynamic_cast<CSerialTraceDoc*>(app->GetDocTemplate(res::IDR_SERIAL_TRACE)->OpenDocumentFile(str, true));
    // Either cast gives null if the file did not open or the document is of another type.
    ASSERT_TRUE(traceDoc && serialDoc);
    // Loading may still be going on after the files are opened; the lists are read once both
    // traces are complete.
    ASSERT_TRUE(WaitFor([&] { return traceDoc->GetTrace().IsComplete() && serialDoc->GetTrace().IsComplete(); }));

    struct Case {
        const char* what;
        uikit::Document* doc;
        uikit::View* view;
        // A function rather than a stored list, so that calling it after the edit reads the
        // document afresh.
        std::function<std::vector<std::string>()> list;
    };
    const Case cases[] = {
        {"analyzer trace", traceDoc, traceDoc->Views().front(),
         [&] { return Described(traceDoc->GetTrace().GetAddrMnemonics()); }},
        {"serial trace", serialDoc, serialDoc->GetSerialTraceView(),
         [&] { return Described(serialDoc->GetTrace().GetAddrMnemonics()); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.view) << c.what;
        ASSERT_TRUE(Activate(c.doc, c.view)) << c.what;
        const std::vector<std::string> before = c.list();
        ASSERT_FALSE(before.empty()) << c.what;
        // If the document's list equalled the frame's defaults, the check on opened[0] could not
        // tell which of the two the dialog was given.
        ASSERT_NE(before, Described(Stored())) << c.what;
        titles.clear();
        opened.clear();
        // Cleared first, so that the modified flag checked below can come only from the edit.
        c.doc->SetModifiedFlag(false);
        AnswerMnemonics(Edited());
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_ADDRESS_MNEMONICS)) << c.what;
        modalAnswer = {};
        ASSERT_EQ(titles.size(), 1u) << c.what;
        EXPECT_EQ(titles[0], CTraceDoc::kAddressMnemonicsCaption) << c.what;
        EXPECT_EQ(opened[0], before) << c.what;
        EXPECT_EQ(c.list(), Described(Edited())) << c.what;
        EXPECT_TRUE(c.doc->IsModified()) << c.what;
        // The defaults are the frame's and stay.
        EXPECT_EQ(Described(Frame()->GetAddrMnemonics()), Described(Stored())) << c.what;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// The frame lets the dialog's Scan&Update run where the board's exerciser may
// run, never on a VME board.
TEST_F(AddressMnemonicsCommand, TheScanIsOfferedWhereTheBoardsExerciserMayRun)
{
    struct Case {
        std::int32_t bus;
        std::uint32_t extraCapabilities;
        bool scan;
    };
    // Bus 0 loses the scan through the added flag, bus 2 without any flag. The command itself is
    // enabled in all four cases, so the dialog opens each time.
    const Case cases[] = {{0, 0, true}, {0, kHwCapNoExerciser, false}, {1, 0, true}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " capabilities +" << c.extraCapabilities);
        SetBoard(Board(c.bus, c.extraCapabilities));
        // Stays empty if the dialog never opened or has no such button, which keeps that apart
        // from a button found disabled.
        std::optional<bool> offered;
        modalAnswer = [&offered](QDialog& d) -> std::optional<int> {
            d.show();
            if (auto* scan = d.findChild<QPushButton*>(QStringLiteral("c2021")))
                offered = scan->isEnabled();
            return QDialog::Rejected;
        };
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_ADDRESS_MNEMONICS));
        modalAnswer = {};
        ASSERT_TRUE(offered.has_value());
        EXPECT_EQ(*offered, c.scan);
    }
}

} // namespace
