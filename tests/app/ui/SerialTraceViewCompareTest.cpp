// The serial trace view, wired through the program's frame on fixture
// traces opened by File > Open: the compare of two traces (offsets of the
// compare dialog's synchronising points, the next difference through the
// frame's command, the step wrapping at the ends, the missing compare,
// the unbinding when a trace closes), the packet class filter (hiding TLP,
// DLLP and PLP in turn, showing one again runs the filter search, the 50 ms
// retry while another search runs), printing to PDF (Current View, From/To,
// the title and page number, cancel) and field templates (byte-for-byte
// round trip, a template of another sampling mode refused with the columns kept).

#include "app/ui/AppFixture.h"

#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/CTraceJob.h"
#include "trace/serial/CSerialTraceSearch.h"
#include "trace/serial/SerialClassFilter.h"
#include "trace/serial/SerialTraceCompare.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/parallel/ui/CTraceCompareDlg.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/GridCell.h"
#include "support/PdfText.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// A search that runs until the test lets it end.
class HeldSearch : public CTraceJob {
public:
    explicit HeldSearch(std::atomic<bool>& release) : release_(release) {}
    void Run() override
    {
        while (!release_.load() && !IsAborted())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

private:
    std::atomic<bool>& release_;
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SerialTraceViewCompare : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        qbtest::RegisterBusModels();   // before the fixture's setup bytes are made
    }
    void TearDown() override
    {
        release = true;
        CSerialTraceView::SetPrintDialogResponder({});
        if (app) {
            for (CSerialTraceDoc* doc : Docs())
                WaitFor([doc] { return !doc->GetTrace().GetCache().HasSearchJob(); });
            for (CSerialTraceDoc* doc : Docs())
                doc->OnCloseDocument();
        }
        CSerialTrace::SetSearchJobMaker(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CSerialTraceDoc*> Docs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    // Opens a fixture trace by File > Open and waits for its displays.
    CSerialTraceView* Open(const std::string& name, const qbtest::GoldenSerialTrace& golden)
    {
        qbtest::RegisterBusModels();
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        if (!app && !Start({}))
            return nullptr;
        const std::size_t before = Docs().size();
        if (!OpenByFileMenu(path) || Docs().size() != before + 1) {
            ADD_FAILURE() << name << " did not open: " << Docs().size() << " documents, "
                          << (boxes.empty() ? std::string() : boxes.back().text);
            return nullptr;
        }
        CSerialTraceView* view = Docs().back()->GetSerialTraceView();
        // (the layers beyond the view's block are built after the first screen)
        if (!view || !WaitFor([view] {
                return view->AreDisplaysReady() &&
                       dynamic_cast<CSerialTraceDoc*>(view->GetDocument())->GetTrace().IsComplete();
            })) {
            ADD_FAILURE() << name << ": no view or not ready";
            return nullptr;
        }
        return view;
    }
    // The fixture trace with the data and lane rows of its blocks.
    static qbtest::GoldenSerialTrace Fixture()
    {
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
        qbtest::GiveBlockLineCounts(golden);
        return golden;
    }
    CSerialTraceView* Open(const std::string& name) { return Open(name, Fixture()); }
    static std::string PdfText(const std::string& path) { return qbtest::PdfText(path, 0, qbtest::PdfLayout::Columns); }
    static int PdfPages(const std::string& text) { return qbtest::PdfPages(text); }
    bool Told(const std::string& text) const
    {
        for (const uikit::MessageBoxRequest& r : boxes)
            if (r.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::atomic<bool> release{false};
};

TEST_F(SerialTraceViewCompare, TwoTracesCompareFromTheirSynchronisingPointsUntilOneCloses)
{
    CSerialTraceView* a = Open("reference.str");
    ASSERT_NE(a, nullptr);
    CSerialTraceView* b = Open("compare.str");
    ASSERT_NE(b, nullptr);
    // Without a compare the frame's Next Difference says so.
    a->CompareWithReference(0, false);
    EXPECT_TRUE(Told(serialcompare::kNoCompareFileText));
    boxes.clear();

    // The compare dialog: the reference at its trigger, the compare one
    // packet after its trigger ("Trigger" and "Line/Packet Number" 1).
    CTraceCompareDlg dialog(Frame());
    dialog.referenceType = 0;
    dialog.compareType = 1;
    dialog.compareFile = env.Path("compare.str");
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CTraceCompareDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        dlg->ReferenceSyncBox()->setCurrentIndex(0);
        dlg->CompareSyncBox()->setCurrentIndex(2);
        EXPECT_TRUE(dlg->CompareLineEdit()->isEnabled());
        dlg->CompareLineEdit()->setText(QStringLiteral("1"));
        dlg->accept();
        return std::nullopt;
    };
    ASSERT_EQ(dialog.DoModal(), 1);
    modalAnswer = {};
    CSerialTraceView::CompareViews(dialog, *a, *b);
    auto* docA = dynamic_cast<CSerialTraceDoc*>(a->GetDocument());
    auto* docB = dynamic_cast<CSerialTraceDoc*>(b->GetDocument());
    EXPECT_EQ(a->GetCompareDocument(), docB);
    EXPECT_EQ(b->GetCompareDocument(), docA);
    EXPECT_EQ(a->GetCompareOffset(), 1);
    EXPECT_EQ(b->GetCompareOffset(), -1);
    const std::int64_t T = 4;
    CSerialTraceDataSource* sa = a->GetGridSource();
    CSerialTraceDataSource* sb = b->GetGridSource();
    EXPECT_EQ(a->GetCompareDataOffset(), sb->PacketToRow(T + 1, false, 3) - sa->PacketToRow(T, false, 3));
    EXPECT_EQ(a->GetCompareLaneOffset(), sb->PacketToRow(T + 1, false, 4) - sa->PacketToRow(T, false, 4));
    EXPECT_EQ(b->GetCompareDataOffset(), -a->GetCompareDataOffset());

    // Next Difference through the frame on the active window (b): packet i
    // of b meets packet i - 1 of a. From marker X on the CplD's data row
    // (packet 4): the CplD meets the Ack before it alike (the Ack's columns
    // are not the CplD's), the Ack after it meets the CplD: packet 5, shown
    // at the data row after it.
    ASSERT_EQ(Frame()->ActiveView(), b);
    CSerialTraceGrid* grid = b->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2) << "the data rows of the CplD and the MWr";
    grid->GotoRow(0);
    grid->SetMarker(4, 0);
    ASSERT_EQ(sb->RowToPacketIndex(0), 4);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_NEXT_DIFFERENCE));
    EXPECT_EQ(b->GetSearchMode(), serialfilter::kCompare);
    ASSERT_TRUE(WaitFor([&] { return !b->GetFoundPackets().empty(); }));
    EXPECT_EQ(b->GetSearchValue(), 34);
    EXPECT_EQ(b->GetFoundPackets().front(), 5u) << "packet index 5 of the compare trace";
    const std::int64_t want = sb->PacketToRow(5, false, 3);
    ASSERT_EQ(want, 1);
    ASSERT_TRUE(WaitFor([&] { return grid->GetCurrentRow() == want; })) << grid->GetCurrentRow() << " " << want;

