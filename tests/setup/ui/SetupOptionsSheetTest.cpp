// The "Setup Options" sheet through its widgets, per bus: the pages and
// groups shown, the values written back after OK, Cancel, and the Link
// page's switches.

#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupOptionCyclesPropPg.h"
#include "setup/ui/CSetupOptionExternalInputsPropPg.h"
#include "setup/ui/CSetupOptionLinkPropPg.h"
#include "setup/ui/CSetupOptionNotePropPg.h"
#include "setup/ui/CSetupOptionPropSheet.h"
#include "setup/ui/CSetupOptionRunShowPropPg.h"
#include "setup/ui/CSetupOptionsTraceControlPropPg.h"
#include "setup/ui/CSetupView.h"
#include "grid/ui/CSmartEdit.h"
#include "support/BusModels.h"
#include "uikit/ModalDialog.h"
#include "uikit/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Registers the bus models before each test, ahead of the InitForBus call in New, and clears the
// modal responder after it. Run leaves its responder installed when it returns, and that lambda
// refers to locals that are gone by then, so a test must install its own responder before it opens
// another dialog.
class SetupOptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { qbtest::RegisterBusModels(); }
    void TearDown() override { uikit::SetModalResponder({}); }
    static CSetup New(int bus)
    {
        CSetup s;
        s.InitForBus(bus, 0);
        return s;
    }
    // Runs the sheet for (sub, 0) with the action, then OK (true) or Cancel;
    // returns WriteBack's result after OK, false after Cancel.
    static bool Run(CSetup& setup, int sub, const std::function<void(CSetupOptionPropSheet&)>& act, bool ok = true)
    {
        // The interface works on the caller's setup through this pointer, so a test can read the
        // written values from its own object once Run has returned.
        CSetupInterface si(&setup);
        CSetupOptionPropSheet sheet(si, sub, 0, 0, {});
        // The responder plays the user: it runs while DoModal is active, lets the test edit the
        // widgets and then clicks a button. It returns no value because the click already decides
        // what DoModal returns.
        uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
            act(sheet);
            (ok ? sheet.OkButton() : sheet.CancelButton())->click();
            return std::nullopt;
        });
        // After Cancel, WriteBack is not called at all. A false from Run therefore means either
        // Cancel or an OK that changed nothing, and callers tell the two apart by the button they
        // asked for.
        if (sheet.DoModal() != uikit::IDOK)
            return false;
        return sheet.WriteBack();
    }
    static std::vector<QString> PageTitles(CSetupOptionPropSheet& sheet)
    {
        std::vector<QString> titles;
        for (int n = 0; n < sheet.PageCount(); ++n)
            titles.push_back(sheet.Page(n)->Title());
        return titles;
    }
};

