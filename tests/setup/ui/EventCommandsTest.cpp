// Insert Event and Rename Event of the setup view: the dialog reopens
// after an empty or existing name, row 0 rules, the document is marked
// modified and the list shows the change.

#include "setup/CEventPattern.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BusModels.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Runs the insert and rename commands without a user. SetUp builds a document for bus 0 and its
// view, then installs responders that answer message boxes and modal dialogs in code. A test
// queues the texts to type in names, calls the command, and checks messages, shown, the rows of
// events pane 0 and the modified flag. Each opened dialog takes one queue entry, and an empty
// queue cancels it.
class EventCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        doc.GetSetup().InitForBus(0, 0);
        view = std::make_unique<CSetupView>(&doc);
        view->OnInitialUpdate();
        // Cleared after the view is built, so a flag found set later comes from the command under
        // test.
        doc.SetModifiedFlag(false);
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return uikit::IDOK;
        });
        // Each shown dialog takes the next typed name (null: Cancel).
        uikit::SetModalResponder([this](QDialog& d) -> std::optional<int> {
            // Counted ahead of the early return, so a cancelled dialog counts as well.
            ++shown;
            if (names.empty() || !names.front()) {
                if (!names.empty())
                    names.pop_front();
                return uikit::IDCANCEL;
            }
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Name"));
            edit->setText(QString::fromLatin1(names.front()));
            names.pop_front();
            // Either button may be missing, and findChild then gives null, so one responder can
            // answer dialogs with and without a position choice. A disabled Before is left alone
            // and the dialog's own position stands.
            auto* before = d.findChild<QRadioButton*>(QStringLiteral("Before"));
            if (auto* afterButton = d.findChild<QRadioButton*>(QStringLiteral("After")); after && afterButton)
                afterButton->setChecked(true);
            else if (before && before->isEnabled())
                before->setChecked(true);
            // The click runs the dialog's own checks before it returns. A dialog still visible
            // afterwards has refused the text, so it is cancelled here; otherwise no answer is
            // given in its place.
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return d.isVisible() ? std::optional<int>(uikit::IDCANCEL) : std::nullopt;
        });
    }
    void TearDown() override
    {
        // Both responders capture this fixture, so they must go before it is destroyed.
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int n = 0; n < view->GetEventView(0)->GetEventCount(); ++n)
            rows << QString::fromStdString(view->GetEventView(0)->GetEventName(n));
        return rows;
    }

    // Declared before the view, which holds a pointer to it: members are destroyed in reverse
    // order, so the view goes first.
    CSetupDoc doc;
    std::unique_ptr<CSetupView> view;
    std::vector<std::string> messages;
    std::deque<const char*> names;
    bool after = false;
    int shown = 0;
};

TEST_F(EventCommandsTest, InsertEvent)
{
    const QStringList before = Rows();
    ASSERT_FALSE(before.isEmpty());
    view->GetEventView(0)->GotoEvent(0);
    names = {"", "Rd"};   // empty first: refused, the dialog opens again
    EXPECT_TRUE(view->OnInsertEvent());
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "An event name must at least contain one character");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Rows().size(), before.size() + 1);
    EXPECT_EQ(Rows().at(1), QStringLiteral("Rd"));   // on row 0 the position is fixed to After
    // The new event becomes the current one, and the later insert of Wr is placed relative to it.
    EXPECT_EQ(view->GetEventView(0)->GetCurrentEvent(), 1);

    messages.clear();
    shown = 0;
    doc.SetModifiedFlag(false);
    names = {"Rd", nullptr};   // exists: message, then the user cancels
    EXPECT_FALSE(view->OnInsertEvent());
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot insert a new event named\n\nRd,\n\nsince an event with the same name exists");
    EXPECT_FALSE(doc.IsModified());

    names = {"Wr"};   // before row 1 (the dialog remembered After)
    EXPECT_TRUE(view->OnInsertEvent());
    EXPECT_EQ(Rows().at(1), QStringLiteral("Wr"));
    EXPECT_EQ(Rows().at(2), QStringLiteral("Rd"));
    names = {"ALL", nullptr};   // reserved: the dialog stays open, the user cancels
    messages.clear();
    EXPECT_FALSE(view->OnInsertEvent());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("reserved as a specific event combination"), std::string::npos);
}

TEST_F(EventCommandsTest, RenameEvent)
{
    view->GetEventView(0)->GotoEvent(0);
    names = {"Rd"};
    ASSERT_TRUE(view->OnInsertEvent());
    // Rd is current on row 1 and the responder checks Before, so Wr takes row 1 and Rd moves to
    // row 2.
    names = {"Wr"};
    ASSERT_TRUE(view->OnInsertEvent());
    doc.SetModifiedFlag(false);

    view->GetEventView(0)->GotoEvent(0);
    shown = 0;
    // Row 0 is refused ahead of the dialog: a message comes, but shown stays 0.
    EXPECT_FALSE(view->OnRenameEvent());
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Not allowed to rename the Anything event");

    messages.clear();
    const int rd = static_cast<int>(Rows().indexOf(QStringLiteral("Rd")));
    view->GetEventView(0)->GotoEvent(rd);
    // Wr belongs to the other event and is refused; the reopened dialog then takes Rd2, which
    // leaves one message and a successful rename.
    names = {"Wr", "Rd2"};
    // Through the events pane's command.
    view->GetEventView(0)->OnCommand(CEventView::kCmdRenameEvent);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot rename event to\n\nWr,\n\nsince an event with the same name exists");
    EXPECT_EQ(Rows().at(rd), QStringLiteral("Rd2"));
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