    // The step beside the marker: direction 1 one packet on; direction 0
    // from the first packet (marker unset) wraps to the last.
    grid->SetMarker(4, 1);
    b->CompareWithReference(1, true);
    EXPECT_EQ(b->GetSearchValue(), 37) << "one on from the MWr (packet 6)";
    ASSERT_TRUE(WaitFor([&] { return !docB->GetTrace().GetCache().HasSearchJob(); }));
    grid->SetMarker(4, -1);
    b->CompareWithReference(0, true);
    EXPECT_EQ(b->GetSearchValue(), 38) << "back from the first packet: the last";
    ASSERT_TRUE(WaitFor([&] { return !docB->GetTrace().GetCache().HasSearchJob(); }));

    // Closing the compare trace unbinds the reference.
    docB->OnCloseDocument();
    EXPECT_EQ(a->GetCompareDocument(), nullptr);
    EXPECT_EQ(a->GetCompareOffset(), 0);
    a->CompareWithReference(0, false);
    EXPECT_TRUE(Told(serialcompare::kNoCompareFileText));
}

// Ending a compare from one side ends it on both: the other view must not
// keep reading the document of a window that closes later (AddressSanitizer
// saw the partner's end read a freed document). Binding to a third trace
// ends the old pair first.
TEST_F(SerialTraceViewCompare, EndingFromOneSideUnbindsBothBeforeEitherCloses)
{
    CSerialTraceView* a = Open("one.str");
    ASSERT_NE(a, nullptr);
    CSerialTraceView* b = Open("two.str");
    ASSERT_NE(b, nullptr);
    CSerialTraceView* c = Open("three.str");
    ASSERT_NE(c, nullptr);
    auto* docA = dynamic_cast<CSerialTraceDoc*>(a->GetDocument());
    auto* docB = dynamic_cast<CSerialTraceDoc*>(b->GetDocument());
    auto* docC = dynamic_cast<CSerialTraceDoc*>(c->GetDocument());

    CSerialTraceView::CompareViews(*a, 0, 0, *b, 0, 0);
    ASSERT_EQ(b->GetCompareDocument(), docA);
    a->CompareWithDocument(0, 0, nullptr, 0, 0);
    EXPECT_EQ(a->GetCompareDocument(), nullptr);
    EXPECT_EQ(b->GetCompareDocument(), nullptr) << "the partner is unbound with it";
    EXPECT_EQ(b->GetCompareOffset(), 0);

    CSerialTraceView::CompareViews(*a, 0, 0, *b, 0, 0);
    c->CompareWithDocument(0, 0, docA, 0, 0);
    a->CompareWithDocument(0, 0, docC, 0, 0);
    EXPECT_EQ(a->GetCompareDocument(), docC);
    EXPECT_EQ(b->GetCompareDocument(), nullptr) << "the old partner is let go";

    docA->OnCloseDocument();
    EXPECT_EQ(c->GetCompareDocument(), nullptr);
    docB->OnCloseDocument();
    docC->OnCloseDocument();
    EXPECT_TRUE(Docs().empty());
}

