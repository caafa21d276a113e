// The insert and rename dialogs through their widgets: the typed-name
// filter, the reserved words on OK with the two switches, the start-up
// choices and the widen-only size.

#include "appbase/FrameServices.h"
#include "grid/ErrorBeep.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

int g_beeps = 0;
// Only kind 0 is counted. A beep of another kind leaves g_beeps alone, so the filter test fails if
// the dialog reports a refused character with a different kind.
void CountBeep(int kind)
{
    if (kind == 0)
        ++g_beeps;
}

// Drives real dialogs without a user. Beeps go to CountBeep and message boxes are answered by a
// responder, both installed per test; a test that calls DoModal adds its own modal responder.
class EventNameDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_beeps = 0;
        grid::SetErrorBeepHook(&CountBeep);
        // Answers with OK at once, so a warning never blocks the test, and keeps it as "caption:
        // text". ReservedWordsOnOk relies on that form when it looks for the prefix "Warning: ".
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            messages.push_back(r.caption + ": " + r.text);
            return uikit::IDOK;
        });
    }
    // The responders capture this fixture and, for the modal one, locals of a test body. They must
    // be removed here, or a later dialog would call into objects that are gone.
    void TearDown() override
    {
        grid::SetErrorBeepHook(nullptr);
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
    }
    std::vector<std::string> messages;
};

TEST_F(EventNameDialogsTest, TypedNamesAreFiltered)
{
    CInsertEventDlg insert(CInsertEventDlg::kParallelTemplate);
    insert.show();
    // The space is refused with one beep while both letters stay, so the text is "ab" and the
    // cursor stands at 2.
    QTest::keyClicks(insert.NameEdit(), "a b");
    EXPECT_EQ(insert.NameEdit()->text(), QStringLiteral("ab"));
    EXPECT_EQ(insert.NameEdit()->cursorPosition(), 2);
    EXPECT_EQ(g_beeps, 1);
    // Typing at the front shows that a refusal leaves the cursor in place: "x" goes in before
    // "ab", the refused "." beeps, and the cursor stays at 1 instead of jumping to the end.
    QTest::keyClick(insert.NameEdit(), Qt::Key_Home);
    QTest::keyClicks(insert.NameEdit(), "x.");
    EXPECT_EQ(insert.NameEdit()->text(), QStringLiteral("xab"));
    EXPECT_EQ(insert.NameEdit()->cursorPosition(), 1);
    EXPECT_EQ(g_beeps, 2);

    CRenameEventDlg rename;
    // With this switch at 0 the filter is off and the space is kept. The beep count is not reset
    // between the two dialogs, so it must still be the 2 from above.
    rename.eventNameSwitch = 0;
    rename.show();
    QTest::keyClicks(rename.NameEdit(), "a b");
    EXPECT_EQ(rename.NameEdit()->text(), QStringLiteral("a b"));
    EXPECT_EQ(g_beeps, 2);
}

TEST_F(EventNameDialogsTest, ReservedWordsOnOk)
{
    struct Case {
        bool rename;
        // eventNameSwitch is passed on only for rename rows. In the insert rows its value has no
        // effect, as that dialog is given sequencerSwitch alone.
        int eventNameSwitch, sequencerSwitch;
        const char* name;
        const char* messagePart;   // empty: accepted
    };
    // The rows pair up to show each switch. "ALL" is refused but "all" passes, so case counts;
    // with sequencerSwitch 0 "ANYTHING" is still refused, but the text names the counter
    // expressions; with eventNameSwitch 0 the rename dialog takes "ALL" yet still refuses "Start
    // Exerciser" for the sequencer.
    const Case cases[] = {
        {false, 1, 1, "ALL", "reserved as a specific event combination by the sequencer,"},
        {false, 1, 1, "all", ""},
        {false, 1, 1, "If", "The word If is reserved by the sequencer"},
        {false, 1, 0, "Trigger", ""},
        {false, 1, 0, "ANYTHING", "by the counter expressions,"},
        {true, 1, 1, "NOTHING", "by the sequencer,"},
        {true, 0, 1, "Start Exerciser", "The word Start Exerciser is reserved by the sequencer"},
        {true, 0, 1, "ALL", ""},
        {true, 0, 0, "Halt", ""},
        {true, 1, 1, "Rd", ""},
    };
    for (const Case& c : cases) {
        messages.clear();
        std::unique_ptr<CResizableDialog> dialog;
        // Points at a child widget of the dialog, so it is valid only as long as this round's
        // dialog lives.
        QLineEdit* edit = nullptr;
        if (c.rename) {
            auto* d = new CRenameEventDlg;
            d->eventNameSwitch = c.eventNameSwitch;
            d->sequencerSwitch = c.sequencerSwitch;
            // The rename dialog gets its name before it opens, and the responder then checks that
            // the edit shows it. The insert dialog has its name put in by the responder instead.
            d->name = c.name;
            edit = d->NameEdit();
            dialog.reset(d);
        } else {
            auto* d = new CInsertEventDlg(CInsertEventDlg::kParallelTemplate);
            d->sequencerSwitch = c.sequencerSwitch;
            edit = d->NameEdit();
            dialog.reset(d);
        }
        // Plays the user while DoModal runs. If the OK click closed the dialog, nullopt lets the
        // dialog's own result stand; if it is still visible, the name was refused and IDCANCEL
        // ends the loop.
        uikit::SetModalResponder([&](QDialog& shown) -> std::optional<int> {
            if (!c.rename)
                edit->setText(QString::fromLatin1(c.name));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.name));
            shown.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return shown.isVisible() ? std::optional<int>(uikit::IDCANCEL) : std::nullopt;
        });
        const int result = dialog->DoModal();
        if (*c.messagePart) {
            EXPECT_EQ(result, uikit::IDCANCEL) << c.name;   // stayed open after the warning
            ASSERT_EQ(messages.size(), 1u) << c.name;
            // rfind with start position 0 can match only at the very front, so this is a prefix
            // test.
            EXPECT_EQ(messages[0].rfind("Warning: ", 0), 0u) << messages[0];
            EXPECT_NE(messages[0].find(c.messagePart), std::string::npos) << messages[0];
        } else {
            EXPECT_EQ(result, uikit::IDOK) << c.name;
            EXPECT_TRUE(messages.empty()) << c.name;
            // The flag that chose the class at construction also chooses the cast, so the two must
            // stay in step when a case kind is added.
            const std::string got = c.rename ? static_cast<CRenameEventDlg*>(dialog.get())->name
                                             : static_cast<CInsertEventDlg*>(dialog.get())->name;
            EXPECT_EQ(got, c.name);
        }
    }
}

