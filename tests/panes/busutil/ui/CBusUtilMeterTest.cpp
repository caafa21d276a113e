// The bus utilization pane offscreen: meters and their layout, the text
// view, utilization replies and the options sheet.

#include "panes/busutil/ui/CBusUtilMeter.h"
#include "panes/busutil/ui/CBusUtilPropSheet.h"
#include "panes/busutil/ui/CBusUtilViewPropPg.h"
#include "panes/meters/MeterLayout.h"
#include "panes/meters/ui/C3DMeterCtrl.h"

#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a CBusUtilMeter in a dock that is never put on screen and reads back its meters, list,
// titles and stored settings. The fixture gives the pane a store in a temporary directory and a
// callback that returns status_. A test sets up both, builds the pane with MakePane, and later
// changes status_ and calls ArrangeChildren or OnUtilizationData to make the pane follow. The
// options test answers the modal sheet through a responder in place of a user.
constexpr const char* kKey = "Software\\TRELAX\\Quorbit5\\BusUtilMeter";
const meters::MeterStatus kBus{1, 0, 0, false};
const meters::MeterStatus kLink4{1, 4, 4, false};

// Each test gets its own settings file, so values stored by one test cannot replace the defaults
// another relies on.
class BusUtilPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qb_busutil.XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array,
        // not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        store_ = std::make_unique<plat::SettingsStore>(dir_ + "/settings.reg");
    }
    void TearDown() override
    {
        // The responder lives outside the fixture; left in place, it would answer dialogs of a
        // later test.
        uikit::SetModalResponder({});
        // The dock owns the pane and deletes it, so the raw pointer is dropped first. The store
        // goes after the dock because the pane was built with a reference to it, and the directory
        // goes last because it holds the store's file.
        pane_ = nullptr;
        dock_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Can be called again within a test: assigning dock_ deletes the former dock together with its
    // pane. Settings have to be stored before the call for the new pane to start with them.
    void MakePane(int width = 600, int height = 200)
    {
        dock_ = std::make_unique<QDockWidget>("Bus Utilization");
        pane_ = new CBusUtilMeter(*store_, kKey, [this] { return status_; }, dock_.get());
        dock_->setWidget(pane_);
        pane_->resize(width, height);
        // Qt holds back resize events while a widget is not visible, so the layout is asked for
        // directly.
        pane_->ArrangeChildren();
    }
    // Goes through direction 0 before 1 and utilization before efficiency, the same order as the
    // places in the layout. It asks isHidden because isVisible is false for children of a dock
    // that is not on screen.
    std::vector<C3DMeterCtrl*> Shown() const
    {
        std::vector<C3DMeterCtrl*> shown;
        for (int d = 0; d < 2; ++d)
            for (int k = 0; k < 2; ++k)
                if (!pane_->Meter(d, k)->isHidden()) shown.push_back(pane_->Meter(d, k));
        return shown;
    }
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < pane_->List()->topLevelItemCount(); ++i)
            texts.push_back(pane_->List()->topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    static busutil::UtilizationReply Reply(busutil::DirectionCounts up) { return {1, {up, {}}}; }

    std::string dir_;
    std::unique_ptr<plat::SettingsStore> store_;
    meters::MeterStatus status_ = kBus;
    std::unique_ptr<QDockWidget> dock_;
    CBusUtilMeter* pane_ = nullptr;
};

