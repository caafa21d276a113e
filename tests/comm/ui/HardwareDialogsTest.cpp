// The hardware information and checksum dialogs, offscreen.
#include "DialogTestSupport.h"

#include "comm/ui/CreateChecksumDialog.h"
#include "comm/ui/HwInfoDialog.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QTextEdit>

namespace {

// Shows two hardware dialogs offscreen and checks what their widgets display and hand back. The
// information dialog is shown directly, with its text assigned before show(), while the checksum
// dialog runs through DoModal with a responder answering in place of a user. That responder is
// kept by uikit, outside the fixture, so it is cleared after each test, before the base class
// tears down.
class HardwareDialogsTest : public qbtest::DialogTest {
protected:
    void TearDown() override {
        uikit::SetModalResponder({});
        DialogTest::TearDown();
    }
    qbtest::TestEnv env;
};

TEST_F(HardwareDialogsTest, InfoDialogBreaksEveryLineFeedAndUsesAFixedFont) {
    struct Case { const char* text; const char* shown; const char* plain; };
    // The third row has three line feeds, the empty line included, and so three \r\n in ShownText;
    // the text field still gives back bare \n.
    const Case cases[] = {
        {"", "", ""},
        {"Product Type             : Halvarex XMC\n", "Product Type             : Halvarex XMC\r\n",
         "Product Type             : Halvarex XMC\n"},
        {"a\nb\n\nc", "a\r\nb\r\n\r\nc", "a\nb\n\nc"},
    };
    for (const Case& c : cases) {
        CHwInfoDialog dialog;
        dialog.text = c.text;
        dialog.show();
        EXPECT_EQ(dialog.ShownText(), c.shown);
        EXPECT_EQ(dialog.TextField()->toPlainText().toStdString(), c.plain);
        EXPECT_TRUE(dialog.TextField()->isReadOnly());
        EXPECT_TRUE(dialog.TextField()->font().fixedPitch());
        EXPECT_EQ(dialog.TextField()->font().pointSize(), 9);
        EXPECT_EQ(dialog.windowTitle(), "Hardware Info");
    }
}

TEST_F(HardwareDialogsTest, InfoDialogKeepsItsPlacement) {
    {
        CHwInfoDialog dialog;
        dialog.show();
        dialog.resize(700, 333);
    }
    // The first dialog is destroyed by now, so the size can only come from something stored
    // outside it.
    CHwInfoDialog again;
    again.show();
    EXPECT_EQ(again.size(), QSize(700, 333));
}

TEST_F(HardwareDialogsTest, ChecksumDialogStartsUnticked) {
    CCreateChecksumDialog dialog;
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& c = dynamic_cast<CCreateChecksumDialog&>(d);
        EXPECT_FALSE(c.ResetBox()->isChecked());
        c.ResetBox()->setChecked(true);
        c.accept();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.resetSettings, 1u);
}

} // namespace
