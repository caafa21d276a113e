// File > Save As of a trace's lines through the program's menus (the file
// dialog, then the Save Trace Lines range dialog): the lines are written
// while the event loop runs on (a timer fires while the writing is held
// half-way), under a temporary name beside the destination that replaces
// it when whole; closing the window meanwhile and answering Yes to the
// cancel question leaves the old file as it was and nothing beside it. A
// document closed while its range dialog is up (a connection event closes
// the trace windows) is not touched once gone, in both trace windows.

#include "app/ui/SerialTraceWindowFixture.h"
#include "app/ui/TraceWindowFixture.h"

#include "trace/TraceSaveFiles.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class TraceSaveLines : public qbtest::TraceWindowFixture {
protected:
    void SetUp() override
    {
        TraceWindowFixture::SetUp();
        folder = QString::fromStdString(env.Path("lines"));
        QDir().mkpath(folder);
        // The writer waits at its second step until the test lets it go on.
        tracesave::SetStepProbe([this](std::uint64_t done, std::uint64_t total) {
            if (!hold || held || ++steps < 2 || done >= total)
                return;
            held = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!release && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    void TearDown() override
    {
        release = true;
        tracesave::SetStepProbe(nullptr);
        AnswerMessageBoxes();
        TraceWindowFixture::TearDown();
    }
    QStringList Files() const { return QDir(folder).entryList(QDir::Files); }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // File > Save As as text to path, all lines.
    bool SaveLinesAs(const QString& path)
    {
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{true, path.toStdString(), CTraceDoc::kTextFileFilter};
        });
        modalAnswer = [](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            dlg->AllButton()->click();
            dlg->accept();
            return std::nullopt;
        };
        return ChooseMenu({"File", "Save As..."});
    }
    QString folder;
    std::atomic<bool> hold{true}, held{false}, release{false};
    std::atomic<int> steps{0};
};

TEST_F(TraceSaveLines, WritesBesideTheEventLoopAndACancelKeepsTheOldFile)
{
    CTraceView* view = OpenTrace(Trace(0, 4000, 0, 0), "lines.trc");
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = TraceDocs().front();
    const QString target = folder + "/lines.tra";
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    int ticksWhileHeld = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (held && !release)
            ++ticksWhileHeld;
    });
    timer.start();

    // A whole save: the old file replaced, nothing beside it.
    ASSERT_TRUE(SaveLinesAs(target));
    EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "CSaveTraceLinesDlg"), dialogs.end());
    ASSERT_TRUE(WaitFor([&] { return held.load(); })) << "the lines are written in steps";
    qbtest::PumpEvents(20);
    EXPECT_GT(ticksWhileHeld, 0) << "a timer fires while the lines are written";
    EXPECT_EQ(Files().size(), 2) << "the old file and the one being written";
    EXPECT_EQ(Bytes(target), QByteArray("the old file")) << "untouched until the new one is whole";
    release = true;
    ASSERT_TRUE(WaitFor([doc] { return !doc->GetTrace().IsSaving(); }));
    EXPECT_EQ(Files(), QStringList({"lines.tra"}));
    const QByteArray text = Bytes(target);
    EXPECT_FALSE(text.startsWith("the old file"));
    EXPECT_GT(text.count("\r\n"), 100) << "the trace's lines (its groups collapsed as in the window)";

    // Cancelled: closing the window while it saves, Yes to the question.
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the old file");
    }
    held = false;
    release = false;
    steps = 0;
    ticksWhileHeld = 0;
    ASSERT_TRUE(SaveLinesAs(target));
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    std::vector<std::string> asked;
    uikit::SetMessageBoxResponder([&](const uikit::MessageBoxRequest& r) {
        asked.push_back(r.text);
        release = true;   // the writer goes on to see the cancel
        return uikit::IDYES;
    });
    QWidget* frame = view->parentWidget();
    frame->close();   // the first close waits for the save
    EXPECT_TRUE(asked.empty());
    frame->close();   // the second asks whether to cancel it
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], CTraceDoc::kCancelSaveQuestion);
    ASSERT_TRUE(WaitFor([this] { return TraceDocs().empty(); })) << "the cancel closes the window";
    for (int i = 0; i < 5; ++i)
        qbtest::PumpEvents(20);
    EXPECT_EQ(Files(), QStringList({"lines.tra"})) << "no partial file";
    EXPECT_EQ(Bytes(target), QByteArray("the old file"));
}

// The document goes while the range dialog is up, as a connection event
// closes the trace windows: nothing of it is touched after the dialog.
TEST_F(TraceSaveLines, TheDocumentClosedDuringTheRangeDialogIsNotTouched)
{
    ASSERT_NE(OpenTrace(Trace(0, 300, 0, 0), "closing.trc"), nullptr);
    CTraceDoc* doc = TraceDocs().front();
    uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, (folder + "/closing.tra").toStdString(), CTraceDoc::kTextFileFilter};
    });
    bool asked = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        if (!dynamic_cast<CSaveTraceLinesDlg*>(&d))
            return QDialog::Rejected;
        asked = true;
        doc->OnCloseDocument();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    EXPECT_TRUE(asked);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qbtest::PumpEvents(20);
    EXPECT_TRUE(TraceDocs().empty());
    EXPECT_TRUE(Files().isEmpty()) << "nothing saved";
}

class SerialTraceSaveLines : public qbtest::SerialTraceWindowFixture {};

TEST_F(SerialTraceSaveLines, TheDocumentClosedDuringTheRangeDialogIsNotTouched)
{
    ASSERT_NE(OpenPacketTrace("closing.str"), nullptr);
    CSerialTraceDoc* doc = Docs().front();
    const std::string copy = env.Path("copy.str");
    uikit::SetFileDialogResponder([copy](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, copy, 1};
    });
    bool asked = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        EXPECT_EQ(dlg->windowTitle().toStdString(), "Save Trace Packets");
        asked = true;
        doc->OnCloseDocument();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    EXPECT_TRUE(asked);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qbtest::PumpEvents(20);
    EXPECT_TRUE(Docs().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copy))) << "nothing saved";
}

} // namespace