TEST_F(BusUtilPane, MeterCountsAndPlaces)
{
    // The count in shown is the number of enabled kinds, doubled on a link. The first arrow is 0
    // on a bus and 1, for Up, on a link.
    struct { meters::MeterStatus status; int utilization, efficiency; int shown; int arrowOfFirst; } cases[] = {
        {kBus, 1, 1, 2, 0},  {kBus, 0, 1, 1, 0},  {kBus, 1, 0, 1, 0},   {kBus, 0, 0, 0, 0},
        {kLink4, 1, 1, 4, 1}, {kLink4, 0, 1, 2, 1}, {kLink4, 1, 0, 2, 1},
    };
    for (const auto& c : cases) {
        store_->SetDword(kKey, "bUtilization", c.utilization);
        store_->SetDword(kKey, "bEfficiency", c.efficiency);
        status_ = c.status;
        MakePane();
        const std::vector<C3DMeterCtrl*> shown = Shown();
        // Fatal on a mismatch, because the loop below indexes the vector up to c.shown.
        ASSERT_EQ(static_cast<int>(shown.size()), c.shown) << c.utilization << c.efficiency << c.status.busType;
        const meters::MeterRect client{0, 0, pane_->width(), pane_->height()};
        for (int i = 0; i < c.shown; ++i) {
            // Places are counted among the shown meters alone, so a hidden one leaves no gap: with
            // only efficiency on a link, Up takes place 0 of 2 and Down place 1 of 2.
            const meters::MeterRect r = meters::GetMeterRect(i, c.shown, client);
            EXPECT_EQ(shown[i]->geometry(), QRect(r.left, r.top, r.Width(), r.Height())) << i;
            EXPECT_FALSE(shown[i]->IsInactive());
        }
        // With both kinds switched off the vector is empty, and front or back would be undefined.
        if (c.shown) {
            EXPECT_EQ(shown.front()->GetDirection(), c.arrowOfFirst);
            EXPECT_EQ(shown.back()->GetDirection(), c.status.IsLink() ? 2 : 0);
        }
        EXPECT_TRUE(pane_->List()->isHidden());
        // The dock was created with the bus title, so the link cases show that the pane renames
        // it.
        EXPECT_EQ(dock_->windowTitle().toStdString(), c.status.IsLink() ? "Link Utilization" : "Bus Utilization");
    }
}

