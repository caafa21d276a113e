// The jump dialog through its widgets: its units and texts with and without
// packet mode, the members shown and read back, the kind chosen by focus,
// and numbers that do not parse.

#include "trace/ui/CJumpLineTimeDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Drives the jump dialog through a modal responder that reads and sets its widgets while DoModal
// runs. Members set beforehand appear in the widgets, and an accept parses the texts back into
// them or raises a message box and leaves the dialog open. The fixture answers those boxes with OK
// and keeps them in boxes, so a test can count refusals and compare their texts. Both responders
// are global, and the message box one captures the fixture, so TearDown removes them before the
// fixture is gone.
struct JumpDialog : ::testing::Test {
    std::vector<uikit::MessageBoxRequest> boxes;
    void SetUp() override
    {
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return uikit::IDOK;
        });
    }
    void TearDown() override
    {
        uikit::SetModalResponder({});
        uikit::SetMessageBoxResponder({});
    }
    static QStringList Units(QComboBox* c)
    {
        QStringList units;
        for (int i = 0; i < c->count(); ++i)
            units << c->itemText(i);
        return units;
    }
};

TEST_F(JumpDialog, UnitsAndTextsWithAndWithoutPacketMode)
{
    for (int packet : {0, 1}) {
        CJumpLineTimeDlg dlg;
        dlg.m_bPacketMode = packet;
        QStringList abs, rel;
        QString first, second, third;
        uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
            abs = Units(dlg.AbsUnitCombo());
            rel = Units(dlg.RelUnitCombo());
            first = dlg.KindButton(0)->text();
            second = dlg.KindButton(1)->text();
            third = dlg.KindButton(2)->text();
            // The widgets are only read here, so ending with Rejected is enough; no text has to
            // parse.
            return QDialog::Rejected;
        });
        EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
        // Packet mode changes only the last of the eight units, index 7, in both combos.
        const QString last = packet ? "symbols" : "clocks";
        const QStringList units = {"ns", "us", "ms", "s", "minutes", "hours", "days", last};
        EXPECT_EQ(abs, units) << packet;
        EXPECT_EQ(rel, units) << packet;
        EXPECT_EQ(first, packet ? "Absolute &Packet" : "Absolute &Line");
        EXPECT_EQ(second, packet ? "&Relative Packet" : "&Relative Line");
        EXPECT_EQ(third, "Absolute &Time");
        EXPECT_EQ(dlg.windowTitle(), "Jump to Line/Time");
    }
}

