// The trace window's printing, print preview and trace count through the
// program: the commands reach the active trace window, a fixture opened by
// File > Open prints its visible lines to PDF after a jump, and the count
// dialog counts the trace.

#include "app/ui/TraceWindowFixture.h"

#include "trace/parallel/TraceCountReport.h"
#include "trace/parallel/ui/CTraceCountDlg.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/ModalDialog.h"
#include "support/PdfText.h"

#include <QLineEdit>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives printing, preview and counting through the frame's commands and checks the resulting PDF
// text or count lines. The dialogs on the way are answered by responders that each test installs
// before it issues the command. Those responders refer to local variables of the test, so TearDown
// replaces them before the base fixture shuts down.
class TraceSearchPrint : public qbtest::TraceWindowFixture {
protected:
    void TearDown() override
    {
        CTraceView::SetPrintDialogResponder({});
        AnswerModalDialogs();
        TraceWindowFixture::TearDown();
    }
    static std::string PdfText(const std::string& path) { return qbtest::PdfText(path); }
};

TEST_F(TraceSearchPrint, OpenJumpAndPrintTheViewToPdf)
{
    CTraceView* view = OpenTrace(Trace(0, 300, 0, 0), "printed.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Frame()->ActiveView(), view);
    EXPECT_TRUE(Frame()->QueryCommand(res::ID_FILE_PRINT).enabled);
    EXPECT_TRUE(Frame()->QueryCommand(res::ID_FILE_PRINT_PREVIEW).enabled);
    view->GoToLine(250);
    QApplication::processEvents();
    // The visible range is taken before printing, as it is what Current View is expected to print.
    const std::int64_t first = view->GetFirstVisibleLine();
    const std::int64_t last = view->GetLastVisibleLine();
    ASSERT_LE(first, 250);
    ASSERT_GE(last, 250);
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        // Dialogs of another type are left untouched, so this responder acts only on the line
        // range dialog.
        if (!dlg)
            return std::nullopt;
        dlg->CurrentViewButton()->click();
        dlg->accept();
        return std::nullopt;
    });
    const std::string pdf = env.Path("printed.pdf");
    int printed = 0;
    // Takes the place of the print dialog: it sends the output to a PDF file and returns true to
    // go on. The counter shows that the dialog was asked for exactly once.
    CTraceView::SetPrintDialogResponder([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        ++printed;
        return true;
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_PRINT));
    ASSERT_EQ(printed, 1);
    // The PDF may be read only after printing has ended, since the command returns before the
    // pages are done.
    ASSERT_TRUE(WaitFor([view] { return !view->IsPrinting(); }));   // the pages print beside the event loop
    EXPECT_EQ(view->GetPrintFirstLine(), first);
    EXPECT_EQ(view->GetPrintLastLine(), last);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(env.Path("printed.trc")), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("- 1 -"), std::string::npos);
    EXPECT_NE(text.find("100"), std::string::npos);   // line 250, counted from the trigger line 150

    // Print Preview renders the same range.
    const std::string preview = env.Path("preview.pdf");
    // Replaces the first responder, so the preview goes to its own file and cannot pass on the
    // text of printed.pdf.
    CTraceView::SetPrintDialogResponder([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(preview));
        return true;
    });
    QAction* item = MenuItem({"File", "Print Preview"});
    ASSERT_NE(item, nullptr);
    // The menu path is given without the ampersand, while the item's own text keeps it as the
    // mnemonic mark.
    EXPECT_EQ(item->text().toStdString(), "Print Pre&view");
    ASSERT_TRUE(ChooseMenu({"File", "Print Preview"}));
    EXPECT_NE(PdfText(preview).find("- 1 -"), std::string::npos);
}

TEST_F(TraceSearchPrint, CountCommandCountsTheActiveTrace)
{
    CTraceView* view = OpenTrace(Trace(1, 64, 0, 0), "counted.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Frame()->QueryCommand(res::ID_TRACE_COUNT).enabled);
    std::vector<TraceCountLine> lines;
    bool seen = false;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CTraceCountDlg*>(&d);
        if (!dlg)
            return std::nullopt;
        seen = true;
        EXPECT_EQ(view->GetCountDialog(), dlg);
        EXPECT_EQ(dlg->FromEdit()->text(), "-32");
        EXPECT_EQ(dlg->ToEdit()->text(), "31");
        dlg->CountButton()->click();
        EXPECT_TRUE(WaitFor([&] { return dlg->CountsDone() == 1; }));
        // The lines are copied out here because the dialog is gone once the command returns.
        lines = dlg->Lines();
        dlg->CancelButton()->click();
        return std::nullopt;
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_COUNT));
    EXPECT_TRUE(seen);
    EXPECT_EQ(view->GetCountDialog(), nullptr);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const TraceCountLine& l : lines)
        EXPECT_NE(l.type, "Arbiter Latency");   // PCI-X never lists it
}

} // namespace
