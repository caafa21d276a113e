// The insert-field and field-properties dialogs through their widgets.

#include "appbase/FrameServices.h"
#include "model/CHexFieldDefinition.h"
#include "panes/ui/CFieldPropertiesDlg.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the frame's hardware query, so a test picks the board by setting productType. The
// field is public and can change between dialogs: at 0 the PMC field is not offered, at 2 it is.
class BoardServices : public appbase::IFrameServices {
public:
    HwInfo_T GetHwInfo() override
    {
        // The empty braces zero the whole struct, so a dialog that reads another hardware field
        // gets 0 and not an indeterminate value.
        HwInfo_T hw{};
        hw.productType = productType;
        return hw;
    }
    int productType = 0;
};

// Holds the field definitions and the services for the dialogs under test. The dialogs work on raw
// pointers from here, so the fixture has to outlive them; they are locals of the test bodies,
// which makes that so.
class FieldColumnDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appbase::SetFrameServices(&services);
        // The flags decide what a dialog may offer: 0x800 needs product type 2, and 0x400 is left
        // out for the SetupInterface source but offered for Setup. The names are added out of
        // alphabetical order, so a sorted list can be told from an unsorted one.
        for (auto [name, flags] : std::initializer_list<std::pair<const char*, std::uint32_t>>{
                 {"Data", 0}, {"Addr", 0}, {"PmcOnly", 0x800}, {"Cmd", 0}, {"Hidden", 0x400}}) {
            auto d = std::make_unique<CHexFieldDefinition>();
            d->Init(flags, name, "", {0, 1, 2, 3});
            // The raw pointer is taken before the move, which empties d. Moving the unique_ptr
            // passes on ownership but leaves the object at its address, so the entry stays good.
            all.push_back(d.get());
            owned.push_back(std::move(d));
        }
        shown = {all[0]};   // "Data" is a column already
    }
    void TearDown() override
    {
        // The responders capture locals of the test body by reference, which are gone by now.
        // Clearing them, and the pointer to services below, keeps a later test from calling into
        // dead objects.
        uikit::SetModalResponder({});
        appbase::SetFrameServices(nullptr);
    }
    // Returns the texts in row order, so one comparison checks both the content and the sorting.
    static QStringList Entries(QListWidget* list)
    {
        QStringList entries;
        for (int n = 0; n < list->count(); ++n)
            entries << list->item(n)->text();
        return entries;
    }

    BoardServices services;
    // Owns the definitions; the two arrays below only point at them.
    std::vector<std::unique_ptr<CFieldDefinition>> owned;
    CFieldDefinitionArray all, shown;
};