TEST_F(SerialTraceViewCompare, HidingTheClassesInTurnEmptiesThePacketDisplayAndShowingOneSearches)
{
    CSerialTraceView* view = Open("filter.str");
    ASSERT_NE(view, nullptr);
    // Only in the packet display.
    EXPECT_FALSE(Frame()->QueryCommand(CSerialTraceView::kHideTlpCommand).enabled);
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kPacketDisplayCommand));
    for (unsigned c : {CSerialTraceView::kHideTlpCommand, CSerialTraceView::kHideDllpCommand,
                       CSerialTraceView::kHidePlpCommand}) {
        EXPECT_TRUE(Frame()->QueryCommand(c).enabled) << c;
        EXPECT_FALSE(Frame()->QueryCommand(c).checked) << c;
    }
    auto* doc = dynamic_cast<CSerialTraceDoc*>(view->GetDocument());
    const auto idle = [doc] { return !doc->GetTrace().GetCache().HasSearchJob(); };
    struct Step {
        unsigned command;
        int mode;
        std::vector<std::uint32_t> found;   // the hidden packets
        serialfilter::SearchDisplay display;
    };
    const serialfilter::SearchDisplay hide{true, true, false, false, false, false, false};
    const serialfilter::SearchDisplay none{true, true, true, false, false, false, false};
    const Step steps[] = {
        {CSerialTraceView::kHideTlpCommand, serialfilter::kHideMatches, {2, 4, 6}, hide},
        {CSerialTraceView::kHideDllpCommand, serialfilter::kHideMatches, {2, 3, 4, 5, 6, 8}, hide},
        {CSerialTraceView::kHidePlpCommand, serialfilter::kHideEverything, {}, none},
        {CSerialTraceView::kHideDllpCommand, serialfilter::kHideMatches, {0, 1, 2, 4, 6, 7}, hide},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(Frame()->ExecuteCommand(s.command));
        EXPECT_EQ(view->GetSearchMode(), s.mode) << s.command;
        if (s.mode == serialfilter::kHideMatches) {
            ASSERT_TRUE(WaitFor([&] { return idle() && view->GetFoundPackets() == s.found; }))
                << s.command << " found " << view->GetFoundPackets().size();
        }
        EXPECT_EQ(view->GetFoundPackets(), s.found) << s.command;
        EXPECT_EQ(view->GetPacketSearchDisplay(), s.display) << s.command;
    }
    EXPECT_TRUE(Frame()->QueryCommand(CSerialTraceView::kHideTlpCommand).checked);
    EXPECT_FALSE(Frame()->QueryCommand(CSerialTraceView::kHideDllpCommand).checked);

    // While another search runs the filter search waits, retried every 50 ms.
    std::atomic<int> made{0};
    CSerialTrace::SetSearchJobMaker([&](CSerialTrace& t,
                                        const CSerialTraceSearchRequest& r) -> std::unique_ptr<CTraceJob> {
        if (made++ == 0)
            return std::make_unique<HeldSearch>(release);
        return std::make_unique<CSerialTraceSearch>(t, r);
    });
    CSerialTraceSearchRequest other;
    other.kind = 0;
    other.request = serialfilter::FilterRequest(30, {});
    ASSERT_TRUE(doc->GetTrace().StartSearch(other));
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kHideTlpCommand));   // TLP shown again
    EXPECT_TRUE(view->IsFilterRetryPending());
    for (int i = 0; i < 5; ++i)
        qbtest::PumpEvents(20);
    EXPECT_EQ(made.load(), 1) << "refused while the other search runs";
    release = true;
    ASSERT_TRUE(WaitFor([&] { return made.load() == 2 && idle() && !view->IsFilterRetryPending(); }));
    ASSERT_TRUE(WaitFor([&] { return view->GetFoundPackets() == std::vector<std::uint32_t>{0, 1, 7}; }))
        << view->GetFoundPackets().size();

    // A display switch shows all three classes again.
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kDataDisplayCommand));
    for (int cls : {0, 1, 2})
        EXPECT_TRUE(view->IsClassShown(cls)) << cls;
}

