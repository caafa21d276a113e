// The warning that can be kept for the CONTROL key: "CtrlDown" per profile
// section, taken from the box by "Continue", kept by Escape, written when
// the dialog goes (shown or not).

#include "app/ui/AppFixture.h"

#include "appbase/ui/CEventUsageWarningDlg.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Each test uses section names of its own, and the dialogs live in inner blocks because "CtrlDown"
// reaches the settings store only when a dialog is destroyed.
class EventUsageWarningDlgTest : public qbtest::AppFixture {
protected:
    void TearDown() override {
        // The forced key state is static and outlives the dialogs, so it is cleared here or it
        // would carry over into the next test.
        CEventUsageWarningDlg::SetControlKeyForTesting({});
        AppFixture::TearDown();
    }
    // The fallback 9 is neither of the values 0 and 1 expected from the dialog, so reading 9 means
    // the section has no entry yet.
    static std::uint32_t CtrlDown(const std::string& section) {
        return plat::SettingsStore::User().GetDword(CEventUsageWarningDlg::SectionKey(section), "CtrlDown", 9);
    }
};

TEST_F(EventUsageWarningDlgTest, ControlKeyChoicePerSection)
{
    const std::string section = "DataViewWarningDlg";
    ASSERT_FALSE(CEventUsageWarningDlg::IsSuppressed(section));
    // The box's state as each dialog opens, recorded before the responder changes it.
    std::vector<bool> shownChecked;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CEventUsageWarningDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        shownChecked.push_back(dlg->DontShowBox()->isChecked());
        EXPECT_EQ(dlg->windowTitle(), "Warning");
        EXPECT_EQ(dlg->DontShowBox()->text(), "Only show this dialog when CONTROL key is down");
        EXPECT_EQ(dlg->TextLabel()->text().toStdString(), "Mind the lines");
        dlg->DontShowBox()->setChecked(true);
        // The box must be ticked before this click, because "Continue" is what takes its state
        // into GetCtrlDown().
        dlg->findChild<QPushButton*>("1")->click();   // "Continue"
        return dlg->result();
    };
    {
        CEventUsageWarningDlg first("Mind the lines", section);
        EXPECT_EQ(first.DoModal(), QDialog::Accepted);
        EXPECT_EQ(first.GetCtrlDown(), 1);
    }
    EXPECT_EQ(CtrlDown(section), 1u) << "written when the dialog goes";
    EXPECT_FALSE(CEventUsageWarningDlg::IsSuppressed("EventUsageWarningDlg")) << "another section unaffected";

    // With "CtrlDown" 1 the warning is due only with CONTROL held.
    CEventUsageWarningDlg::SetControlKeyForTesting(false);
    {
        CEventUsageWarningDlg again("Mind the lines", section);
        EXPECT_FALSE(again.ShouldShow());
        CEventUsageWarningDlg other;   // the analyzer run's warning
        EXPECT_TRUE(other.ShouldShow());
        EXPECT_EQ(other.TextLabel()->text().toStdString(), CEventUsageWarningDlg::kDefaultText);
    }
    CEventUsageWarningDlg::SetControlKeyForTesting(true);
    // No button is clicked this time: the Accepted answer alone makes DoModal() take the unticked
    // box, so the stored 1 becomes 0.
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CEventUsageWarningDlg*>(&d);
        shownChecked.push_back(dlg->DontShowBox()->isChecked());
        dlg->DontShowBox()->setChecked(false);   // unticked, then Continue
        return QDialog::Accepted;
    };
    {
        CEventUsageWarningDlg held("Mind the lines", section);
        ASSERT_TRUE(held.ShouldShow());
        held.DoModal();
    }
    EXPECT_EQ(CtrlDown(section), 0u);
    // The first dialog found no entry and opened unticked; the second opened ticked from the
    // stored 1.
    EXPECT_EQ(shownChecked, (std::vector<bool>{false, true}));
}

TEST_F(EventUsageWarningDlgTest, EscapeKeepsAndANeverShownDialogStillWrites)
{
    const std::string section = "EscapeWarningDlg";
    // Starting from 1 makes the check telling: the responder unticks the box, so a dialog that
    // took it on Escape would store 0.
    plat::SettingsStore::User().SetDword(CEventUsageWarningDlg::SectionKey(section), "CtrlDown", 1);
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CEventUsageWarningDlg*>(&d);
        dlg->DontShowBox()->setChecked(false);
        return QDialog::Rejected;   // Escape
    };
    {
        CEventUsageWarningDlg dlg("Text", section);
        dlg.DoModal();
        EXPECT_EQ(dlg.GetCtrlDown(), 1);
    }
    EXPECT_EQ(CtrlDown(section), 1u);
    const std::string fresh = "FreshWarningDlg";
    // With no entry beforehand, the 0 read below can only come from the destructor.
    ASSERT_EQ(CtrlDown(fresh), 9u);
    { CEventUsageWarningDlg never("Text", fresh); }
    EXPECT_EQ(CtrlDown(fresh), 0u) << "written on destruction though never shown";
}

} // namespace
