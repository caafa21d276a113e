// The log bars in their panes: the context menu names its bar to the main
// window and ends with the docking items, which go to the main window as
// commands; a floating bar's window shows the bar's icon. The trigger
// dialog's tooltips follow the program's dialog tooltip option.
#include "LogBarFixture.h"

#include "appbase/FrameServices.h"
#include "uikit/DockingMenuItems.h"
#include "panes/logs/ui/CIpmiLog.h"
#include "panes/logs/ui/CIpmiTriggerSettingsDlg.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/logs/ui/LogBarIcon.h"
#include "panes/logs/ui/CBinEdit.h"
#include "panes/logs/ui/CGaEdit.h"
#include "panes/logs/ui/CRwEdit.h"
#include "grid/ui/CHexEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>

namespace {

using logtest::LogBarFixture;

// The window owns the pane and the pane owns the bar, so the raw pointers here and in the tests
// are valid just as long as window_ holds that window.
class LogBarDockingTest : public LogBarFixture {
protected:
    // The bar in a pane of a main window; the main window records which bar
    // named itself and the commands it was sent.
    template <class Bar>
    Bar* MakeBar(const char* key, unsigned id)
    {
        // A second call in the same test destroys the earlier window with its pane and bar, so a
        // bar pointer from the first call must not be used after it. The lists named_ and
        // commands_ are not emptied.
        window_ = std::make_unique<QMainWindow>();
        pane_ = new QDockWidget(QStringLiteral("Pane"), window_.get());
        window_->addDockWidget(Qt::BottomDockWidgetArea, pane_);
        logs::LogBarServices s = Services(key);
        s.barId = id;
        s.setContextBarId = [this](unsigned bar) { named_.push_back(bar); };
        s.command = [this](unsigned command) {
            // The command is recorded and reported as done, but nothing is carried out: a test
            // that needs a floating or locked pane has to change pane_ itself.
            commands_.push_back(command);
            return true;
        };
        auto* bar = new Bar(std::move(s), pane_);
        pane_->setWidget(bar);
        window_->show();
        return bar;
    }
    static QStringList Captions(QMenu* menu)
    {
        QStringList out;
        // Hidden items are left out, so the list is what a user would see; the captions keep their
        // & mnemonic marks.
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) out << a->text();
        return out;
    }
    void TearDown() override
    {
        // The bar holds a plain pointer to the settings store, which the base class frees, so the
        // window and its bar have to go first.
        window_.reset();
        LogBarFixture::TearDown();
    }
    std::unique_ptr<QMainWindow> window_;
    QDockWidget* pane_ = nullptr;
    std::vector<unsigned> named_;
    std::vector<unsigned> commands_;
};

TEST_F(LogBarDockingTest, StatusMenuNamesItsBarAndSendsTheDockingCommands)
{
    CStatusLog* bar = MakeBar<CStatusLog>("StatusLog", 34015);
    EXPECT_TRUE(named_.empty()) << "named only when its menu shows";
    QMenu* menu = bar->ContextMenu();
    // Emitted by hand, this runs what the bar does when its menu opens without putting a popup on
    // the screen.
    emit menu->aboutToShow();
    EXPECT_EQ(named_, (std::vector<unsigned>{34015}));
    EXPECT_EQ(Captions(menu), (QStringList{"&Copy", "C&lear history", "&Move Window to Top When Updated",
                                           "&Options...", "Float as MDI Window", "Allow docking", "Hide"}));
    EXPECT_TRUE(bar->Docking().AllowDockingAction()->isChecked());
    bar->Docking().HideAction()->trigger();
    bar->Docking().FloatAction()->trigger();
    bar->Docking().AllowDockingAction()->trigger();
    // The codes follow the order of the clicks above: 26432 hides, 26433 floats, 26431 switches
    // docking.
    EXPECT_EQ(commands_, (std::vector<unsigned>{26432, 26433, 26431}));

    // Floating: no "Float as MDI Window"; docking off shows unchecked.
    pane_->setFloating(true);
    // With no allowed area the pane cannot be docked anywhere, and this is what the menu has to
    // show as docking switched off.
    pane_->setAllowedAreas(Qt::NoDockWidgetArea);
    // The menu was filled for a docked pane, so it has to be told again that it is about to show
    // before the items follow the new state.
    emit menu->aboutToShow();
    EXPECT_FALSE(bar->Docking().FloatAction()->isVisible());
    EXPECT_TRUE(bar->Docking().AllowDockingAction()->isVisible());
    EXPECT_FALSE(bar->Docking().AllowDockingAction()->isChecked());
}

TEST_F(LogBarDockingTest, IpmiMenuEndsWithTheDockingItemsAndNamesItsBar)
{
    CIpmiLog* bar = MakeBar<CIpmiLog>("IpmiLog", 34330);
    QMenu* menu = bar->ContextMenu();
    emit menu->aboutToShow();
    EXPECT_EQ(named_, (std::vector<unsigned>{34330}));
    const QStringList captions = Captions(menu);
    ASSERT_GE(captions.size(), 3);
    EXPECT_EQ(captions.mid(captions.size() - 4),
              (QStringList{"&Options...", "Float as MDI Window", "Allow docking", "Hide"}));
    bar->Docking().HideAction()->trigger();
    EXPECT_EQ(commands_, (std::vector<unsigned>{26432}));
}

TEST_F(LogBarDockingTest, WithoutAPaneTheMenuHasNoDockingItems)
{
    // Made on the stack with no pane around it, so there is nothing that the docking items could
    // act on.
    CStatusLog bar(Services("StatusLog"));
    QMenu* menu = bar.ContextMenu();
    emit menu->aboutToShow();
    EXPECT_FALSE(Captions(menu).contains("Hide"));
    EXPECT_FALSE(Captions(menu).contains("Allow docking"));
}

