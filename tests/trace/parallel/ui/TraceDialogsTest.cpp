// The shared trace dialogs through their widgets: the information choice
// and text, the options page and the save-range dialog.

#include "appbase/FrameServices.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "trace/ui/CTraceInfoDlg.h"
#include "trace/ui/CTraceInfoViewDlg.h"
#include "trace/ui/CTraceOptionPropSheet.h"
#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class DialogServices : public appbase::IFrameServices {
public:
    HwInfo_T GetHwInfo() override
    {
        // The record is built anew at each call, so a test can change busType between two dialogs.
        HwInfo_T record = MakeInitialHwInfo();
        record.busType = busType;
        return record;
    }
    int busType = 0;
};

struct TraceDialogs : ::testing::Test {
    DialogServices services;
    std::vector<uikit::MessageBoxRequest> boxes;

    void SetUp() override
    {
        appbase::SetFrameServices(&services);
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return uikit::IDOK;
        });
    }
    void TearDown() override
    {
        uikit::SetModalResponder({});
        uikit::SetMessageBoxResponder({});
        appbase::SetFrameServices(nullptr);
    }
};

TEST_F(TraceDialogs, InfoChoicePersistsAndCancelKeepsIt)
{
    // First use: only the setup checked.
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& dlg = static_cast<CTraceInfoDlg&>(d);
        EXPECT_TRUE(dlg.SetupBox()->isChecked());
        EXPECT_FALSE(dlg.HwInfoBox()->isChecked());
        EXPECT_FALSE(dlg.StampsBox()->isChecked());
        EXPECT_FALSE(dlg.FileInfoBox()->isChecked());
        EXPECT_EQ(dlg.windowTitle(), "Trace Info");
        dlg.SetupBox()->setChecked(false);
        dlg.StampsBox()->setChecked(true);
        dlg.FileInfoBox()->setChecked(true);
        dlg.accept();
        return dlg.result();
    });
    {
        CTraceInfoDlg dlg;
        EXPECT_EQ(dlg.DoModal(), 1);
        EXPECT_EQ(dlg.showSetup, 0);
        EXPECT_EQ(dlg.showStamps, 1);
        EXPECT_EQ(dlg.showFileInfo, 1);
    }
    // The fallback 9 is neither 0 nor 1, so a key that was never written fails the comparison.
    EXPECT_EQ(services.GetProfileInt("TraceInfoDlg", "Stamps", 9), 1u);
    EXPECT_EQ(services.GetProfileInt("TraceInfoDlg", "Setup", 9), 0u);

    // Cancel after changing the boxes leaves the stored choice.
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& dlg = static_cast<CTraceInfoDlg&>(d);
        EXPECT_FALSE(dlg.SetupBox()->isChecked());
        EXPECT_TRUE(dlg.StampsBox()->isChecked());
        EXPECT_TRUE(dlg.FileInfoBox()->isChecked());
        // The first accept stored HwInfo as 0; this change followed by reject must not turn it
        // into 1.
        dlg.HwInfoBox()->setChecked(true);
        dlg.reject();
        return dlg.result();
    });
    CTraceInfoDlg again;
    EXPECT_EQ(again.DoModal(), 0);
    EXPECT_EQ(services.GetProfileInt("TraceInfoDlg", "HwInfo", 9), 0u);
    EXPECT_EQ(again.showHwInfo, 0);
}

TEST_F(TraceDialogs, InfoViewShowsLinesFixedPitchAndGrows)
{
    CTraceInfoViewDlg dlg;
    dlg.text = "line one\nline two\n";
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& view = static_cast<CTraceInfoViewDlg&>(d);
        // The text ends in a newline, which opens a third, empty block.
        EXPECT_EQ(view.TextWindow()->document()->blockCount(), 3);
        EXPECT_EQ(view.TextWindow()->document()->findBlockByNumber(1).text(), "line two");
        EXPECT_TRUE(view.TextWindow()->isReadOnly());
        EXPECT_TRUE(view.TextWindow()->font().fixedPitch());
        view.resize(400, 300);
        // Lets the resize and layout events run, since the geometry measured next is otherwise
        // still the old one.
        QApplication::processEvents();
        const int before = view.TextWindow()->height();
        auto* ok = view.findChild<QPushButton*>();
        // The button's centre in thousandths of the dialog width, so positions at 400 and 800
        // pixels can be compared. The tolerance of 20 below is two percent and absorbs pixel
        // rounding.
        const int okCentreBefore = ok->geometry().center().x() * 1000 / view.width();
        view.resize(800, 600);
        QApplication::processEvents();
        // The dialog grew by 300 pixels in height, and more than 200 of them must go to the text.
        EXPECT_GT(view.TextWindow()->height(), before + 200);
        EXPECT_NEAR(ok->geometry().center().x() * 1000 / view.width(), okCentreBefore, 20);
        view.accept();
        return view.result();
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    // The last width, 800, is stored when the dialog ends, not the 400 it had before.
    EXPECT_EQ(services.GetProfileInt("TraceInfoViewDlg", "Width", 0), 800u);
}

