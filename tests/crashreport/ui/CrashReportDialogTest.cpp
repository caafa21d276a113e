/*
 * Drives the crash report dialog, its details window and its read-only text view, mostly in
 * process, and starts the real reporter program once for calls with too few arguments. A fixture
 * gives each dialog its own log folder and a settings store that points to it. Message boxes, the
 * opening of folders and the mail tool are replaced, so the tests can see what the user would be
 * told and what would be mailed. The dialog builds its list of files when it is created, packs
 * them at Send, and shares that list with the details window. The clipboard belongs to the whole
 * application, so tests that read it clear it first.
 */
#include "../CrashTestSupport.h"

#include "crashreport/LogFolder.h"
#include "crashreport/ui/CDetails.h"
#include "crashreport/ui/CDlg.h"
#include "crashreport/ui/CROEdit.h"

#include <QApplication>
#include <fstream>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace crashtest;

namespace {

// A log folder with the report files and a settings store pointing at it.
struct ReporterFixture {
    // Members are set up in the order they are declared, and log and store both use dir, so dir
    // has to stay first.
    TempFolder dir;
    std::string log = dir.File("log/");
    plat::SettingsStore store{dir.File("settings.reg")};
    ReporterFixture()
    {
        plat::MakeFolders(log);
        // The setting is stored without the closing slash, while log keeps it. The archive path
        // checked later is log plus the name, so the reporter has to add the slash itself.
        store.SetString(crash::kLogFolderKey, "Log", log.substr(0, log.size() - 1));
        WriteFile(log + "ERRORLOG.TXT", "Error log text\r\n");
        // Empty, so the lists in the tests below never name it.
        WriteFile(log + "DEVICEMESSAGES.LOG", "");
        // A hundred bytes of 0x01 are binary data to the viewer, so this file shows up as a hex
        // dump.
        WriteFile(log + "CRASH.DMP", std::string(100, '\x01'));
    }
};

std::vector<std::string> Names(const crash::ReportFileList& list)
{
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(crash::GetFileNamePart(e->path));
    return names;
}

TEST(CrashReportDialog, CommandLinesGiveCaptionTitleAndList)
{
    struct Case {
        std::vector<std::string> argv;
        const char* caption;
        const char* titleStart;
        std::vector<std::string> files;
        const char* archive;
    };
    // The first argument is the reporter's own name; then come program path, version, mode and
    // error code. Mode 2 changes the title to speak of the device and drops the dump, while 0 and
    // 1 name the program and keep it. The caption and the archive's name both come from the base
    // name of the path.
    const Case cases[] = {
        {{"r", "C:\\P\\Quorbit5.exe", "5.40.000", "0", "0xC0000005"}, "Quorbit5", "Quorbit5 has encountered",
         {"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP"}, "Quorbit5_Error.zip"},
        {{"r", "/opt/quorbit5/Quorbit5", "5.40.000", "2", "37"}, "Quorbit5", "The Halvarex device encountered",
         {"REGISTRY.TXT", "ERRORLOG.TXT"}, "Quorbit5_Error.zip"},
        {{"r", "../../elsewhere/Tool.bin", "1", "1", "0"}, "Tool", "Tool has encountered",
         {"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP"}, "Tool_Error.zip"},
    };
    for (const Case& c : cases) {
        ReporterFixture f;
        crash::CDlg dlg(*crash::ParseCrashArguments(c.argv), f.store);
        EXPECT_EQ(dlg.windowTitle().toStdString(), c.caption);
        EXPECT_TRUE(dlg.TitleText().startsWith(c.titleStart)) << dlg.TitleText().toStdString();
        // The fixture writes no REGISTRY.TXT: the dialog exported it from the store while it was
        // created.
        EXPECT_EQ(Names(dlg.Entries()), c.files);
        EXPECT_EQ(dlg.ArchivePath(), f.log + c.archive);
        EXPECT_EQ(dlg.ArchiveCount(), 0);
        EXPECT_FALSE(plat::FileExists(dlg.ArchivePath()));   // packed at Send only
        EXPECT_EQ(dlg.DescriptionBox()->toPlainText(), crash::kDescriptionPlaceholder);
        // The placeholder is selected, so the first key typed replaces it.
        EXPECT_EQ(dlg.DescriptionBox()->textCursor().selectedText(), crash::kDescriptionPlaceholder);
        // Ten characters too many, set by the program and not typed: the box has to cut them too.
        dlg.DescriptionBox()->setPlainText(QString(crash::kDescriptionBoxLimit + 10, 'd'));
        EXPECT_EQ(dlg.DescriptionBox()->toPlainText().size(), crash::kDescriptionBoxLimit);
    }
}

TEST(CrashReportDialog, EscapeAndCloseDoNothingEnterIsDontSend)
{
    ReporterFixture f;
    crash::CDlg dlg(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0}, f.store);
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // QDialog also ends in reject() on Escape and on closing the window, so this call covers both
    // ways out.
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.DontSendButton()->isDefault());
    dlg.DontSendButton()->setFocus();
    // The key goes to the button that has the focus. The dialog now closes although reject() does
    // nothing, so the button's way out must not lead through reject().
    QTest::keyClick(dlg.DontSendButton(), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

struct SendCase {
    const char* what;
    const char* description;   // nullptr: the placeholder stays
    bool uncheckAll;
    int toolExit;              // -1: no tool on PATH
    // Whether the dialog is gone after Send; it stays open only when the user is asked for more.
    bool closes;
    std::vector<std::string> zip;
    std::vector<std::string> messages;   // starts of the texts shown
};

TEST(CrashReportDialog, SendTable)
{
    // In the first row the dialog asks for a file and stays open, yet an archive with the
    // description alone is already there. In the second a typed description is enough to send
    // without any file. In the last two the mail does not go out, so the archive's path goes to
    // the clipboard; a missing tool adds a message of its own before that one.
    const SendCase cases[] = {
        {"placeholder, nothing checked", nullptr, true, 0, false, {"ERRORDESC.TXT"}, {"Please select a file to send"}},
        {"description, nothing checked", "I pressed Run", true, 0, true, {"ERRORDESC.TXT"}, {}},
        {"all files", "I pressed Run", false, 0, true,
         {"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP", "ERRORDESC.TXT"}, {}},
        {"mail cancelled", "x", false, 1, true, {"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP", "ERRORDESC.TXT"},
         {"The error report was not sent and is copied to the clipboard!\r\nPlease send the file: \r\n\t'"}},
        {"no mail tool", "x", false, -1, true, {"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP", "ERRORDESC.TXT"},
         {"Failed to start xdg-email.", "The error report was not sent and is copied"}},
    };
    for (const SendCase& c : cases) {
        ReporterFixture f;
        FakeMailTool tool(f.dir.Path());
        // Taking away the fake tool is not enough, as the machine may have a real xdg-email. PATH
        // is therefore cut down to the fake tool's bin folder, where none is left.
        if (c.toolExit < 0) {
            tool.Remove();
            ::setenv("PATH", (f.dir.Path() + "bin").c_str(), 1);
        } else {
            tool.SetExitStatus(c.toolExit);
        }
        crash::CDlg dlg(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0xC0000005u}, f.store);
        std::vector<QString> messages;
        // Collects the texts; a real message box would wait for a click and block the test.
        dlg.SetMessageFunctionForTesting([&](const QString& t) { messages.push_back(t); });
        if (c.description) dlg.DescriptionBox()->setPlainText(c.description);
        if (c.uncheckAll)
            for (auto& e : dlg.Entries()) e->send = false;
        // Otherwise the path from an earlier row could pass for this row's result.
        QApplication::clipboard()->clear();
        dlg.show();
        dlg.OnSend();
        EXPECT_EQ(dlg.isVisible(), !c.closes) << c.what;
        EXPECT_EQ(ZipNames(dlg.ArchivePath()), c.zip) << c.what;
        // Must stop here on a wrong count, as the loop below uses one index for both lists.
        ASSERT_EQ(messages.size(), c.messages.size()) << c.what;
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_TRUE(messages[i].startsWith(QString::fromStdString(c.messages[i]))) << c.what << ": " << messages[i].toStdString();
        // The tool was run in each row that closes the dialog and has a tool, even where it ends
        // with status 1.
        const bool mailed = c.closes && c.toolExit >= 0;
        EXPECT_EQ(tool.Started(), mailed) << c.what;
        if (mailed) {
            const std::vector<std::string> args = tool.Arguments();
            // The subject carries the error code in hex and the version; the address comes last,
            // after the options.
            const std::vector<std::string> expected{"--utf8", "--subject", "Quorbit Error 0xC0000005 Ver. 5.40.000",
                                                    "--body", c.description, "--attach", dlg.ArchivePath(),
                                                    dlg.SupportAddress().toStdString()};
            EXPECT_EQ(args, expected) << c.what;
        }
        // True for exit status 1 and for the missing tool (-1), but not for the first row, where
        // nothing was sent yet.
        const bool fallback = c.closes && c.toolExit != 0;
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), fallback ? dlg.ArchivePath() : std::string())
            << c.what;
        if (fallback) {
            // The user has to mail the file by hand now, so the last message must name the
            // address.
            EXPECT_TRUE(messages.back().contains(dlg.SupportAddress())) << c.what;
        }
        if (c.description) {
            EXPECT_EQ(ReadFile(f.log + "ERRORDESC.TXT"), c.description) << c.what;
        }
    }
}

