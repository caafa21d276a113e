// File > Print of both trace windows through the program's menus: the pages
// print while the event loop runs on (a timer fires meanwhile, the command
// returns at once, a second print waits), the progress dialog's Cancel
// leaves the file that was there as it was, the window closing meanwhile
// ends the print with nothing left behind; Print Preview draws its pages
// the same way before it shows them, in both trace windows.

#include "app/ui/SerialTraceWindowFixture.h"
#include "app/ui/TraceWindowFixture.h"

#include "support/EventWait.h"
#include "support/PdfText.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/ModalDialog.h"
#include "uikit/PrintJob.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <string>

namespace {

// What the trace print tests share: a folder of their own for the output,
// the range dialog answered with All, the print dialog with a PDF file on
// pages of the given size.
struct PrintOutput {
    explicit PrintOutput(qbtest::TestEnv& env) : folder(QString::fromStdString(env.Path("prints")))
    {
        QDir().mkpath(folder);
    }
    QString Path(const char* name) const { return folder + "/" + name; }
    QStringList Files() const { return QDir(folder).entryList(QDir::Files); }
    static std::optional<int> AllLines(QDialog& d)
    {
        auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        dlg->AllButton()->click();
        dlg->accept();
        return std::nullopt;
    }
    std::function<bool(QPrinter&)> To(const QString& path, const QPageSize& size)
    {
        return [path, size](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
            p.setPageSize(size);
            return true;
        };
    }
    void WriteOld(const QString& path) const
    {
        QFile old(path);
        old.open(QIODevice::WriteOnly | QIODevice::Truncate);
        old.write("the old file");
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString folder;
};

// Whether a job runs and has a page out already (the loop turns between
// its pages).
bool BetweenPages(const uikit::PrintJob* job)
{
    return job && job->IsRunning() && job->PagesPrinted() > 0;
}

// Counts the turns of the event loop a print is running in.
struct LoopTicks {
    explicit LoopTicks(std::function<bool()> printing)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, printing] {
            if (printing())
                ++whilePrinting;
        });
        timer.start();
    }
    QTimer timer;
    int whilePrinting = 0;
};

// Two turns of the event loop: a print job draws at most a page in each.
void TwoTurns()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

void ClickCancel(uikit::PrintJob* job)
{
    ASSERT_NE(job, nullptr);
    ASSERT_NE(job->Progress(), nullptr);
    auto* cancel = job->Progress()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
}

void CloseWindowOf(QWidget* view)
{
    uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(view);
    ASSERT_NE(frame, nullptr);
    frame->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 10; ++i)
        qbtest::PumpEvents(20);
}

class TracePrintJob : public qbtest::TraceWindowFixture {
protected:
    void TearDown() override
    {
        CTraceView::SetPrintDialogResponder({});
        AnswerModalDialogs();
        TraceWindowFixture::TearDown();
    }
    PrintOutput out{env};
};

TEST_F(TracePrintJob, PrintsAWholeTraceToPdfWhileTheEventLoopRunsOn)
{
    CTraceView* view = OpenTrace(Trace(0, 600, 0, 0), "long.trc");
    ASSERT_NE(view, nullptr);
    modalAnswer = PrintOutput::AllLines;
    const QString pdf = out.Path("long.pdf");
    CTraceView::SetPrintDialogResponder(out.To(pdf, QPageSize(QPageSize::A6)));
    LoopTicks ticks([view] { return BetweenPages(view->GetPrintJob()); });
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    ASSERT_TRUE(view->IsPrinting()) << "the command returns while the pages print";
    ASSERT_NE(view->GetPrintJob(), nullptr);
    QProgressDialog* progress = view->GetPrintJob()->Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->labelText().startsWith("Printing page 1 of ")) << progress->labelText().toStdString();
    EXPECT_FALSE(Frame()->QueryCommand(res::ID_FILE_PRINT).enabled) << "one print at a time";
    EXPECT_FALSE(Frame()->QueryCommand(res::ID_FILE_PRINT_PREVIEW).enabled);
    ASSERT_TRUE(WaitFor([view] { return !view->IsPrinting(); }));
    ticks.timer.stop();
    EXPECT_GT(ticks.whilePrinting, 0) << "a timer fires while the trace prints";
    EXPECT_TRUE(Frame()->QueryCommand(res::ID_FILE_PRINT).enabled);
    EXPECT_EQ(out.Files(), QStringList({"long.pdf"})) << "no temporary file stays";

    const std::string text = qbtest::PdfText(pdf.toStdString());
    const int pages = qbtest::PdfPages(text);
    ASSERT_GE(pages, 5);
    EXPECT_NE(text.find(env.Path("long.trc")), std::string::npos);
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(qbtest::PdfText(pdf.toStdString(), page).find("- " + std::to_string(page) + " -"), std::string::npos)
            << "page " << page;
}

