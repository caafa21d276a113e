// The warning with a choice not to show it again: the choice is kept in its
// profile section and comes back checked the next time.

#include "app/ui/AppFixture.h"

#include "appbase/ui/CEventUsageWarningDlg.h"

#include <QCheckBox>
#include <QLabel>

namespace {

class EventUsageWarningDlgTest : public qbtest::AppFixture {};

TEST_F(EventUsageWarningDlgTest, TheChoiceNotToShowAgainIsKeptPerSection)
{
    const std::string section = "DataViewWarningDlg";
    ASSERT_FALSE(CEventUsageWarningDlg::IsSuppressed(section));
    std::vector<bool> shownChecked;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CEventUsageWarningDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        shownChecked.push_back(dlg->DontShowBox()->isChecked());
        EXPECT_EQ(dlg->TextLabel()->text().toStdString(), "Mind the lines");
        dlg->DontShowBox()->setChecked(true);
        return QDialog::Accepted;
    };
    CEventUsageWarningDlg first("Mind the lines", section);
    EXPECT_EQ(first.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(CEventUsageWarningDlg::IsSuppressed(section));
    EXPECT_FALSE(CEventUsageWarningDlg::IsSuppressed("OtherWarningDlg"));
    CEventUsageWarningDlg again("Mind the lines", section);
    again.DoModal();
    EXPECT_EQ(shownChecked, (std::vector<bool>{false, true}));
}

} // namespace