TEST_F(BusUtilPane, RepliesMoveTheNeedles)
{
    status_ = kLink4;
    MakePane();
    // On a link by four, Up gets 400/1000/4 = 10 for utilization and 200/400 = 50 for efficiency;
    // Down gets 800/1000/4 = 20.
    pane_->OnUtilizationData({2, {{{1000, 400, 200, 0, 0}, {1000, 800, 400, 0, 0}}}});
    EXPECT_DOUBLE_EQ(pane_->Meter(0, 0)->GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(pane_->Meter(0, 1)->GetValue(), 50.0);
    EXPECT_DOUBLE_EQ(pane_->Meter(1, 0)->GetValue(), 20.0);
    // 20 bytes on a link: the Down meters keep their values.
    pane_->OnUtilizationData(Reply({1000, 200, 200, 0, 0}));
    EXPECT_DOUBLE_EQ(pane_->Meter(0, 0)->GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(pane_->Meter(1, 0)->GetValue(), 20.0);
    EXPECT_EQ(pane_->Meter(0, 0)->GetNeedleColor(), busutil::kNeedleDarkBlue);

    // The link goes down: red needles at 0, still active.
    status_.linkWidth = 0;
    // The same counts gave 5 just before, so the 0 comes from the width alone.
    pane_->OnUtilizationData(Reply({1000, 200, 200, 0, 0}));
    EXPECT_DOUBLE_EQ(pane_->Meter(0, 0)->GetValue(), 0.0);
    EXPECT_EQ(pane_->Meter(0, 0)->GetNeedleColor(), busutil::kNeedleRed);
    EXPECT_FALSE(pane_->Meter(0, 0)->IsInactive());
    EXPECT_EQ(pane_->Meter(0, 0)->ValueText(), "Link Down");

    // Disconnected: every meter inactive at 0.
    status_ = {0, 4, 4, false};
    // No reply follows here: ArrangeChildren has to bring in the new board status by itself.
    pane_->ArrangeChildren();
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(pane_->Meter(d, k)->IsInactive());
            EXPECT_DOUBLE_EQ(pane_->Meter(d, k)->GetValue(), 0.0);
            EXPECT_EQ(pane_->Meter(d, k)->ValueText(), "Not Connected");
        }
}

TEST_F(BusUtilPane, TextViewRowsAndValues)
{
    store_->SetDword(kKey, "nViewType", 1);
    store_->SetDword(kKey, "bAll", 1);
    MakePane();
    EXPECT_FALSE(pane_->List()->isHidden());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(pane_->List()->headerItem()->text(0).toStdString(), "Bus Utilization Meter");
    EXPECT_EQ(pane_->List()->headerItem()->text(1).toStdString(), "Value");
    using V = std::vector<std::string>;
    EXPECT_EQ(Column(0), (V{"Utilization", "Efficiency", "Overhead", "Data Single", "Data Burst", "Retry", "Idle"}));
    pane_->OnUtilizationData(Reply({1000, 500, 400, 100, 50}));
    // Overhead is B - D - R = 500 - 400 - 50 = 50 of 1000, and data single is D - U = 300 of 1000.
    EXPECT_EQ(Column(1), (V{"50.00%", "80.00%", "5.00%", "30.00%", "10.00%", "5.00%", "50.00%"}));
    pane_->OnUtilizationData(Reply({1000, 100, 60, 0, 50}));
    EXPECT_EQ(Column(1)[2], "101.00%") << "an overhead that cannot be";

    status_ = {0, 0, 0, false};
    pane_->ArrangeChildren();
    EXPECT_EQ(Column(1), V(7, "Not Connected"));

    status_ = {1, 4, 0, false};
    pane_->ArrangeChildren();
    // Going from bus to link rebuilds the list: two directions of six rows replace the seven, as a
    // link has no Retry row.
    EXPECT_EQ(Column(1), V(12, "Link Down"));
    EXPECT_EQ(Column(0)[6], "Down Utilization");
    EXPECT_EQ(pane_->Title(), "Link Utilization");
}

TEST_F(BusUtilPane, OptionsApplyAndAreStoredOnOk)
{
    MakePane();
    // The cancelled pass has to come first. The second pass expects the meters radio to be checked
    // again, which holds only if cancelling left the pane as it was.
    for (bool ok : {false, true}) {
        // Runs while OnOptions has the sheet open, and its return value becomes the dialog's
        // result.
        uikit::SetModalResponder([ok](QDialog& dialog) -> std::optional<int> {
            auto* sheet = dynamic_cast<CBusUtilPropSheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            EXPECT_EQ(sheet->windowTitle().toStdString(), "Bus Utilization Meter Options");
            CBusUtilViewPropPg& page = sheet->ViewPage();
            EXPECT_TRUE(page.MetersRadio()->isChecked());
            // Show-all belongs to the text view and the utilization check to the meters, so
            // switching the radio swaps which of them is enabled.
            EXPECT_FALSE(page.ShowAllCheck()->isEnabled());
            page.TextRadio()->setChecked(true);
            EXPECT_TRUE(page.ShowAllCheck()->isEnabled());
            EXPECT_FALSE(page.UtilizationCheck()->isEnabled());
            page.ShowAllCheck()->setChecked(true);
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
        pane_->OnOptions();
        EXPECT_EQ(pane_->ViewType(), ok ? 1 : 0);
        EXPECT_EQ(pane_->ShowAll(), ok);
        EXPECT_EQ(store_->ValueExists(kKey, "nViewType"), ok);
    }
    // The fallback 9 is neither 0 nor 1, so a missing value cannot pass for a stored one.
    EXPECT_EQ(store_->GetDword(kKey, "nViewType", 9), 1u);
    EXPECT_EQ(store_->GetDword(kKey, "bAll", 9), 1u);
    // Options left untouched in the sheet are written too, here with their default of 1.
    EXPECT_EQ(store_->GetDword(kKey, "bUtilization", 9), 1u);
    EXPECT_EQ(store_->GetDword(kKey, "bEfficiency", 9), 1u);
    EXPECT_TRUE(store_->ValueExists("Software\\TRELAX\\Quorbit5\\BusUtilPropSheet", "ActivePage"))
        << "the sheet keeps its page";
    EXPECT_FALSE(pane_->List()->isHidden());
    // Seven rows show that show-all reached the open pane at once; without it a bus lists two.
    EXPECT_EQ(pane_->List()->topLevelItemCount(), 7);
}

} // namespace