TEST_F(FieldColumnDialogsTest, InsertFieldsOffersAndReturnsLastChosenFirst)
{
    // The dialog reads its start state from these two and writes the user's choice back on OK,
    // here mode 0 to 1 and hide 1 to 0. With hide at 1 the box starts checked, which keeps "Data"
    // out of the first list.
    int mode = 0, hide = 1;
    // The callback makes the label from the field name. The added star shows that the list uses
    // the callback, while GetSelectedFields further down still gives fields with their plain
    // names.
    CInsertFieldColumnDlg dialog(nullptr, panes::FieldNameSource::SetupInterface,
                                 [](const std::string& n) { return n + "*"; }, all, shown, mode, hide);
    // Runs while the dialog is modal and plays the user. The click on OK ends the dialog, so the
    // responder returns nullopt and leaves the result to the button; DoModal then gives IDOK.
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert Fields"));
        EXPECT_EQ(Entries(dialog.List()), (QStringList{"Addr*", "Cmd*"}));   // sorted; Data shown, PMC, 0x400 left out
        EXPECT_TRUE(dialog.List()->item(0)->isSelected());
        dialog.HideBox()->click();                                           // unchecked: Data again
        EXPECT_EQ(Entries(dialog.List()), (QStringList{"Addr*", "Cmd*", "Data*"}));
        for (int n = 0; n < 3; ++n)
            dialog.List()->item(n)->setSelected(true);
        // The buttons are looked up by object name, so renaming "After" or "OK" in the dialog
        // makes findChild return null here.
        dialog.findChild<QRadioButton*>(QStringLiteral("After"))->setChecked(true);
        dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return std::nullopt;
    });
    ASSERT_EQ(dialog.DoModal(), uikit::IDOK);
    // An assertion that stops the test, because the lines below index three elements.
    ASSERT_EQ(dialog.GetSelectedCount(), 3);
    // The selection comes back from the bottom of the list up. Inserting Data, Cmd and Addr in
    // turn at one fixed position leaves them as Addr, Cmd, Data, the order of the list.
    EXPECT_EQ(dialog.GetSelectedFields()[0]->GetName(), "Data");
    EXPECT_EQ(dialog.GetSelectedFields()[1]->GetName(), "Cmd");
    EXPECT_EQ(dialog.GetSelectedFields()[2]->GetName(), "Addr");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(hide, 0);

    // A PMC board offers the PMC field; a trace text names another board.
    services.productType = 2;
    int mode2 = 1, hide2 = 0;
    // The Setup source lets the 0x400 field through, and the empty callback leaves the names
    // without a change. hide2 is 0, so it is SetHideOptions, not the check box, that takes "Data"
    // out.
    CInsertFieldColumnDlg pmc(nullptr, panes::FieldNameSource::Setup, {}, all, shown, mode2, hide2);
    pmc.SetHideOptions(true);
    // A child widget counts as visible only while its window is shown, so without this call the
    // check on HideBox would pass whatever the dialog did.
    pmc.show();
    EXPECT_TRUE(Entries(pmc.List()).contains(QStringLiteral("PmcOnly")));
    EXPECT_TRUE(Entries(pmc.List()).contains(QStringLiteral("Hidden")));
    EXPECT_FALSE(Entries(pmc.List()).contains(QStringLiteral("Data")));   // hide-options: inserted ones hidden
    EXPECT_FALSE(pmc.HideBox()->isVisible());
    // The services still report type 2. The product line in the text gives type 1 instead, and
    // once FillList has rebuilt the list the 0x800 field is gone.
    pmc.SetTraceHardwareText(std::string("Product Type             : Halvarex cPCI\n"));
    pmc.FillList();
    EXPECT_EQ(pmc.GetBoard().productType, 1);
    EXPECT_FALSE(Entries(pmc.List()).contains(QStringLiteral("PmcOnly")));
}

TEST_F(FieldColumnDialogsTest, FieldPropertiesRules)
{
    CFieldPropertiesDlg dialog;
    dialog.description = "The address";
    dialog.options.hideGroups = false;
    dialog.options.notNeedsRange = true;
    // Range and Not both start checked, with two DWORDs (index 1) and Loose (index 3), so that
    // each click below has something to change.
    dialog.values.range = 1;
    dialog.values.negate = 1;
    dialog.values.dwordIndex = 1;
    dialog.values.sequenceIndex = 3;
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
        EXPECT_TRUE(dialog.SequenceButtons()->button(3)->isVisible());
        EXPECT_EQ(dialog.SequenceButtons()->button(2)->text(), QStringLiteral("&Tight"));
        // Button 3 is checked at this moment and is about to be hidden, so the choice has to move
        // to button 2.
        dialog.DwordButtons()->button(0)->click();   // one DWORD: Loose becomes Any
        EXPECT_EQ(dialog.SequenceButtons()->checkedId(), 2);
        EXPECT_EQ(dialog.SequenceButtons()->button(2)->text(), QStringLiteral("&Any"));
        EXPECT_FALSE(dialog.SequenceButtons()->button(3)->isVisible());
        EXPECT_TRUE(dialog.NotBox()->isEnabled());
        dialog.RangeBox()->click();                  // Range off: Not cleared and disabled
        EXPECT_FALSE(dialog.NotBox()->isChecked());
        EXPECT_FALSE(dialog.NotBox()->isEnabled());
        EXPECT_FALSE(dialog.WideBox()->isVisible());
        dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return std::nullopt;
    });
    ASSERT_EQ(dialog.DoModal(), uikit::IDOK);
    // The results of the clicks reach the caller's values after OK: range and negate go from 1 to
    // 0, dwordIndex from 1 to 0 and sequenceIndex from 3 to 2.
    EXPECT_EQ(dialog.values.range, 0);
    EXPECT_EQ(dialog.values.negate, 0);
    EXPECT_EQ(dialog.values.dwordIndex, 0);
    EXPECT_EQ(dialog.values.sequenceIndex, 2);
}

} // namespace