// Opens the sheet once per row and leaves it with Cancel, so only the layout is tested. The same
// lambda checks all rows, and what differs between buses stands in the table.
TEST_F(SetupOptionsSheetTest, PagesAndGroupsPerBus)
{
    struct Case {
        int bus, sub;
        std::vector<QString> pages;
        bool timing, traceFull;
        const char* unit;
        int inputs;
        const char* latchHeading;   // null: no latch column
        int runShowDialog;
        const char* showGroup;
    };
    const QString t = QStringLiteral("Trace/Trigger Control"), c = QStringLiteral("Cycles"),
                  e = QStringLiteral("External Inputs"), r = QStringLiteral("Run/Show"), n = QStringLiteral("Note");
    const Case cases[] = {
        {0, 0, {t, c, e, r, n}, false, false, "K Samples", 16, "GNT# Latching", 172, "Trace Show for Standard / Clock Mode"},
        {1, 0, {t, c, e, r, n}, false, false, "K Samples", 16, "GNT# Latching", 172, "Trace Show for Standard / Clock Mode"},
        {3, 0, {t, e, r, n}, false, false, "K Samples", 16, nullptr, 172, "Trace Show for Timing Mode"},
        {3, 1, {t, e, r, n}, true, false, "K Samples", 16, nullptr, 172, "Trace Show for Timing Mode"},
        {100, 0, {t, e, r, n}, false, true, "K Bytes", 6, "Latch on Change", 375, "Default Trace View"},
    };
    for (const Case& k : cases) {
        // Gives each row its own number in failure messages, for example 31 for bus 3 with
        // sub-setup 1 and 1000 for bus 100.
        SCOPED_TRACE(k.bus * 10 + k.sub);
        CSetup setup = New(k.bus);
        Run(setup, k.sub, [&](CSetupOptionPropSheet& sheet) {
            EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Setup Options"));
            EXPECT_EQ(PageTitles(sheet), k.pages);
            // The Cycles page is the fifth one. With four pages CyclesPage() returns null, so it
            // may be used only for a bus that has the page.
            EXPECT_EQ(sheet.CyclesPage() != nullptr, k.pages.size() == 5);
            CSetupOptionsTraceControlPropPg* trace = sheet.TracePage();
            // isVisibleTo asks whether the group would show if the sheet were shown, so the answer
            // does not depend on the sheet being on screen.
            EXPECT_EQ(trace->TimingGroup()->isVisibleTo(&sheet), k.timing);
            EXPECT_EQ(trace->TraceFullGroup()->isVisibleTo(&sheet), k.traceFull);
            EXPECT_EQ(trace->UnitLabel()->text(), QString::fromLatin1(k.unit));
            // The trace size slider: one position per value, or 1024 over the large range.
            auto* slider = trace->findChild<QSlider*>(QStringLiteral("TraceSizeSlider"));
            // A failed ASSERT leaves only this lambda. Run then still clicks Cancel, so the dialog
            // closes and the loop goes on with the next row.
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->maximum(), k.traceFull ? 1024 : 2047);
            EXPECT_EQ(trace->TraceSizeEdit()->Value().Minimum(), k.traceFull ? 32 : 1);
            EXPECT_EQ(trace->TimingCombo()->count(), 14);
            EXPECT_EQ(trace->TimingCombo()->itemText(1), QStringLiteral("116.66"));
            QTableWidget* list = sheet.InputsPage()->List();
            EXPECT_EQ(list->rowCount(), k.inputs);
            // The latch column sits between the signal and the name, so the names are in column 2
            // when it is present. The later test on bus 0 relies on that index.
            EXPECT_EQ(list->columnCount(), k.latchHeading ? 3 : 2);
            if (k.latchHeading) {
                EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QString::fromLatin1(k.latchHeading));
            }
            // Row 5 is the last one on a bus with 6 inputs, so this cell exists in all rows of the
            // table.
            EXPECT_EQ(list->item(5, 0)->text(), QStringLiteral("EXT5"));
            EXPECT_EQ(list->currentRow(), 0);
            EXPECT_EQ(sheet.RunShowPage()->GetDialog(), k.runShowDialog);
            EXPECT_EQ(sheet.RunShowPage()->ShowGroup()->title(), QString::fromLatin1(k.showGroup));
            EXPECT_EQ(sheet.RunShowPage()->ShowButtons()->buttons().size(), k.runShowDialog == 375 ? 5 : 3);
        }, false);
    }
}

