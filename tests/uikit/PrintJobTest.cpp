// The print job: a kit grid printed through it to a PDF comes out as the
// same pages as printed straight onto the printer (rendered by poppler and
// compared pixel for pixel); the event loop runs between its pages; Cancel
// and the job's deletion leave no file and an existing one as it was; an
// output it cannot open is refused with a reason.
#include "uikit/GridCtrl.h"
#include "uikit/GridPrint.h"
#include "uikit/PrintJob.h"

#include "support/PdfText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <memory>
#include <string>

namespace {

using uikit::GridPrint;
using uikit::PrintJob;

std::unique_ptr<QPrinter> PdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    return printer;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The words of a text, sorted.
std::multiset<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::multiset<std::string> words;
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

// The page rendered by poppler in grey (a PGM file).
QByteArray PageImage(const QString& pdf, int page)
{
    QTemporaryDir out;
    QProcess tool;
    tool.start("pdftoppm", {"-r", "100", "-gray", "-f", QString::number(page), "-l", QString::number(page),
                            "-singlefile", pdf, out.filePath("page")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    QFile image(out.filePath("page.pgm"));
    return image.open(QIODevice::ReadOnly) ? image.readAll() : QByteArray();
}

// A kit grid of rows whose pages the tests print, and a page frame drawn
// as the trace views draw theirs.
struct Printout {
    explicit Printout(std::int32_t rows)
    {
        grid.resize(400, 300);
        grid.SetNumberCols(4);
        grid.SetNumberRows(rows);
        const char* headings[] = {"Alpha", "Beta", "Gamma", "Delta"};
        for (int c = 0; c < 4; ++c)
            grid.QuickSetText(c, -1, headings[c]);
        for (std::int32_t r = 0; r < rows; ++r) {
            grid.QuickSetText(-1, r, QString("S%1").arg(r));
            for (int c = 0; c < 4; ++c)
                grid.QuickSetText(c, r, QString("c%1r%2").arg(c).arg(r));
        }
        for (int option = GridPrint::kLeftMargin; option <= GridPrint::kBottomMargin; ++option)
            grid.PrintSetOption(option, 7);
        grid.PrintSetOption(GridPrint::kFrame, 1);
    }
    int Prepare(QPrinter& printer)
    {
        sheet = uikit::SheetOf(printer);
        return grid.PrintInit(&printer, 0, 0, 3, grid.GetNumberRows() - 1);
    }
    void Page(QPainter& painter, int page)
    {
        uikit::PrintPageFrame(painter, sheet, 7, grid.font(), "Printout title", QString("- %1 -").arg(page));
        grid.PrintPage(&painter, page);
    }
    uikit::GridCtrl grid;
    uikit::PrintSheet sheet;
};

class PrintJobTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(name); }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files); }
};

TEST_F(PrintJobTest, PrintsTheSamePagesAsPrintingStraightOntoThePrinter)
{
    Printout printout(400);
    // Straight onto the printer.
    auto straight = PdfPrinter(Path("straight.pdf"));
    const int pages = printout.Prepare(*straight);
    ASSERT_GE(pages, 4);
    {
        QPainter painter(straight.get());
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                straight->newPage();
            printout.Page(painter, page);
        }
    }
    // Through the job; a timer fires between its pages.
    auto printer = PdfPrinter(Path("job.pdf"));
    ASSERT_EQ(printout.Prepare(*printer), pages);
    int ticksBetweenPages = 0, drawn = 0;
    PrintJob job(std::move(printer), pages,
                 [&](QPainter& painter, int page) {
                     printout.Page(painter, page);
                     ++drawn;
                     return page < pages;
                 },
                 nullptr);
    int completed = -1;
    QObject::connect(&job, &PrintJob::finished, [&](bool ok) { completed = ok; });
    ASSERT_TRUE(job.Start()) << job.ErrorText();
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (drawn > 0 && drawn < pages)
            ++ticksBetweenPages;
    });
    ticker.start();
    EXPECT_TRUE(job.IsRunning());
    ASSERT_NE(job.Progress(), nullptr);
    EXPECT_TRUE(job.Progress()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return completed >= 0; }));
    EXPECT_EQ(completed, 1);
    ticker.stop();
    EXPECT_GT(ticksBetweenPages, 0) << "a timer fires between the pages";
    EXPECT_EQ(job.PagesPrinted(), pages);
    EXPECT_EQ(job.Progress(), nullptr) << "the progress dialog goes with the end";
    EXPECT_EQ(Files(), QStringList({"job.pdf", "straight.pdf"})) << "no temporary file stays";

    const std::string text = qbtest::PdfText(Path("job.pdf").toStdString());
    ASSERT_EQ(qbtest::PdfPages(text), pages);
    EXPECT_NE(text.find("Printout title"), std::string::npos);
    EXPECT_NE(text.find("c3r399"), std::string::npos);
    for (int page = 1; page <= pages; ++page) {
        const QByteArray expected = PageImage(Path("straight.pdf"), page);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(PageImage(Path("job.pdf"), page) == expected) << "page " << page << " differs";
        // (the text reader groups the words of the two files differently)
        EXPECT_EQ(Words(qbtest::PdfText(Path("job.pdf").toStdString(), page)),
                  Words(qbtest::PdfText(Path("straight.pdf").toStdString(), page)))
            << "page " << page;
    }
}

// Cancel through the progress dialog's button, and the job deleted by its
// owner mid-way: no file, the old one as it was.
TEST_F(PrintJobTest, CancelAndDeletionLeaveTheOldFileAsItWas)
{
    for (const bool deleteIt : {false, true}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "cancelled");
        const QString target = Path("old.pdf");
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("the old file");
        }
        Printout printout(3000);
        auto printer = PdfPrinter(target);
        const int pages = printout.Prepare(*printer);
        ASSERT_GT(pages, 20);
        int drawn = 0;
        int completed = -1;
        auto job = std::make_unique<PrintJob>(std::move(printer), pages,
                                              [&](QPainter& painter, int page) {
                                                  printout.Page(painter, page);
                                                  ++drawn;
                                                  return page < pages;
                                              },
                                              nullptr);
        QObject::connect(job.get(), &PrintJob::finished, [&](bool ok) { completed = ok; });
        ASSERT_TRUE(job->Start());
        ASSERT_TRUE(WaitUntil([&] { return drawn >= 3; }));
        ASSERT_TRUE(job->IsRunning());
        EXPECT_EQ(Files().size(), 2) << "the old file and the temporary one";
        if (deleteIt) {
            job.reset();
        } else {
            auto* cancel = job->Progress()->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
            EXPECT_EQ(completed, 0);
            EXPECT_FALSE(job->IsRunning());
        }
        const int drawnThen = drawn;
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(drawn, drawnThen) << "no page is drawn after the end";
        EXPECT_EQ(Files(), QStringList({"old.pdf"}));
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the old file"));
    }
}

TEST_F(PrintJobTest, AnOutputThatCannotBeOpenedIsRefusedWithAReason)
{
    Printout printout(10);
    auto printer = PdfPrinter(Path("no such folder/out.pdf"));
    const int pages = printout.Prepare(*printer);
    bool called = false;
    PrintJob job(std::move(printer), pages, [&](QPainter&, int) { return called = true, false; }, nullptr);
    EXPECT_FALSE(job.Start());
    EXPECT_NE(job.ErrorText().find("No such file"), std::string::npos) << job.ErrorText();
    EXPECT_FALSE(job.IsRunning());
    QApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(Files().isEmpty());
}

} // namespace
