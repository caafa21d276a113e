// The decoding and formatting dialogs through their widgets: the field
// dialog of the trace displays and the lane display's dialog.

#include "trace/ui/CDecodingAndFormattingDlg.h"
#include "trace/ui/CLaneViewDecodingAndFormatting.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Checks two dialogs by driving their widgets in place of a user. A test installs a modal
// responder and calls DoModal, which hands the live dialog to the responder; that function
// inspects and changes widgets, ends the dialog with accept or reject, and returns the result
// DoModal then reports. Members set before DoModal fill the widgets, and accept carries the
// widgets back into the members. The responder is shared state outside the fixture, so TearDown
// clears it, and a test that opens a second dialog installs a new one first.
struct DecodingDialogs : ::testing::Test {
    void TearDown() override { uikit::SetModalResponder({}); }
};

TEST_F(DecodingDialogs, MnemonicsBoxOnlyForAddressAndIdFields)
{
    struct Case {
        const char* name;
        bool shown;
    };
    // The name must match exactly, case included: "Address" shows the box while "address" does
    // not.
    const Case cases[] = {{"Address", true}, {"ReqID", true},  {"CompID", true},
                          {"CplID", true},   {"Length", false}, {"address", false}};
    for (const Case& c : cases) {
        for (int mnemonics : {0, 1}) {
            // Starts as the opposite of the expected value, so the check below fails if the
            // responder never runs.
            bool shown = !c.shown;
            QString text;
            uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
                auto& dlg = static_cast<CDecodingAndFormattingDlg&>(d);
                // isHidden reports an explicit hide of this widget, so the answer does not depend
                // on the dialog being on screen.
                shown = !dlg.MnemonicsBox()->isHidden();
                text = dlg.FieldBox()->text();
                EXPECT_EQ(dlg.windowTitle(), "Decoding and Formatting");
                dlg.accept();
                return dlg.result();
            });
            CDecodingAndFormattingDlg dlg;
            dlg.global = 1;
            dlg.mnemonics = mnemonics;
            dlg.fieldName = QString::fromLatin1(c.name);
            EXPECT_EQ(dlg.DoModal(), 1);
            EXPECT_EQ(shown, c.shown) << c.name;
            EXPECT_EQ(text, QStringLiteral("Enable &Decoding and Formatting of %1").arg(c.name));
            EXPECT_EQ(dlg.mnemonics, mnemonics) << c.name << ": written back unchanged";
        }
    }
}

TEST_F(DecodingDialogs, GlobalOffDisablesButKeepsTheOtherChoices)
{
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& dlg = static_cast<CDecodingAndFormattingDlg&>(d);
        EXPECT_TRUE(dlg.FieldBox()->isEnabled());
        EXPECT_TRUE(dlg.MnemonicsBox()->isEnabled());
        dlg.FieldBox()->setChecked(true);
        // click toggles the box and emits clicked as a user would, which setChecked does not.
        dlg.GlobalBox()->click();   // off
        EXPECT_FALSE(dlg.GlobalBox()->isChecked());
        EXPECT_FALSE(dlg.FieldBox()->isEnabled());
        EXPECT_FALSE(dlg.MnemonicsBox()->isEnabled());
        EXPECT_TRUE(dlg.FieldBox()->isChecked());
        EXPECT_TRUE(dlg.MnemonicsBox()->isChecked());
        dlg.accept();
        return dlg.result();
    });
    CDecodingAndFormattingDlg dlg;
    dlg.global = 1;
    dlg.field = 0;
    dlg.mnemonics = 1;
    dlg.fieldName = QStringLiteral("ReqID");
    ASSERT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.global, 0);
    EXPECT_EQ(dlg.field, 1) << "applied although disabled";
    EXPECT_EQ(dlg.mnemonics, 1);

    // Opened with global off the two boxes start disabled; a click enables them.
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& box = static_cast<CDecodingAndFormattingDlg&>(d);
        EXPECT_FALSE(box.FieldBox()->isEnabled());
        box.GlobalBox()->click();
        EXPECT_TRUE(box.FieldBox()->isEnabled());
        EXPECT_TRUE(box.MnemonicsBox()->isEnabled());
        // Changed just before the reject, so that off.field still being 1 afterwards shows that
        // the widget was not read.
        box.FieldBox()->setChecked(false);
        box.reject();
        return box.result();
    });
    CDecodingAndFormattingDlg off;
    off.field = 1;
    off.fieldName = QStringLiteral("Address");
    EXPECT_EQ(off.DoModal(), 0);
    EXPECT_EQ(off.field, 1) << "Cancel changes nothing";
}

TEST_F(DecodingDialogs, LaneDialogTakesAndWritesTheFlags)
{
    struct Case {
        std::uint32_t flags;
        int showAs, global, kSymbol;
    };
    // Bit 0x1 gives global, 0x800 gives K, and 0x80, 0x100, 0x200 and 0x400 give choices 1 to 4.
    // So 0x841 is 0x800 + 0x40 + 0x1: K and global on, choice 0. 0x23 has none of the choice bits
    // and also falls to 0.
    const Case cases[] = {{0x200, 3, 0, 0}, {0x841, 0, 1, 1}, {0x80, 1, 0, 0},
                          {0x100, 2, 0, 0}, {0x401, 4, 1, 0}, {0x23, 0, 1, 0}};
    for (const Case& c : cases) {
        CLaneViewDecodingAndFormatting dlg;
        dlg.TakeFlags(c.flags);
        EXPECT_EQ(dlg.showAs, c.showAs) << std::hex << c.flags;
        EXPECT_EQ(dlg.global, c.global) << std::hex << c.flags;
        EXPECT_EQ(dlg.kSymbolDecoded, c.kSymbol) << std::hex << c.flags;
    }
    // Symbol Name is chosen for 0x200; Mnemonic, global and K on OK.
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& dlg = static_cast<CLaneViewDecodingAndFormatting&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Decoding and Formatting");
        EXPECT_TRUE(dlg.ShowAsButton(3)->isChecked());
        EXPECT_EQ(dlg.ShowAsButton(3)->text(), "Symbol &Name");
        EXPECT_EQ(dlg.findChild<QGroupBox*>()->title(), "Show Lane Symols as");
        dlg.ShowAsButton(4)->setChecked(true);
        dlg.GlobalBox()->setChecked(true);
        dlg.KSymbolBox()->setChecked(true);
        dlg.accept();
        return dlg.result();
    });
    CLaneViewDecodingAndFormatting dlg;
    dlg.TakeFlags(0x200 | 0x2);
    ASSERT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.showAs, 4);
    // The old choice bit 0x200 is replaced by 0x400 rather than added to, and 0x2, which the
    // dialog does not edit, survives from the flags passed in.
    EXPECT_EQ(dlg.ApplyToFlags(0x200 | 0x2), 0x400u | 0x800u | 0x2u | 0x1u);
    // Cancel leaves the members as they were.
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& box = static_cast<CLaneViewDecodingAndFormatting&>(d);
        box.ShowAsButton(0)->setChecked(true);
        box.reject();
        return box.result();
    });
    CLaneViewDecodingAndFormatting cancelled;
    cancelled.TakeFlags(0x100);
    EXPECT_EQ(cancelled.DoModal(), 0);
    // Button 0 was checked before the reject; had it been read back, bit 0x100 would be gone.
    EXPECT_EQ(cancelled.ApplyToFlags(0x100), 0x100u);
}

} // namespace