TEST_F(SetupOptionsSheetTest, CycleFilterAfterOk)
{
    struct Case {
        int bus;
        std::uint32_t old;
        std::function<void(CSetupOptionPropSheet&)> act;
        std::uint32_t stored;
        bool changed;
    };
    // Unchecking box 0 takes bit 6 away together with bit 0: 0x7F without 0x41 is 0x3E. Untouched,
    // the same value stays 0x7F. Bus 3 has no Cycles page, and there a plain OK turns 0x05 into 0
    // and reports a change.
    const Case cases[] = {
        {0, 0x7F, [](CSetupOptionPropSheet& s) { s.CyclesPage()->BitBox(0)->setChecked(false); }, 0x3E, true},
        {0, 0x7F, [](CSetupOptionPropSheet&) {}, 0x7F, false},
        {100, 0x40, [](CSetupOptionPropSheet& s) { s.TracePage()->TraceFullButton(1)->click(); }, 0, true},
        {100, 0x40, [](CSetupOptionPropSheet&) {}, 0x40, false},
        {3, 0x05, [](CSetupOptionPropSheet&) {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        CSetup setup = New(c.bus);
        setup.SetCycleFilter(c.old);
        EXPECT_EQ(Run(setup, 0, c.act), c.changed);
        EXPECT_EQ(setup.GetCycleFilter(), c.stored);
    }
}

// The steps share one setup and build on each other: Cancel, OK without edits, OK with edits, then
// a change of the notes alone. Reordering them changes what the later expectations see.
TEST_F(SetupOptionsSheetTest, ValuesWrittenBackAndCancel)
{
    CSetup setup = New(0);
    setup.SetExternalInputName(3, "Irq");
    // QPlainTextEdit hands its text back with "\n" between lines, so these notes differ from the
    // widget's text even when nobody edits them. They show that an untouched page is not taken for
    // a change.
    setup.SetNotes("first\r\nsecond");
    // Starts with no latch bit set, so that the mask read at the end comes from the one row
    // checked below.
    setup.SetLatchMask(0);
    const std::uint32_t size = setup.GetTraceSize();
    // Cancel changes nothing.
    EXPECT_FALSE(Run(setup, 0, [](CSetupOptionPropSheet& s) {
        s.TracePage()->TraceSizeEdit()->setText(QStringLiteral("64"));
        s.NotePage()->Edit()->setPlainText(QStringLiteral("other"));
    }, false));
    EXPECT_EQ(setup.GetTraceSize(), size);
    EXPECT_EQ(setup.GetNotes(), "first\r\nsecond");
    // OK without a change keeps the notes' line ends and changes nothing.
    EXPECT_FALSE(Run(setup, 0, [](CSetupOptionPropSheet&) {}));
    EXPECT_EQ(setup.GetNotes(), "first\r\nsecond");
    EXPECT_EQ(setup.GetExternalInputName(3), "Irq");

    EXPECT_TRUE(Run(setup, 0, [](CSetupOptionPropSheet& s) {
        QTableWidget* list = s.InputsPage()->List();
        EXPECT_EQ(list->item(3, 2)->text(), QStringLiteral("Irq"));
        list->item(3, 2)->setText(QString());                   // emptied: keeps the old name
        list->item(4, 2)->setText(QStringLiteral("Nmi"));
        // The check mark acts at once, while the sheet is open: the name cell of row 2 changes
        // before OK, and the new name is then written back like a typed one.
        list->item(2, 1)->setCheckState(Qt::Checked);           // GNT# latching renames the row
        EXPECT_EQ(list->item(2, 2)->text(), QStringLiteral("GNT2#"));
        s.TracePage()->TraceSizeEdit()->setText(QStringLiteral("64"));
        s.TracePage()->TriggerPositionEdit()->setText(QStringLiteral("250"));   // bounded to 100
        s.TracePage()->OutputButton(2)->click();
    }));
    EXPECT_EQ(setup.GetTraceSize(), 64u);
    EXPECT_EQ(setup.GetSequencer(0, 0)->GetTriggerPosition(), 100);
    EXPECT_EQ(setup.GetTriggerOutputMode(), 2);
    EXPECT_EQ(setup.GetExternalInputName(3), "Irq");
    EXPECT_EQ(setup.GetExternalInputName(4), "Nmi");
    EXPECT_EQ(setup.GetExternalInputName(2), "GNT2#");
    // Row 2 was checked, which is bit 2 of the mask: 1 << 2 = 0x4.
    EXPECT_EQ(setup.GetLatchMask(), 0x4u);

    // A stored size outside the sheet's range stays unless it is edited.
    CSetup full = New(0);
    // 2048 is one above the largest value the sheet accepts for this bus. The edit must show it
    // unchanged, and OK must not pull it down to 2047.
    full.SetTraceSize(2048);
    EXPECT_FALSE(Run(full, 0, [](CSetupOptionPropSheet& s) {
        EXPECT_EQ(s.TracePage()->TraceSizeEdit()->text(), QStringLiteral("2048"));
    }));
    EXPECT_EQ(full.GetTraceSize(), 2048u);
    // An edited size does go through the bound, so 4096 is stored as 2047 and reported as a
    // change.
    EXPECT_TRUE(Run(full, 0, [](CSetupOptionPropSheet& s) { s.TracePage()->TraceSizeEdit()->setText("4096"); }));
    EXPECT_EQ(full.GetTraceSize(), 2047u);

    // A notes-only change is a change.
    EXPECT_TRUE(Run(setup, 0, [](CSetupOptionPropSheet& s) { s.NotePage()->Edit()->setPlainText(QStringLiteral("n")); }));
    EXPECT_EQ(setup.GetNotes(), "n");

    // VME timing frequency on the timing sub-setup.
    CSetup vme = New(3);
    // Sub-setup 1 is passed to the sheet, and the result is read from sequencer (1, 0). What is
    // stored is the index in the combo box, here 4, not the frequency shown as its text.
    EXPECT_TRUE(Run(vme, 1, [](CSetupOptionPropSheet& s) { s.TracePage()->TimingCombo()->setCurrentIndex(4); }));
    EXPECT_EQ(vme.GetSequencer(1, 0)->GetTimingFrequency(), 4);
}

// Goes through the view's command instead of building the sheet directly. This covers the step
// from the sheet's result to the document's modified flag, once with OK and once with Cancel.
TEST_F(SetupOptionsSheetTest, OptionsCommandMarksTheDocumentModified)
{
    CSetupDoc doc;
    doc.GetSetup() = New(100);
    CSetupView view(&doc);
    view.OnInitialUpdate();
    // Cleared after the initial update, so that a flag set later can only come from the options
    // command.
    doc.SetModifiedFlag(false);
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        // The view creates the sheet itself, so the responder gets it only as a QDialog. The cast
        // to a reference throws std::bad_cast if some other dialog opens.
        auto& sheet = dynamic_cast<CSetupOptionPropSheet&>(d);
        sheet.NotePage()->Edit()->setPlainText(QStringLiteral("changed"));
        sheet.OkButton()->click();
        return std::nullopt;
    });
    EXPECT_TRUE(view.OnOptions());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetSetup().GetNotes(), "changed");
    // The OK above left the flag set. Without this reset the check after Cancel would fail for the
    // wrong reason.
    doc.SetModifiedFlag(false);
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& sheet = dynamic_cast<CSetupOptionPropSheet&>(d);
        sheet.NotePage()->Edit()->setPlainText(QStringLiteral("dropped"));
        sheet.CancelButton()->click();
        return std::nullopt;
    });
    EXPECT_FALSE(view.OnOptions());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetSetup().GetNotes(), "changed");
}