TEST_F(SerialTraceViewCompare, PrintsTheCurrentViewAndAPacketRangeToPdf)
{
    CSerialTraceView* view = Open("printed.str");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Frame()->QueryCommand(res::ID_FILE_PRINT).enabled);
    CSerialTraceGrid* grid = view->GetGrid();
    CSerialTraceDataSource* source = view->GetGridSource();
    // The fixture keeps no data display columns: Load Default Template gives the bus model's.
    ASSERT_EQ(grid->GetNumberCols(), 1);
    ASSERT_TRUE(ChooseMenu({"File", "Load Default Template"}));
    ASSERT_GT(grid->GetNumberCols(), 2);
    struct Case {
        const char* name;
        unsigned display;
        int kind;
        int from, to;   // lines (From/To): packets 3 to 5
    };
    const Case cases[] = {
        {"data, Current View", CSerialTraceView::kDataDisplayCommand, 1, 0, 0},
        {"data, From/To", CSerialTraceView::kDataDisplayCommand, 2, -1, 1},
    };
    std::string rangeText;
    for (const Case& c : cases) {
        ASSERT_TRUE(Frame()->ExecuteCommand(c.display)) << c.name;
        QApplication::processEvents();
        const int mode = view->GetViewType();
        const std::int64_t top = grid->GetTopRow();
        const std::int64_t bottom = grid->GetNumberRows() - 1;   // the fixture's rows all fit
        ASSERT_LE(top, bottom) << c.name;
        // From/To: every data row of packets 3 to 5 (the CplD's; not the MWr's after them).
        std::int64_t first = top, last = bottom;
        if (c.kind == 2) {
            first = grid->GetNumberRows();
            last = -1;
            for (std::int64_t row = 0; row < grid->GetNumberRows(); ++row) {
                const std::int64_t packet = source->RowToPacketIndex(row);
                if (packet >= 3 && packet <= 5) {
                    first = std::min(first, row);
                    last = std::max(last, row);
                }
            }
            ASSERT_EQ(last, first) << "one data row in the range";
            ASSERT_LT(last, grid->GetNumberRows() - 1) << "and one after it";
        }
        (void)mode;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            EXPECT_EQ(dlg->windowTitle().toStdString(), "Print Trace Lines");
            (c.kind == 1 ? dlg->CurrentViewButton() : dlg->FromButton())->click();
            if (c.kind == 2) {
                dlg->FromEdit()->setText(QString::number(c.from));
                dlg->ToEdit()->setText(QString::number(c.to));
            }
            dlg->accept();
            return std::nullopt;
        };
        const std::string pdf = env.Path(std::string("printed") + std::to_string(&c - cases) + ".pdf");
        CSerialTraceView::SetPrintDialogResponder([&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_PRINT)) << c.name;
        EXPECT_EQ(view->GetPrintRangeKind(), c.kind) << c.name;
        EXPECT_EQ(view->GetPrintFirstRow(), first) << c.name;
        EXPECT_EQ(view->GetPrintLastRow(), last) << c.name;
        ASSERT_TRUE(WaitFor([&] { return !view->IsPrinting(); })) << c.name;
        ASSERT_GT(view->GetPrintPageCount(), 0) << c.name;
        EXPECT_EQ(view->GetPrintedPageCount(), view->GetPrintPageCount());
        const std::string text = PdfText(pdf);
        EXPECT_EQ(PdfPages(text), view->GetPrintPageCount()) << c.name;
        const std::string title = view->GetDocument()->GetTitle().substr(0, 20);
        const std::size_t at = text.find(title);
        EXPECT_NE(at, std::string::npos) << c.name << "\n" << text.substr(0, 300);
        const std::size_t pageNumber = text.find("- 1 -");
        EXPECT_NE(pageNumber, std::string::npos) << c.name;
        EXPECT_LT(at, pageNumber) << "the title above, the page number below";
        // Every printed row's heading is on the pages.
        for (std::int64_t row = first; row <= last; ++row) {
            uikit::GridCell cell;
            grid->GetCell(-1, static_cast<std::int32_t>(row), &cell);
            const std::string heading = cell.GetText().toStdString();
            EXPECT_NE(text.find(heading), std::string::npos) << c.name << " row " << row << " heading " << heading;
        }
    }
    // Cancel: the print ends after the page in hand.
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        if (auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d)) {
            dlg->AllButton()->click();
            dlg->accept();
            return std::nullopt;
        }
        return QDialog::Rejected;
    };
    ASSERT_TRUE(view->OnPreparePrinting());
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(env.Path("cancelled.pdf")));
    ASSERT_TRUE(view->BeginPrinting(std::move(printer)));
    ASSERT_TRUE(view->IsPrinting());
    ASSERT_NE(view->GetPrintProgress(), nullptr);
    EXPECT_FALSE(Frame()->QueryCommand(res::ID_FILE_PRINT).enabled) << "one print at a time";
    auto* cancel = view->GetPrintProgress()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(view->IsPrinting());
    for (int i = 0; i < 5; ++i)
        qbtest::PumpEvents(20);
    EXPECT_EQ(view->GetPrintedPageCount(), 0);
    EXPECT_EQ(view->GetPrintRangeKind(), 0);
}

