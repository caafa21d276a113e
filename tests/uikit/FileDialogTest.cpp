// The program's file dialog on Qt's own dialog: a change of file type runs
// the request's hook, which sets the default extension and renames the
// name in the file-name field; the result reports the filter in use.
#include "app/TestEnv.h"
#include "uikit/FileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the dialog and, once it is up, acts on it with step; the dialog is
// rejected when it does not come up within the deadline.
uikit::FileDialogResult RunWith(const uikit::FileDialogRequest& request,
                                const std::function<void(QFileDialog&)>& step)
{
    const QDeadlineTimer deadline(10000);
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (deadline.hasExpired()) {
                poll->stop();
                ADD_FAILURE() << "the file dialog did not come up";
            }
            return;
        }
        poll->stop();
        step(*dialog);
    });
    poll->start();
    const uikit::FileDialogResult result = uikit::RunFileDialog(request);
    delete poll;
    return result;
}

void ChooseType(QFileDialog& dialog, int filter)
{
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    // As the user's choice: the box emits both signals.
    types->setCurrentIndex(filter - 1);
    emit types->activated(filter - 1);
    emit types->textActivated(types->itemText(filter - 1));
}

QString FieldText(QFileDialog& dialog)
{
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return field ? field->text() : QString();
}

uikit::FileDialogRequest SaveRequest(const std::string& folder)
{
    uikit::FileDialogRequest r;
    r.title = "Save As";
    r.folder = folder;
    r.fileName = "run.sch";
    r.open = false;
    r.filters = {{"Binary (.sch)", "*.sch"}, {"Text (.sca)", "*.sca"}, {"Values (.csv)", "*.csv"}, {"All", "*.*"}};
    r.defaultExtension = "sch";
    return r;
}

TEST(FileDialog, ATypeChangeRunsTheHookAndTheResultReportsTheFilter)
{
    qbtest::TestEnv env;
    uikit::FileDialogRequest request = SaveRequest(env.Path(""));
    std::vector<int> calls;
    // The hook names the file after the filter, so that its hand shows.
    request.filterChanged = [&](int filter, const std::string&) {
        calls.push_back(filter);
        static const char* const kExt[] = {"sch", "sca", "csv", ""};
        return uikit::FileDialogFilterChange{kExt[filter - 1], "type" + std::to_string(filter) + "." +
                                                                   (kExt[filter - 1][0] ? kExt[filter - 1] : "sch")};
    };
    QString afterText, afterValues, suffixText, suffixValues;
    const uikit::FileDialogResult result = RunWith(request, [&](QFileDialog& dialog) {
        ChooseType(dialog, 2);
        afterText = FieldText(dialog);
        suffixText = dialog.defaultSuffix();
        ChooseType(dialog, 3);
        afterValues = FieldText(dialog);
        suffixValues = dialog.defaultSuffix();
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));
    EXPECT_EQ(afterText, QStringLiteral("type2.sca"));
    EXPECT_EQ(suffixText, QStringLiteral("sca"));
    EXPECT_EQ(afterValues, QStringLiteral("type3.csv"));
    EXPECT_EQ(suffixValues, QStringLiteral("csv"));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.filterIndex, 3);
    EXPECT_EQ(result.path, env.Path("type3.csv"));
}

TEST(FileDialog, WithoutAHookTheResultStillReportsTheFilter)
{
    qbtest::TestEnv env;
    const uikit::FileDialogResult result = RunWith(SaveRequest(env.Path("")), [&](QFileDialog& dialog) {
        ChooseType(dialog, 4);
        static_cast<QDialog&>(dialog).done(QDialog::Rejected);
    });
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.filterIndex, 4);
}

// The name proposed shows as proposed, whatever filter the dialog opens on
// (a save dialog puts a chosen filter's first extension on the name).
TEST(FileDialog, TheProposedNameKeepsItsExtension)
{
    qbtest::TestEnv env;
    uikit::FileDialogRequest request;
    request.title = "Save As";
    request.folder = env.Path("");
    request.fileName = "Notepad1.txt";
    request.open = false;
    request.filters = {{"Text Files (*.tra;*.sca;*.csv;*.scr;*.drd;*.tvf;*.log;*.txt)",
                        "*.tra;*.sca;*.csv;*.scr;*.drd;*.tvf;*.log;*.txt"},
                       {"All Files (*.*)", "*.*"}};
    request.filterIndex = 1;
    request.defaultExtension = "tra";
    QString shown;
    const uikit::FileDialogResult result = RunWith(request, [&](QFileDialog& dialog) {
        shown = FieldText(dialog);
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });
    EXPECT_EQ(shown, QStringLiteral("Notepad1.txt"));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.path, env.Path("Notepad1.txt"));
}

} // namespace