TEST_F(SetupOptionsSheetTest, RunShowSelectSetup)
{
    CSetup setup = New(0);
    CSetupInterface si(&setup);
    // Built here and not by Run, which passes 0 as the run type and no list of setups. The 2 is
    // the run type that the page must show as its checked button.
    CSetupOptionPropSheet sheet(si, 0, 0, 2, {{"Setup1", true}, {"Setup2", false}});
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
        CSetupOptionRunShowPropPg* page = sheet.RunShowPage();
        EXPECT_TRUE(page->RunButtons()->button(2)->isChecked());
        EXPECT_EQ(page->Tree()->topLevelItem(0)->text(0), QStringLiteral("Analyzer Setup"));
        // Image 9 marks the selected entry and 4 the other one, so selecting the second entry must
        // swap the two.
        EXPECT_EQ(page->EntryImage(0), 9);
        EXPECT_EQ(page->EntryImage(1), 4);
        // The button works on the tree's current item, so the item has to be made current before
        // the click.
        page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0)->child(1));
        page->findChild<QPushButton*>(QStringLiteral("SelectSetup"))->click();
        EXPECT_EQ(page->EntryImage(0), 4);
        EXPECT_EQ(page->EntryImage(1), 9);
        page->RunButtons()->button(1)->click();
        sheet.OkButton()->click();
        return std::nullopt;
    });
    ASSERT_EQ(sheet.DoModal(), uikit::IDOK);
    // WriteBack's result is not tested here. The run type and the selection are read from the
    // sheet, not from the setup.
    sheet.WriteBack();
    EXPECT_EQ(sheet.GetTraceRunType(), 1);
    const auto entries = sheet.GetRunSetups();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].selected);
    EXPECT_TRUE(entries[1].selected);
}

TEST_F(SetupOptionsSheetTest, LinkPageSwitches)
{
    CSetupOptionLinkPropPg page;
    // All lanes start checked, so a lane found unchecked further down was cleared by the click on
    // the width.
    page.options.upstreamPolarity.fill(true);
    page.options.downstreamPolarity.fill(true);
    // Fill moves the options into the widgets and Collect moves them back. Options set after Fill
    // would not show on the page.
    page.Fill();
    EXPECT_EQ(page.WidthButtons()->checkedId(), 3);      // unset width: x8
    EXPECT_EQ(page.ScramblingButtons()->checkedId(), 1); // unset scrambling: 1.0a
    EXPECT_EQ(page.UpstreamOrderButtons()->checkedId(), 0);
    EXPECT_TRUE(page.LaneBox(true, 7)->isEnabled());
    // The button's id gives the lanes as a power of two: id 1 is 1 << 1 = 2 lanes and id 3 is 1 <<
    // 3 = 8.
    page.WidthButtons()->button(1)->click();             // x2: lanes 2 to 7 off
    for (int lane = 0; lane < 8; ++lane) {
        EXPECT_EQ(page.LaneBox(true, lane)->isEnabled(), lane < 2) << lane;
        EXPECT_EQ(page.LaneBox(false, lane)->isChecked(), lane < 2) << lane;
    }
    // With automatic width the chosen width no longer limits the lanes, so lane 7 can be used
    // again although x2 is still the checked button.
    page.AutoBox(0)->click();                             // automatic width
    EXPECT_FALSE(page.WidthButtons()->button(0)->isEnabled());
    EXPECT_TRUE(page.LaneBox(true, 7)->isEnabled());
    // Automatic polarity switches off lane 0 too, which the width alone had left enabled.
    page.AutoBox(1)->click();                             // automatic polarity
    EXPECT_FALSE(page.LaneBox(true, 0)->isEnabled());
    page.AutoBox(2)->click();
    EXPECT_FALSE(page.ScramblingButtons()->button(2)->isEnabled());
    page.AutoBox(3)->click();
    EXPECT_FALSE(page.DownstreamOrderButtons()->button(1)->isEnabled());
    page.Collect();
    EXPECT_EQ(page.options.autoWidth, 1);
    EXPECT_EQ(page.options.autoReversal, 1);
    // The x2 choice is kept in the options although automatic width is on and its buttons are
    // disabled.
    EXPECT_EQ(page.options.width, 1);
}

} // namespace