// One archive per report: a second Send of the same report replaces its
// archive; the next report keeps the earlier one as a numbered copy.
TEST(CrashReportDialog, OneArchivePerReport)
{
    ReporterFixture f;
    FakeMailTool tool(f.dir.Path());
    // Declared outside the block because the functions given to both dialogs refer to it.
    std::vector<QString> messages;
    {
        crash::CDlg dlg(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0}, f.store);
        dlg.SetMessageFunctionForTesting([&](const QString& t) { messages.push_back(t); });
        for (auto& e : dlg.Entries()) e->send = false;
        dlg.show();
        // This first Send already writes an archive, which the second Send below has to replace.
        dlg.OnSend();   // the placeholder alone: asked for more, the dialog stays
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(dlg.isVisible());
        // The first Send has added the description to the list, so this loop checks four entries
        // and not three.
        for (auto& e : dlg.Entries()) e->send = true;
        dlg.DescriptionBox()->setPlainText("first crash");
        dlg.OnSend();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(ZipNames(dlg.ArchivePath()),
                  (std::vector<std::string>{"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP", "ERRORDESC.TXT"}));
        // A backup here would mean that the second Send took the archive of its own report for
        // that of an earlier one.
        EXPECT_FALSE(plat::FileExists(dlg.ArchivePath() + ".0001"));
    }
    crash::CDlg next(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0}, f.store);
    next.SetMessageFunctionForTesting([&](const QString& t) { messages.push_back(t); });
    // Creating the next dialog does not touch the old archive yet; the numbered copy is made at
    // Send.
    EXPECT_FALSE(plat::FileExists(next.ArchivePath() + ".0001"));
    next.DescriptionBox()->setPlainText("second crash");
    next.OnSend();
    const auto kept = ZipEntries(next.ArchivePath() + ".0001");
    ASSERT_EQ(kept.size(), 4u);
    // The description is the last entry in the list, so it is at index 3 of the four.
    EXPECT_EQ(kept[3].second, "first crash");
    const auto sent = ZipEntries(next.ArchivePath());
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].second, "second crash");
    EXPECT_FALSE(plat::FileExists(next.ArchivePath() + ".0002"));
}

