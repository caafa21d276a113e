// The exerciser window with the 25x PCI simulator connected, as a user
// drives it: Control > Exerciser > Activate opens the window, a typed
// "d 1000" dumps memory in the output log, N in the log pages on and q
// ends the dump, a local fill shows in a local dump, a recorded script
// holds the lines typed while recording, a loaded script runs to its end
// from the Run menu, and the hardware reset resets the exerciser first.

#include "SimulatorSessionFixture.h"

#include "comm/ui/HwResetDlg.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserNumberDlg.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "exerciser/ui/CExeriserCommandInputEdit.h"
#include "platform/Files.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <sstream>

namespace qbtest {
namespace {

class ExerciserWindowEndToEnd : public SimulatorSessionFixture {
protected:
    void TearDown() override {
        uikit::SetFileDialogResponder({});
        SimulatorSessionFixture::TearDown();
    }
    CExerciserFrame* Window() const { return Frame() ? Frame()->GetExerciserFrame() : nullptr; }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        if (CExerciserFrame* w = Window())
            for (int i = 0; i < w->Output()->GetCount(); ++i) lines.push_back(w->Output()->Lines().LineText(i));
        return lines;
    }
    std::string LogText() const {
        std::string s;
        for (const std::string& l : LogLines()) s += l + "\n";
        return s;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : LogLines()) n += l == line;
        return n;
    }
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : LogLines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    bool Ready() const { return Frame()->GetExerciserDoc() && Frame()->GetExerciserDoc()->IsReady(); }
    // Types a line into the command edit and presses Enter, once the pane
    // has taken the exerciser's last state and opened its line again.
    void Type(const std::string& line) {
        CExeriserCommandInputEdit* edit = Window()->Pane()->CommandEdit();
        ASSERT_TRUE(WaitFor([edit] { return !edit->isReadOnly(); })) << LogText();
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromStdString(line));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool OpenWindow() {
        if (!StartConnected()) return false;
        if (!ChooseMenu({"Control", "Exerciser", "Activate"})) return false;
        return WaitFor([this] { return Window() && Count("Exerciser Ready") >= 1 && Ready(); });
    }
    void AnswerFiles(const std::string& path) {
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
            uikit::FileDialogResult r;
            r.accepted = true;
            r.path = path;
            return r;
        });
    }
    void Shot(const char* name) {
        if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
            Frame()->grab().save(QString::fromLatin1(dir) + "/" + QString::fromLatin1(name) + ".png");
    }
};

TEST_F(ExerciserWindowEndToEnd, DumpPagesOnAndQuits) {
    ASSERT_TRUE(OpenWindow()) << LogText() << Log();
    CExerciserFrame* w = Window();
    EXPECT_EQ(w->Pane()->CommandEdit()->Prompt(), QStringLiteral("PCI: "));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Exerciser"));

    Type("d 1000");
    ASSERT_TRUE(WaitFor([&] { return CountPrefix("0000") >= 16 && w->Pane()->Button("Next")->isEnabled(); }))
        << LogText();
    EXPECT_EQ(Count("->d 1000"), 1) << LogText();
    const std::vector<std::string> lines = LogLines();
    // The echo follows a line holding one space; then the sixteen lines of the page.
    std::size_t echo = 0;
    while (echo < lines.size() && lines[echo] != "->d 1000") ++echo;
    ASSERT_GT(echo, 0u);
    EXPECT_EQ(lines[echo - 1], " ");
    EXPECT_EQ(CountPrefix("00001000: "), 1) << LogText();
    EXPECT_EQ(CountPrefix("000010F0: "), 1) << LogText();
    EXPECT_EQ(CountPrefix("00001100: "), 0) << LogText();
    // The command colour and the text colour.
    const auto entries = w->Output()->Lines().Lines(static_cast<int>(echo), 2);
    EXPECT_NE(entries[0].textColor, entries[1].textColor);
    EXPECT_TRUE(w->Pane()->Button("Quit")->isEnabled());
    EXPECT_FALSE(w->Pane()->Button("Execute")->isEnabled());
    Shot("exerciser-dump");

    // N in the log: the next page.
    w->Output()->setFocus();
    QTest::keyClick(w->Output(), Qt::Key_N);
    // The page's last line, then its prompt: q is an answer only then.
    ASSERT_TRUE(WaitFor([&] { return CountPrefix("000011F0: ") == 1 && w->Pane()->Button("Quit")->isEnabled(); }))
        << LogText();
    EXPECT_EQ(CountPrefix("00001100: "), 1) << LogText();
    // q: the dump ends and the exerciser is ready again.
    QTest::keyClick(w->Output(), Qt::Key_Q);
    ASSERT_TRUE(WaitFor([&] { return Ready() && !w->Pane()->CommandEdit()->isReadOnly(); })) << LogText();
    EXPECT_EQ(CountPrefix("00001200: "), 0) << LogText();
    // Enter on the empty line terminates: the exerciser reports itself ready.
    const int readyBefore = Count("Exerciser Ready");
    QTest::keyClick(w->Pane()->CommandEdit(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return Ready() && Count("Exerciser Ready") > readyBefore; })) << LogText();
    EXPECT_FALSE(w->Pane()->Button("Next")->isEnabled());
    // The LED follows with the exerciser's next status: it stops blinking.
    ASSERT_TRUE(WaitFor([&] { return !w->IsBlinking(); })) << LogText();
    EXPECT_EQ(w->ExecuteBitmap(), 225u);   // idle: the dark green LED
    EXPECT_EQ(w->Pane()->CommandEdit()->History().Lines(), std::vector<std::string>{"d 1000"});
}