TEST_F(TraceDialogs, OptionsPageVmeDisablesTheClocksChoiceOnly)
{
    struct Case {
        int page;
        int bus;
        bool timeEnabled;
        bool hasRuler;
    };
    // Bus 2 blocks the time group on page 233 but not on page 374, which has no ruler group and
    // labels button 1207 "&Symbols". The middle case shows that page 233 is open on another bus.
    for (const Case c : {Case{233, 2, false, true}, Case{233, 0, true, true}, Case{374, 2, true, false}}) {
        // Set before the sheet and the page are built, so they see this case's bus whenever they
        // ask for it.
        services.busType = c.bus;
        CTraceOptionPropSheet sheet("Trace Options", nullptr, 0);
        // The sheet's widgets own the page.
        auto& page = *new CTraceOptionTimeUnitsPropPg(c.page);
        // Time unit 1 corresponds to button 1208 and ruler unit 0 to button 1209; the checks below
        // expect these two to be checked, 1208 even while its group is disabled.
        page.timeUnits = 1;
        page.rulerUnits = 0;
        sheet.AddPage(&page);
        uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
            EXPECT_EQ(page.TimeGroup()->isEnabled(), c.timeEnabled) << c.page << " " << c.bus;
            EXPECT_EQ(page.Button(1207)->isEnabled(), c.timeEnabled);
            EXPECT_TRUE(page.Button(1208)->isChecked());
            EXPECT_EQ(page.RulerGroup() != nullptr, c.hasRuler);
            if (c.hasRuler) {
                EXPECT_TRUE(page.RulerGroup()->isEnabled());
                EXPECT_TRUE(page.Button(1209)->isChecked());
                page.Button(1210)->setChecked(true);
            } else {
                EXPECT_EQ(page.Button(1207)->text(), "&Symbols");
            }
            // Changed only where the group is enabled; with it disabled, accept must hand back the
            // original 1.
            if (c.timeEnabled)
                page.Button(1207)->setChecked(true);
            static_cast<uikit::PropertySheet&>(d).accept();
            return d.result();
        });
        EXPECT_EQ(sheet.DoModal(), 1);
        // Page 233 on bus 2 ends with time 1 and ruler 1, on bus 0 with 0 and 1, and page 374 with
        // 0 and 0. The page is read while sheet is in scope because the sheet's widgets own it.
        EXPECT_EQ(page.timeUnits, c.timeEnabled ? 0 : 1);
        EXPECT_EQ(page.rulerUnits, c.hasRuler ? 1 : 0);
    }
}

TEST_F(TraceDialogs, OptionsCancelLeavesTheSettings)
{
    CTraceOptionPropSheet sheet("Trace Options", nullptr, 0);
    auto& page = *new CTraceOptionTimeUnitsPropPg(233);
    page.timeUnits = 0;
    page.rulerUnits = 1;
    sheet.AddPage(&page);
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        // Both buttons are the opposite of the settings given, so either value would change if
        // cancel wrote the widgets back.
        page.Button(1208)->setChecked(true);
        page.Button(1209)->setChecked(true);
        d.reject();
        return d.result();
    });
    EXPECT_EQ(sheet.DoModal(), 0);
    EXPECT_EQ(page.timeUnits, 0);
    EXPECT_EQ(page.rulerUnits, 1);
}