// The description of an earlier report is not this report's: the dialog
// removes it at start, so Don't Send leaves none and the details never list it.
TEST(CrashReportDialog, EarlierDescriptionIsNotPacked)
{
    ReporterFixture f;
    WriteFile(f.log + "ERRORDESC.TXT", "what happened last week");
    crash::CDlg dlg(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0}, f.store);
    EXPECT_EQ(Names(dlg.Entries()), (std::vector<std::string>{"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP"}));
    // It is gone as soon as the dialog exists, before any button is pressed.
    EXPECT_FALSE(plat::FileExists(f.log + "ERRORDESC.TXT"));
    dlg.OnDontSend();
    EXPECT_FALSE(plat::FileExists(dlg.ArchivePath()));
}

TEST(CrashReportDialog, IconOpensTheFolderNeverTheFile)
{
    ReporterFixture f;
    crash::CDlg dlg(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0}, f.store);
    QString opened;
    dlg.SetOpenFolderFunctionForTesting([&](const QString& folder) { opened = folder; });
    dlg.OnIconClicked();
    // The folder is cut from the program path given in the arguments, closing slash included.
    EXPECT_EQ(opened, "/opt/q/");
}

TEST(CrashReportDialog, DetailsShowFilesAndKeepChecks)
{
    ReporterFixture f;
    crash::CDlg dlg(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0}, f.store);
    ASSERT_EQ(Names(dlg.Entries()), (std::vector<std::string>{"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP"}));
    // The window works on the dialog's own list and not on a copy, which is how the ticks get back
    // to the dialog.
    crash::CDetails details(dlg.Entries());
    ASSERT_EQ(details.List()->topLevelItemCount(), 3);
    QTreeWidgetItem* row = details.List()->topLevelItem(1);
    // Column 0 holds the check box, so the texts start at column 1.
    EXPECT_EQ(row->text(1), "ERRORLOG.TXT");
    EXPECT_EQ(row->text(2), "Crash log");
    EXPECT_EQ(row->text(3), "Text Document");
    EXPECT_EQ(row->text(4), "1 KB ");
    details.ShowFile(1);
    // The file ends its line with \r\n, but the text box gives back a plain \n.
    EXPECT_EQ(details.View()->toPlainText(), "Error log text\n");
    EXPECT_EQ(details.NameField()->text(), "ERRORLOG.TXT");
    EXPECT_EQ(details.DescriptionField()->text(), "Crash log");
    details.ShowFile(2);
    EXPECT_TRUE(details.View()->toPlainText().startsWith("0x00000000: 01010101 01010101 01010101 01010101 ................"));
    details.List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Accepting carries the ticks over into the send flags, which the next Send of the dialog
    // follows.
    details.accept();
    EXPECT_FALSE(dlg.Entries()[0]->send);
    EXPECT_TRUE(dlg.Entries()[1]->send);
}