TEST_F(TracePrintJob, CancelKeepsTheOldFileAndClosingTheWindowEndsThePrint)
{
    CTraceView* view = OpenTrace(Trace(0, 3000, 0, 0), "cancelled.trc");
    ASSERT_NE(view, nullptr);
    modalAnswer = PrintOutput::AllLines;
    const QString old = out.Path("old.pdf");
    out.WriteOld(old);
    CTraceView::SetPrintDialogResponder(out.To(old, QPageSize(QPageSize::A6)));
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    TwoTurns();
    ASSERT_TRUE(view->IsPrinting());
    ClickCancel(view->GetPrintJob());
    EXPECT_FALSE(view->IsPrinting());
    for (int i = 0; i < 5; ++i)
        qbtest::PumpEvents(20);
    EXPECT_EQ(out.Files(), QStringList({"old.pdf"}));
    EXPECT_EQ(PrintOutput::Bytes(old), QByteArray("the old file"));

    // The window closes while its trace prints: the print ends, no file.
    CTraceView::SetPrintDialogResponder(out.To(out.Path("closed.pdf"), QPageSize(QPageSize::A6)));
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    TwoTurns();
    ASSERT_TRUE(view->IsPrinting());
    CloseWindowOf(view);
    EXPECT_TRUE(TraceDocs().empty());
    EXPECT_EQ(out.Files(), QStringList({"old.pdf"}));
}

TEST_F(TracePrintJob, PrintPreviewPreparesItsPagesWhileTheEventLoopRunsOn)
{
    CTraceView* view = OpenTrace(Trace(0, 600, 0, 0), "preview.trc");
    ASSERT_NE(view, nullptr);
    modalAnswer = PrintOutput::AllLines;
    const QString pdf = out.Path("preview.pdf");
    CTraceView::SetPrintDialogResponder(out.To(pdf, QPageSize(QPageSize::A6)));
    LoopTicks ticks([view] { return BetweenPages(view->GetPrintJob()); });
    QString label;
    QTimer::singleShot(0, [&] {
        if (view->GetPrintJob() && view->GetPrintJob()->Progress())
            label = view->GetPrintJob()->Progress()->labelText();
    });
    ASSERT_TRUE(ChooseMenu({"File", "Print Preview"}));
    ticks.timer.stop();
    EXPECT_GT(ticks.whilePrinting, 0) << "a timer fires while the preview's pages are drawn";
    EXPECT_TRUE(label.startsWith("Preparing page ")) << label.toStdString();
    EXPECT_FALSE(view->IsPrinting());
    const std::string text = qbtest::PdfText(pdf.toStdString());
    const int pages = qbtest::PdfPages(text);
    ASSERT_GE(pages, 5);
    EXPECT_NE(text.find("- " + std::to_string(pages) + " -"), std::string::npos);

    // Cancelled while its pages are drawn: no preview.
    QFile::remove(pdf);
    QTimer::singleShot(0, [view] { ClickCancel(view->GetPrintJob()); });
    ASSERT_TRUE(ChooseMenu({"File", "Print Preview"}));
    EXPECT_FALSE(view->IsPrinting());
    EXPECT_TRUE(out.Files().isEmpty());
}

class SerialTracePrintJob : public qbtest::SerialTraceWindowFixture {
protected:
    void TearDown() override
    {
        CSerialTraceView::SetPrintDialogResponder({});
        AnswerModalDialogs();
        SerialTraceWindowFixture::TearDown();
    }
    // Pages that hold a few rows each: the fixture's packets fill many.
    static QPageSize Small() { return QPageSize(QSizeF(70, 50), QPageSize::Millimeter); }
    // The fixture trace in the data display with the bus model's columns
    // (File > Load Default Template; the fixture keeps none).
    CSerialTraceView* Open(const std::string& name)
    {
        CSerialTraceView* view = OpenPacketTrace(name);
        if (!view || !Frame()->ExecuteCommand(CSerialTraceView::kDataDisplayCommand) ||
            !ChooseMenu({"File", "Load Default Template"}))
            return nullptr;
        QApplication::processEvents();
        EXPECT_GT(view->GetGrid()->GetNumberCols(), 2);
        return view;
    }
    PrintOutput out{env};
};