TEST_F(TraceDialogs, SaveRangeToBelowFromStaysOpen)
{
    CSaveTraceLinesDlg dlg;
    // Range 0 checks "All"; the text set in the From field below moves it to 2, the From-To
    // choice.
    dlg.range = 0;
    dlg.lowest = -10;
    dlg.highest = 10;
    bool stayedOpen = false;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto& s = static_cast<CSaveTraceLinesDlg&>(d);
        EXPECT_EQ(s.windowTitle(), "Save Trace Lines");
        s.FromEdit()->setText("5");   // typing selects "From line"
        EXPECT_TRUE(s.FromButton()->isChecked());
        EXPECT_FALSE(s.AllButton()->isChecked());
        s.ToEdit()->setText("4");
        s.accept();
        // The result stays 0 until the dialog is done, so this tells that the accept with To 4
        // below From 5 was refused.
        stayedOpen = s.result() == 0;
        // The offending text is left selected, ready to be typed over.
        EXPECT_TRUE(s.ToEdit()->hasSelectedText());
        s.ToEdit()->setText("5");   // To equal to From is taken
        s.accept();
        return s.result();
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_TRUE(stayedOpen);
    // Two accepts but one box: the second attempt, 5 to 5, passes without a message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "To line index can not be less than From line index");
    EXPECT_EQ(dlg.range, 2);
    EXPECT_EQ(dlg.from, 5);
    EXPECT_EQ(dlg.to, 5);
}

TEST_F(TraceDialogs, SaveRangeAllReturnsTheRangePassedIn)
{
    CSaveTraceLinesDlg dlg("Print Trace Lines");
    dlg.range = 2;
    dlg.from = -3;
    dlg.to = 7;
    dlg.lowest = -3;
    dlg.highest = 7;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto& s = static_cast<CSaveTraceLinesDlg&>(d);
        EXPECT_EQ(s.windowTitle(), "Print Trace Lines");
        s.FromEdit()->setText("1");
        s.ToEdit()->setText("2");
        // Has to follow the two edits, because typing into From switches the choice away from
        // "All".
        s.AllButton()->setChecked(true);
        s.accept();
        return s.result();
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.range, 0);
    // The typed 1 and 2 are dropped with "All" chosen; the limits passed in come back.
    EXPECT_EQ(dlg.from, -3);
    EXPECT_EQ(dlg.to, 7);
}

TEST_F(TraceDialogs, SaveRangeOutsideTheLimitsAndCancel)
{
    CSaveTraceLinesDlg dlg;
    dlg.range = 2;
    dlg.lowest = 0;
    dlg.highest = 0;   // a one-line trace with the trigger on it
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto& s = static_cast<CSaveTraceLinesDlg&>(d);
        // With both limits at 0 the only valid index is 0, so 1 is refused by the range check.
        s.ToEdit()->setText("1");
        s.accept();
        EXPECT_EQ(s.result(), 0);
        d.reject();
        return d.result();
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter an integer between 0 and 0.");
    EXPECT_EQ(dlg.to, 0);   // cancel: the members keep what the caller set
}

TEST_F(TraceDialogs, SaveRangePayloadControls)
{
    struct Case {
        bool packets, payloadOptions, noPayloadOptions, shown;
    };
    // The controls appear only with packets and payloadOptions set and noPayloadOptions clear; the
    // first three cases each break one of these conditions.
    for (const Case c : {Case{false, true, false, false}, Case{true, false, false, false}, Case{true, true, true, false},
                         Case{true, true, false, true}}) {
        CSaveTraceLinesDlg dlg("Save Trace Packets");
        dlg.range = 0;
        dlg.packets = c.packets;
        dlg.payloadOptions = c.payloadOptions;
        dlg.noPayloadOptions = c.noPayloadOptions;
        uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
            auto& s = static_cast<CSaveTraceLinesDlg&>(d);
            // isVisible is true only for a widget really on screen, so the last case also relies
            // on the dialog being shown before the responder runs.
            EXPECT_EQ(s.PayloadEdit()->isVisible(), c.shown);
            EXPECT_EQ(s.WrapBox()->isVisible(), c.shown);
            EXPECT_EQ(s.FromButton()->text(), c.packets ? "&From Packet:" : "&From line: ");
            EXPECT_EQ(s.ToLabel()->text(), c.packets ? "&To Packet:" : "&To line: ");
            d.reject();
            return d.result();
        });
        dlg.DoModal();
    }
}

} // namespace