TEST_F(SerialTraceViewCompare, TemplatesRoundTripAndAnotherSamplingModeIsRefused)
{
    CSerialTraceView* view = Open("templates.str");
    ASSERT_NE(view, nullptr);
    CSerialTraceGrid* grid = view->GetGrid();
    CSerialTrace& trace = dynamic_cast<CSerialTraceDoc*>(view->GetDocument())->GetTrace();
    // The columns a template holds: the packet display's per packet type and the data display's.
    const auto headings = [&trace, grid] {
        std::vector<std::string> h;
        for (std::uint32_t v = 1; v <= 3; ++v)
            for (std::uint32_t t = 0; t < 41; ++t)
                if (CTraceColumnSet* set = trace.GetPacketFields(v, t))
                    for (CTraceField* f : set->GetColumns())
                        h.push_back(std::to_string(v) + "/" + std::to_string(t) + ":" + (f ? f->GetName() : "-"));
        for (CTraceField* f : grid->ColumnSet(3))
            h.push_back("grid:" + f->GetName());
        return h;
    };
    // A data display column more than the trace's own, written into the trace.
    CModelDefinition* model = trace.GetModelDefinition();
    ASSERT_NE(model, nullptr);
    const CFieldDefinitionArray* defaults = model->GetDefaultTraceFields(3, 0, 0);
    ASSERT_TRUE(defaults && !defaults->empty());
    ASSERT_TRUE(grid->InsertFieldColumn(3, defaults->front(), -1));
    const std::string first = env.Path("first.tpl"), second = env.Path("second.tpl");
    ASSERT_TRUE(view->SaveTemplateFile(first));
    const std::vector<std::string> with = headings();
    ASSERT_NE(std::find(with.begin(), with.end(), "grid:" + defaults->front()->GetName()), with.end());
    ASSERT_TRUE(view->LoadTemplateFile(first));
    ASSERT_TRUE(view->SaveTemplateFile(second));
    const std::string bytes = FileBytes(first);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, FileBytes(second)) << "byte for byte";
    EXPECT_NE(bytes.find("Quorbit Trace Template File"), std::string::npos);

    // Without the column; then Load Template through the command and its
    // file dialog brings it back.
    ASSERT_TRUE(grid->RemoveFieldColumn(0, 3));
    view->StoreLayoutInTrace();
    const std::vector<std::string> without = headings();
    ASSERT_NE(without, with);
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Load Template");
        EXPECT_EQ(r.defaultExtension, "tpl");
        EXPECT_EQ(r.filters.front().name, "Field Template Files (*.tpl)");
        uikit::FileDialogResult result;
        result.accepted = true;
        result.path = first;
        return result;
    });
    ASSERT_TRUE(ChooseMenu({"File", "Load Template..."}));
    EXPECT_EQ(headings(), with);

    // The same template of another sampling mode (the word after the
    // header and the version): refused, the columns kept.
    ASSERT_TRUE(grid->RemoveFieldColumn(0, 3));
    view->StoreLayoutInTrace();
    ASSERT_EQ(headings(), without);
    const std::string kind = "Quorbit Trace Template File";
    const std::size_t at = bytes.find(kind) + kind.size() + 8 + 4;
    ASSERT_LT(at + 4, bytes.size());
    std::string other = bytes;
    other[at] = static_cast<char>(other[at] + 1);
    const std::string refused = env.Path("other-mode.tpl");
    std::ofstream(refused, std::ios::binary) << other;
    boxes.clear();
    EXPECT_FALSE(view->LoadTemplateFile(refused));
    EXPECT_TRUE(Told("The trace template file is not for current sampling mode!"));
    EXPECT_EQ(headings(), without);
    const std::vector<std::string> before = without;
    // A file that cannot be opened.
    EXPECT_FALSE(view->LoadTemplateFile(env.Path("missing.tpl")));
    EXPECT_TRUE(Told("Failed to open document."));
    EXPECT_EQ(headings(), before);
    // The default template's name.
    const std::string path = view->DefaultTemplatePath();
    if (!path.empty()) {
        EXPECT_NE(path.find("$DefaultAnalyzerTrace$"), std::string::npos) << path;
    }
}

} // namespace