TEST_F(ExerciserWindowEndToEnd, LocalFillShowsInTheLocalDump) {
    ASSERT_TRUE(OpenWindow()) << LogText();
    Type("lf 0 ff 12");
    ASSERT_TRUE(WaitFor([&] { return Ready() && Count("->lf 0 ff 12") == 1; })) << LogText();
    Type("ld 0");
    ASSERT_TRUE(WaitFor([&] { return CountPrefix("000000F0: ") >= 1 && Window()->Pane()->Button("Quit")->isEnabled(); }))
        << LogText();
    // The pattern fills 32-bit words (the default data size).
    EXPECT_EQ(CountPrefix("00000000: 00000012 00000012 00000012 00000012 "), 1) << LogText();
    EXPECT_EQ(CountPrefix("000000F0: 00000012 00000012 00000012 00000012 "), 1) << LogText();
    QTest::keyClick(Window()->Pane()->CommandEdit(), Qt::Key_Escape);
    QTest::keyClick(Window()->Output(), Qt::Key_Q);
    EXPECT_TRUE(WaitFor([&] { return Ready(); })) << LogText();
}

TEST_F(ExerciserWindowEndToEnd, RecordedScriptRunsFromTheRunMenu) {
    ASSERT_TRUE(OpenWindow()) << LogText();
    const std::string script = plat::TempFolder() + "qb-exer-e2e-" + std::to_string(::getpid()) + ".scr";
    std::remove(script.c_str());
    AnswerFiles(script);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Script", "Start Recording..."}));
    ASSERT_TRUE(WaitFor([&] { return Frame()->GetExerciserDoc()->IsRecordingScript() && Ready(); })) << LogText();
    // While recording the inserts are on, the load is off.
    EXPECT_TRUE(MenuItem({"Control", "Exerciser", "Script", "Insert Pause"}));
    Type("lf 0 ff 34");
    ASSERT_TRUE(WaitFor([&] { return Ready() && Count("->lf 0 ff 34") == 1; })) << LogText();
    Type("scan");
    ASSERT_TRUE(WaitFor([&] { return Ready() && Count("->scan") == 1; })) << LogText();
    answer = uikit::IDYES;   // "Do you want to stop script recording?"
    const std::size_t boxesBefore = boxes.size();
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Script", "Stop Recording..."}));
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, "Do you want to stop script recording?");
    ASSERT_TRUE(WaitFor([&] { return !Frame()->GetExerciserDoc()->IsRecordingScript() && Ready(); })) << LogText();
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("lf 0 ff 34"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("scan"), std::string::npos) << text.str();

    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Script", "Load..."}));
    ASSERT_TRUE(WaitFor([&] { return Frame()->GetExerciserDoc()->IsScriptLoaded() && Ready(); })) << LogText();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Exerciser Script"})) << LogText();
    ASSERT_TRUE(WaitFor([&] { return Count("Script finished") == 1 && Ready(); })) << LogText();
    Shot("exerciser-script");

    // Run Loop (Ctrl+F10): the count from its dialog.
    std::vector<std::string> shown;
    modalAnswer = [&shown](QDialog& dialog) -> std::optional<int> {
        if (auto* d = qobject_cast<CExerciserScriptRunLoop*>(&dialog)) {
            shown.push_back(d->Field()->text().toStdString());
            d->Field()->setText(QStringLiteral("2"));
            d->accept();
            return d->result();
        }
        return QDialog::Rejected;
    };
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Script", "Run Loop "})) << LogText();
    EXPECT_EQ(shown, std::vector<std::string>{"1"});
    ASSERT_TRUE(WaitFor([&] { return Count("Script finished") == 2 && Ready(); })) << LogText();
    EXPECT_EQ(Count("->run 2 0"), 1) << LogText();
    std::remove(script.c_str());
}

TEST_F(ExerciserWindowEndToEnd, HardwareResetResetsTheExerciserFirst) {
    ASSERT_TRUE(OpenWindow()) << LogText();
    std::vector<SentMessage> reset;
    Frame()->SetSendObserver([&reset](const CMessage& m) {
        if (m.GetCommand() == HOST_CMD_CONTROL_32)
            reset.push_back({m.GetCommand(), std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    int logLinesAtReset = -1;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        if (auto* d = qobject_cast<CHwResetDlg*>(&dialog)) {
            d->Button(CHwResetDlg::kResetExerciser)->setChecked(true);
            d->accept();
            logLinesAtReset = Count("Exerciser reset called");
            return d->result();
        }
        return QDialog::Rejected;
    };
    const int readyBefore = Count("Exerciser Ready");
    ASSERT_TRUE(ChooseMenu({"Tools", "Hardware", "Reset..."}));
    EXPECT_EQ(Count("Exerciser reset called"), 1) << LogText();
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].payload, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(WaitFor([&] { return Ready() && Count("Exerciser Ready") > readyBefore; })) << LogText();
}

} // namespace
} // namespace qbtest