TEST_F(SerialTracePrintJob, PrintsTheDataDisplayWhileTheEventLoopRunsOnAndCancelKeepsTheOldFile)
{
    CSerialTraceView* view = Open("printed.str");
    ASSERT_NE(view, nullptr);
    modalAnswer = PrintOutput::AllLines;
    const QString pdf = out.Path("packets.pdf");
    CSerialTraceView::SetPrintDialogResponder(out.To(pdf, Small()));
    LoopTicks ticks([view] { return BetweenPages(view->GetPrintJob()); });
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    ASSERT_TRUE(view->IsPrinting()) << "the command returns while the pages print";
    ASSERT_NE(view->GetPrintProgress(), nullptr);
    EXPECT_TRUE(view->GetPrintProgress()->isVisible());
    EXPECT_FALSE(Frame()->QueryCommand(res::ID_FILE_PRINT_PREVIEW).enabled) << "one print at a time";
    ASSERT_TRUE(WaitFor([view] { return !view->IsPrinting(); }));
    ticks.timer.stop();
    EXPECT_GT(ticks.whilePrinting, 0) << "a timer fires while the trace prints";
    EXPECT_EQ(out.Files(), QStringList({"packets.pdf"}));
    const std::string text = qbtest::PdfText(pdf.toStdString());
    const int pages = qbtest::PdfPages(text);
    ASSERT_GE(pages, 4);
    EXPECT_EQ(pages, view->GetPrintPageCount());
    EXPECT_EQ(view->GetPrintedPageCount(), pages);
    EXPECT_NE(text.find("- " + std::to_string(pages) + " -"), std::string::npos);

    // Cancel: the old file as it was, nothing beside it.
    const QString old = out.Path("old.pdf");
    out.WriteOld(old);
    CSerialTraceView::SetPrintDialogResponder(out.To(old, Small()));
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    TwoTurns();
    ASSERT_TRUE(view->IsPrinting());
    ClickCancel(view->GetPrintJob());
    EXPECT_FALSE(view->IsPrinting());
    for (int i = 0; i < 5; ++i)
        qbtest::PumpEvents(20);
    EXPECT_EQ(out.Files(), QStringList({"old.pdf", "packets.pdf"}));
    EXPECT_EQ(PrintOutput::Bytes(old), QByteArray("the old file"));

    // The window closes while its trace prints.
    CSerialTraceView::SetPrintDialogResponder(out.To(out.Path("closed.pdf"), Small()));
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    TwoTurns();
    ASSERT_TRUE(view->IsPrinting());
    CloseWindowOf(view);
    EXPECT_TRUE(Docs().empty());
    EXPECT_EQ(out.Files(), QStringList({"old.pdf", "packets.pdf"}));
}

TEST_F(SerialTracePrintJob, PrintPreviewRunsFromTheFileMenu)
{
    CSerialTraceView* view = Open("preview.str");
    ASSERT_NE(view, nullptr);
    modalAnswer = PrintOutput::AllLines;
    const QString pdf = out.Path("preview.pdf");
    CSerialTraceView::SetPrintDialogResponder(out.To(pdf, QPageSize(QPageSize::A4)));
    QAction* item = MenuItem({"File", "Print Preview"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(ChooseMenu({"File", "Print Preview"})) << "Print Preview is enabled in the serial trace";
    EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "CSaveTraceLinesDlg"), dialogs.end())
        << "the range dialog comes first";
    const std::string text = qbtest::PdfText(pdf.toStdString());
    EXPECT_GE(qbtest::PdfPages(text), 1);
    EXPECT_NE(text.find("- 1 -"), std::string::npos);
    EXPECT_NE(text.find(view->GetDocument()->GetTitle().substr(0, 12)), std::string::npos) << text.substr(0, 300);
}

} // namespace
