// Insert Field(s) of a new analyzer setup's event grid opens the program's
// insert field column dialog, and the field chosen there becomes a column
// of every event.

#include "app/ui/AppFixture.h"

#include "comm/Message.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "resources/ResourceIds.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "uikit/DocTemplate.h"

#include <QListWidget>

namespace {

class SetupInsertFieldsTest : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    // A PCI board record: the program opens a new analyzer setup for it.
    CSetupDoc* NewPciSetup()
    {
        HwInfo_T r = MakeInitialHwInfo();
        r.kind = kHwInfoKind;
        r.productType = kProductXmc;
        r.capabilityFlags = kHwCapSimulator;
        r.busType = 0;
        r.clockPeriodPs = 30000;
        r.mainFpgaState = 1;
        r.carrierFpgaState = 1;
        auto* m = new CMessage(HOST_CMD_BOARD_INFO, 0, sizeof r, &r);
        if (!Frame()->OnDeviceMessage(m))
            delete m;
        uikit::DocTemplate* setups = app->GetDocTemplate(res::IDR_SETUP);
        return setups->Documents().empty() ? nullptr : dynamic_cast<CSetupDoc*>(setups->Documents()[0].get());
    }
};

TEST_F(SetupInsertFieldsTest, TheEventGridsInsertFieldsOpensTheInsertFieldColumnDialog)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetSetupView(), nullptr);
    CEventView* events = doc->GetSetupView()->GetEventView(0);
    ASSERT_NE(events, nullptr);
    CEventPatternInterface* patterns = doc->GetEventPatternInterface();
    const int before = patterns->GetFieldCount(0, 0);

    std::string offered;
    modalAnswer = [&offered](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertFieldColumnDlg*>(&dialog);
        if (!insert || insert->List()->count() == 0)
            return QDialog::Rejected;
        insert->List()->clearSelection();
        insert->List()->item(0)->setSelected(true);
        offered = insert->List()->item(0)->text().toStdString();
        insert->accept();
        return dialog.result();
    };
    events->OnCommand(CEventView::kCmdInsertFields);
    ASSERT_FALSE(offered.empty()) << "the insert field column dialog did not open";
    EXPECT_EQ(patterns->GetFieldCount(0, 0), before + 1);
    EXPECT_TRUE(doc->IsModified());

    // Cancelled: nothing changes.
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    events->OnCommand(CEventView::kCmdInsertFields);
    EXPECT_EQ(patterns->GetFieldCount(0, 0), before + 1);
}

} // namespace
