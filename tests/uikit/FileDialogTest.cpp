// The kit's file dialog reports a change of file type to its caller, which
// may rewrite the typed name and the default extension (offscreen, the
// dialog itself: no responder).

#include "uikit/FileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Seen {
    bool found = false;
    QString before, after, suffix;
};

// Runs the save dialog; once it shows, types "trace.str", picks the type
// `pick` as a user would (the type box's activation), reads the name and
// the default suffix, and cancels.
Seen PickTypeInDialog(uikit::FileDialogRequest request, int pick)
{
    Seen seen;
    const QDeadlineTimer deadline(10000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dialog = d;
        if (!dialog) {
            if (deadline.hasExpired())
                poll.stop();
            return;
        }
        poll.stop();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (name && types) {
            seen.found = true;
            name->setText(QStringLiteral("trace.str"));
            seen.before = name->text();
            types->setCurrentIndex(pick - 1);
            // What a pick in the type box emits.
            emit types->activated(pick - 1);
            emit types->textActivated(types->itemText(pick - 1));
            seen.after = name->text();
            seen.suffix = dialog->defaultSuffix();
        }
        dialog->reject();
    });
    poll.start(10);
    uikit::SetFileDialogResponder({});
    const uikit::FileDialogResult result = uikit::RunFileDialog(request);
    EXPECT_FALSE(result.accepted);
    return seen;
}

uikit::FileDialogRequest SaveRequest()
{
    uikit::FileDialogRequest request;
    request.title = "Save As";
    request.open = false;
    request.filters = {{"Binary (.str)", "*.str"}, {"Text (.tra)", "*.tra"}, {"All Files", "*.*"}};
    request.filterIndex = 1;
    request.defaultExtension = "str";
    return request;
}

TEST(FileDialog, ATypeChangeRewritesTheTypedNameThroughTheCaller)
{
    struct Case {
        const char* name;
        int pick;
        bool hook;
        const char* name_after;
        const char* suffix_after;
    };
    const Case cases[] = {
        {"text type", 2, true, "trace.tra", "tra"},
        {"all files: the caller leaves Qt's name", 3, true, "trace.*", "str"},
        // (Qt's own dialog puts the filter's suffix on the typed name; the
        // default extension stays the caller's.)
        {"no hook", 2, false, "trace.tra", "str"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uikit::FileDialogRequest request = SaveRequest();
        std::vector<int> reported;
        if (c.hook)
            request.onTypeChanged = [&](int index, std::string& name, std::string& extension) {
                reported.push_back(index);
                if (index == 2) {
                    name = name.substr(0, name.rfind('.')) + ".tra";
                    extension = "tra";
                }
            };
        const Seen seen = PickTypeInDialog(request, c.pick);
        ASSERT_TRUE(seen.found) << "no file dialog appeared";
        EXPECT_EQ(seen.before.toStdString(), "trace.str");
        EXPECT_EQ(seen.after.toStdString(), c.name_after);
        EXPECT_EQ(seen.suffix.toStdString(), c.suffix_after);
        EXPECT_EQ(reported, c.hook ? std::vector<int>{c.pick} : std::vector<int>{});
    }
}

} // namespace