TEST_F(EventNameDialogsTest, StartUpChoices)
{
    CInsertEventDlg pcie(CInsertEventDlg::kPacketTemplate);
    // Here the packet type starts on button 0, with 3 and 4 disabled. The second dialog below
    // passes false as the last argument and 1 as the position, and starts on button 3 and position
    // 1.
    pcie.Init(QStringLiteral("Insert Packet Event"), false, 0, 3, true);
    pcie.show();
    EXPECT_EQ(pcie.windowTitle(), QStringLiteral("Insert Packet Event"));
    EXPECT_TRUE(pcie.PacketTypeButton(0)->isChecked());
    EXPECT_FALSE(pcie.PacketTypeButton(3)->isEnabled());
    EXPECT_FALSE(pcie.PacketTypeButton(4)->isEnabled());
    EXPECT_TRUE(pcie.PositionButton(0)->isChecked());
    pcie.PacketTypeButton(2)->setChecked(true);
    pcie.PositionButton(1)->setChecked(true);
    pcie.NameEdit()->setText(QStringLiteral("Cpl"));
    // The members are read after accept(), which carries the checked buttons over: button 2 gives
    // packetType 2 and button 1 gives insertPosition 1.
    pcie.accept();
    EXPECT_EQ(pcie.packetType, 2);
    EXPECT_EQ(pcie.insertPosition, 1);

    CInsertEventDlg symbols(CInsertEventDlg::kPacketTemplate);
    symbols.Init(QStringLiteral("Insert Event"), false, 1, 3, false);
    symbols.show();
    EXPECT_TRUE(symbols.PacketTypeButton(3)->isChecked());
    EXPECT_TRUE(symbols.PositionButton(1)->isChecked());

    CInsertEventDlg fixed(CInsertEventDlg::kParallelTemplate);
    // With the second argument true the position is forced: button 1 is checked although 0 is
    // passed, and both buttons are locked. This template has no packet-type buttons, so asking for
    // one gives null.
    fixed.Init(QStringLiteral("Insert Event"), true, 0, 0, false);
    fixed.show();
    EXPECT_EQ(fixed.PacketTypeButton(0), nullptr);
    EXPECT_TRUE(fixed.PositionButton(1)->isChecked());
    EXPECT_FALSE(fixed.PositionButton(0)->isEnabled());
    EXPECT_FALSE(fixed.PositionButton(1)->isEnabled());
}

TEST_F(EventNameDialogsTest, WidenOnly)
{
    CRenameEventDlg rename;
    rename.show();
    EXPECT_EQ(rename.maximumHeight(), rename.height());
    EXPECT_GT(rename.maximumWidth(), rename.width());
    // Asks for 200 more in both directions. The maximum height equals the shown height, so Qt
    // clamps the height, while the maximum width leaves room to grow.
    rename.resize(rename.width() + 200, rename.height() + 200);
    EXPECT_EQ(rename.height(), rename.maximumHeight());
}

TEST_F(EventNameDialogsTest, ToolTipsFollowTheOption)
{
    struct Tips : appbase::IFrameServices {
        bool GetDialogToolTips() override { return on; }
        bool on = false;
    } services;
    appbase::SetFrameServices(&services);
    for (bool on : {false, true}) {
        // The option is set before the dialog is built, and each round builds a new one, so the
        // test does not depend on a live dialog noticing the change.
        services.on = on;
        CInsertEventDlg dialog(CInsertEventDlg::kParallelTemplate);
        EXPECT_EQ(dialog.NameEdit()->toolTip().contains(
                      QStringLiteral("Specify the name of the event. Note, all evnt names must be different.")),
                  on);
        EXPECT_EQ(dialog.PositionButton(1)->toolTip().contains(
                      QStringLiteral("Insert the event after the selected event (row).")),
                  on);
    }
    // The registered pointer refers to a local object, so it must be taken back before the test
    // returns.
    appbase::SetFrameServices(nullptr);
}

} // namespace