TEST(CrashReportDialog, DetailsOpenOnTheFirstFileAndFollowTheCurrentRow)
{
    ReporterFixture f;
    crash::CDlg dlg(crash::CrashArguments{"/opt/q/Quorbit5", "5.40.000", 0, 0}, f.store);
    ASSERT_EQ(Names(dlg.Entries()), (std::vector<std::string>{"REGISTRY.TXT", "ERRORLOG.TXT", "CRASH.DMP"}));
    crash::CDetails details(dlg.Entries());
    details.show();
    // The click further down needs real positions of rows and columns, which are there only once
    // the window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));
    // Opened: the first file, not an empty box.
    EXPECT_EQ(details.NameField()->text(), "REGISTRY.TXT");
    // Reads the file directly, so the view is compared with the bytes on disk and not with the
    // program's own way of reading them.
    std::ifstream in(dlg.Entries()[0]->path, std::ios::binary);
    const std::string registry((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(registry.empty());
    // The view holds no \r, so they are taken out of the expected text as well.
    EXPECT_EQ(details.View()->toPlainText().toStdString(), QString::fromStdString(registry).remove('\r').toStdString());
    // A single click on a row's name shows that file.
    QTreeWidget* list = details.List();
    const QRect second = list->visualItemRect(list->topLevelItem(1));
    // Four pixels into the name column and halfway down the row, so the click misses the check box
    // in column 0. It goes to the viewport because the item positions are measured from there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->columnViewportPosition(1) + 4, second.center().y()));
    EXPECT_EQ(details.NameField()->text(), "ERRORLOG.TXT");
    EXPECT_EQ(details.DescriptionField()->text(), "Crash log");
    EXPECT_EQ(details.View()->toPlainText(), "Error log text\n");
    // The arrow key moves on to the binary file: its hex dump.
    list->setFocus();
    // The click has made row 1 the current one, so one step down reaches the dump in row 2.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(details.NameField()->text(), "CRASH.DMP");
    EXPECT_TRUE(details.View()->toPlainText().startsWith("0x00000000: 01010101"));
    // Clicking never ticks or unticks a row by itself.
    for (const auto& entry : dlg.Entries()) EXPECT_TRUE(entry->send);
}

TEST(CrashReportDialog, ReadOnlyViewSwallowsTypingAndCopies)
{
    crash::CROEdit view;
    view.setPlainText("fixed text");
    view.show();
    view.selectAll();
    // The whole text is selected, so a single key that got through would replace or delete all of
    // it.
    for (int key : {Qt::Key_X, Qt::Key_5, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Comma})
        QTest::keyClick(&view, static_cast<Qt::Key>(key));
    QTest::keyClicks(&view, "typed");
    EXPECT_EQ(view.toPlainText(), "fixed text");
    QApplication::clipboard()->clear();
    view.selectAll();
    // Copying must still work although plain typing is swallowed.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "fixed text");
    struct Case {
        int vk;
        bool ctrl;
        bool passes;
    };
    // C passes only together with Ctrl, and Ctrl does not help V, so nothing can be pasted. The
    // pairs 46 and 47 and 183 and 184 test both sides of a border: 47 and 183 pass, their
    // neighbours do not.
    for (const Case& c : {Case{8, false, false}, Case{32, false, false}, Case{46, false, false}, Case{'A', false, false},
                          Case{'C', false, false}, Case{'C', true, true}, Case{'V', true, false}, Case{37, false, true},
                          Case{47, false, true}, Case{112, false, true}, Case{183, false, true}, Case{184, false, false},
                          Case{96, false, false}, Case{9, false, true}})
        EXPECT_EQ(crash::CROEdit::KeyPasses(c.vk, c.ctrl), c.passes) << c.vk << " ctrl " << c.ctrl;
}

TEST(CrashReportProgram, UnderFourArgumentsNoWindow)
{
    ReporterFixture f;
    // No arguments at all, and three, which is one below the four the program needs.
    for (const QStringList& args : {QStringList{}, QStringList{"/opt/q/Quorbit5", "5.40.000", "0"}}) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets Qt run without a display, so the test also works on a machine that has no screen.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Settings and data folders are moved into the fixture's folder, so the program does not
        // work with the settings and logs of whoever runs the test.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(f.dir.Path()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(f.dir.Path()));
        program.setProcessEnvironment(env);
        program.start(QB_CRASH_REPORT_PROGRAM, args);
        // An opened dialog would wait for the user, so the program would still be running after 20
        // seconds and the wait would fail.
        ASSERT_TRUE(program.waitForFinished(20000)) << args.size();   // ends without a dialog
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // Looks below the data folder set above, where an archive of this run would be expected.
        EXPECT_FALSE(plat::FileExists(f.dir.File("TRELAX/Quorbit5/Log/Quorbit5_Error.zip")));
    }
}

} // namespace