TEST_F(LogBarDockingTest, AFloatingBarShowsItsIconLargeAndSmall)
{
    const struct {
        bool ipmi;
        unsigned icon;
    } cases[] = {{false, logs::kStatusLogIcon}, {true, logs::kIpmiLogIcon}};
    for (const auto& c : cases) {
        // The returned bar is not needed, since the pane owns it and the checks below look at the
        // pane's window icon.
        if (c.ipmi)
            MakeBar<CIpmiLog>("IpmiLog", 34330);
        else
            MakeBar<CStatusLog>("StatusLog", 34015);
        pane_->setFloating(true);
        // Lets the events of the float be handled before the icon is read.
        Turn();
        const QIcon shown = pane_->windowIcon();
        const QList<QSize> sizes = shown.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16))) << c.icon;
        EXPECT_TRUE(sizes.contains(QSize(32, 32))) << c.icon;
        // QIcon has no comparison of its own, so the drawn pixels are compared.
        EXPECT_EQ(shown.pixmap(16).toImage(), logs::LogBarIcon(c.icon).pixmap(16).toImage()) << c.icon;
    }
    // The two bars' icons differ; an unknown id has none.
    EXPECT_NE(logs::LogBarIcon(logs::kStatusLogIcon).pixmap(32).toImage(),
              logs::LogBarIcon(logs::kIpmiLogIcon).pixmap(32).toImage());
    EXPECT_TRUE(logs::LogBarIcon(155).isNull());
}

// The program's dialog tooltip option, as the dialogs ask it.
class TipServices : public appbase::IFrameServices {
public:
    bool GetDialogToolTips() override { return tips; }
    bool tips = false;
};

TEST(TriggerDialogToolTips, EachControlAndLabelOfTheTableWhenTheOptionIsOn)
{
    TipServices services;
    // The global pointer refers to a local object, so it must be cleared before this function
    // returns. The checks below are EXPECT and not ASSERT for the same reason: a failing row does
    // not skip the reset at the end.
    appbase::SetFrameServices(&services);
    for (bool tips : {false, true}) {
        for (bool rightAlign : {false, true}) {
            // Set before the dialog is made, and a new dialog is made for each of the four
            // combinations, so no tip is carried over from the previous pass.
            services.tips = tips;
            CIpmiTriggerSettingsDlg dialog;
            dialog.SetRightAlign(rightAlign);
            dialog.show();
            // Finds a label by its exact text, including the leading space of " Dir:". If there is
            // none, the answer is a text that fails both ways: it is not empty when tips are off
            // and has no width when they are on.
            const auto labelTip = [&dialog](const char* text) {
                for (QLabel* l : dialog.findChildren<QLabel*>())
                    if (l->text() == QString::fromUtf8(text)) return l->toolTip();
                return QStringLiteral("(no label)");
            };
            const struct {
                QString got;
                const char* want;
            } rows[] = {
                {dialog.HaltBox()->toolTip(), "Stop logging when trigger occur"},
                {dialog.DataBox()->toolTip(), "Trigger on IPMI data"},
                {labelTip("Addr:"), "IPMI data Slave Address"},
                {dialog.AddressEdit()->toolTip(),
                 rightAlign ? "IPMI data 7 bit Slave Address (Right Aligned)" : "IPMI data Slave Address"},
                {labelTip(" Dir:"), "IPMI data direction"},
                {dialog.DirectionEdit()->toolTip(), "IPMI data direction"},
                {labelTip("Value:"), "IPMI data value"},
                {dialog.ValueEdit()->toolTip(), "IPMI data value"},
                {dialog.Event1Box()->toolTip(), "Trigger on ENABLE#"},
                {labelTip("ENABLE#:"), "Enable signal, ENABLE#"},
                {dialog.EnableEdit()->toolTip(), "Enable signal, ENABLE#"},
                {dialog.Event2Box()->toolTip(), "Trigger on Event (GA, PS0#, PS1#)"},
                {labelTip("GA:"), "Graphical Address, GA"},
                {dialog.GaEdit()->toolTip(), "Graphical Address, GA\nG - Grounded\nU - Unconnected\n"
                                             "P - Pulled up to Management Power\nX - Don't care"},
                {labelTip("PS0#:"), "Present signal, PS0#"},
                {dialog.Ps0Edit()->toolTip(), "Present signal, PS0#"},
                {labelTip("PS1#:"), "Present signal, PS1#"},
                {dialog.Ps1Edit()->toolTip(), "Present signal, PS1#"},
                {dialog.ResetBox()->toolTip(), "Trigger on Reset"},
            };
            for (const auto& r : rows) {
                SCOPED_TRACE(testing::Message() << r.want << " tips " << tips << " right " << rightAlign);
                // With the option off the tip has to be entirely empty, so that not even an empty
                // frame of rich text pops up.
                if (!tips) {
                    EXPECT_TRUE(r.got.isEmpty()) << r.got.toStdString();
                    continue;
                }
                // Shown as rich text at most 300 pixels wide.
                EXPECT_TRUE(r.got.contains(QStringLiteral("width:300px"))) << r.got.toStdString();
                QString plain = r.got;
                // Takes the rich text back to the plain wording of the table. Tags vanish without
                // a trace, so the line breaks of the GA tip must be real newline characters to
                // match.
                plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
                plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                plain.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
                plain.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
                EXPECT_EQ(plain.toStdString(), r.want);
            }
        }
    }
    appbase::SetFrameServices(nullptr);
}

} // namespace