TEST_F(JumpDialog, ShowsTheMembersAndReadsThemBack)
{
    CJumpLineTimeDlg dlg;
    EXPECT_EQ(dlg.m_nJumpKind, -1);
    EXPECT_EQ(dlg.m_nAbsTimeUnit, 2);
    dlg.m_nJumpKind = 2;
    dlg.m_nAbsLine = -7;
    dlg.m_nRelLine = 100;
    dlg.m_dAbsTime = 2.5;
    dlg.m_dRelTime = 1;
    dlg.m_nAbsTimeUnit = 1;
    dlg.m_nRelTimeUnit = 3;
    QStringList shown;
    int unitA = -1, unitR = -1;
    bool kind2 = false;
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
        shown << dlg.AbsLineEdit()->text() << dlg.RelLineEdit()->text() << dlg.AbsTimeEdit()->text()
              << dlg.RelTimeEdit()->text();
        unitA = dlg.AbsUnitCombo()->currentIndex();
        unitR = dlg.RelUnitCombo()->currentIndex();
        kind2 = dlg.KindButton(2)->isChecked();
        // Kind 3 uses the relative time, yet the absolute line changed below is read back as well:
        // accept takes over the fields whatever kind is chosen.
        dlg.KindButton(3)->setChecked(true);
        dlg.RelTimeEdit()->setText("-0.5");
        dlg.RelUnitCombo()->setCurrentIndex(7);
        // Blanks around a number are tolerated: " 12 " is read as 12.
        dlg.AbsLineEdit()->setText(" 12 ");
        dlg.accept();
        return dlg.result();
    });
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(shown, (QStringList{"-7", "100", "2.5", "1"}));
    EXPECT_EQ(unitA, 1);
    EXPECT_EQ(unitR, 3);
    EXPECT_TRUE(kind2);
    EXPECT_EQ(dlg.m_nJumpKind, 3);
    EXPECT_EQ(dlg.m_dRelTime, -0.5);
    EXPECT_EQ(dlg.m_nRelTimeUnit, 7);
    EXPECT_EQ(dlg.m_nAbsLine, 12);
    EXPECT_EQ(dlg.m_dAbsTime, 2.5);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(JumpDialog, NumbersThatDoNotParseAreRefused)
{
    struct Case {
        int field;   // 0 abs line, 1 rel line, 2 abs time, 3 rel time
        QString text;
        std::string message;
    };
    // The third text is an integer but exceeds 32 bits, "1e" lacks its exponent digits, and "inf"
    // is refused although C number parsing accepts it.
    const Case cases[] = {
        {0, "1.5", "Please enter an integer."},
        {0, "", "Please enter an integer."},
        {1, "99999999999", "Please enter an integer."},
        {2, "x", "Please enter a number."},
        {3, "1e", "Please enter a number."},
        {3, "inf", "Please enter a number."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        CJumpLineTimeDlg dlg;
        // Kind 0 stays chosen in each case, so a bad text is refused even in a field that the
        // chosen kind does not use.
        dlg.m_nJumpKind = 0;
        dlg.m_nAbsLine = 4;
        bool stayed = false;
        uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
            QLineEdit* edits[4] = {dlg.AbsLineEdit(), dlg.RelLineEdit(), dlg.AbsTimeEdit(), dlg.RelTimeEdit()};
            edits[c.field]->setText(c.text);
            dlg.accept();
            // Sampled before the responder returns: an accept that passed would already have set
            // the result to Accepted.
            stayed = dlg.result() != QDialog::Accepted;
            // The refused accept left the dialog open, so this result ends the modal run.
            return QDialog::Rejected;
        });
        dlg.DoModal();
        EXPECT_TRUE(stayed) << c.text.toStdString();
        ASSERT_EQ(boxes.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(dlg.m_nAbsLine, 4);   // the members keep their values
    }
}

TEST_F(JumpDialog, FocusOnAFieldChoosesItsKindButNotTheFirstFocus)
{
    CJumpLineTimeDlg dlg;
    dlg.m_nJumpKind = 3;
    std::vector<int> kinds;
    // Gives the kind whose button is checked, or -1 when none is.
    const auto checked = [&] {
        for (int k = 0; k < 4; ++k)
            if (dlg.KindButton(k)->isChecked())
                return k;
        return -1;
    };
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
        const auto focus = [&](QWidget* w) {
            // The event is sent straight to the widget, so the test does not depend on the window
            // system giving the dialog real focus.
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(w, &in);
            kinds.push_back(checked());
        };
        focus(dlg.AbsLineEdit());   // the first focus at start-up
        focus(dlg.RelLineEdit());
        focus(dlg.AbsUnitCombo());
        focus(dlg.RelTimeEdit());
        // The same field as the first focus, now choosing kind 0: it is the first event that is
        // ignored, not this field.
        focus(dlg.AbsLineEdit());
        focus(dlg.AbsTimeEdit());
        focus(dlg.RelUnitCombo());
        return QDialog::Rejected;
    });
    dlg.DoModal();
    // The leading 3 is the preset kind surviving the first focus. After it, line fields give 0 or
    // 1, and a time field and its unit combo give the same kind: 2 for absolute, 3 for relative.
    EXPECT_EQ(kinds, (std::vector<int>{3, 1, 2, 3, 0, 2, 3}));
}

} // namespace
