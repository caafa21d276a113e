// Both log options dialogs: the entries range, the file switch and the
// stored format outside the table.
#include "panes/logs/ui/CIpmiLogOptionsDlg.h"
#include "panes/logs/ui/CStatusLogOptionsDlg.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "support/WidgetImage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the same checks on both log options dialogs through their common base, CLogOptionsDlg. The
// test parameter goes to this factory, which builds the dialog; a test then loads values with
// SetFields, works the widgets as a user would and reads the result from the widgets or from
// GetFields. Message boxes, modal loops and file dialogs are answered by responders, so no test
// waits for a person. These responders are shared state of uikit and have to be taken out again
// after each test.
std::unique_ptr<CLogOptionsDlg> Make(int which)
{
    if (which == 0) return std::make_unique<CStatusLogOptionsDlg>();
    return std::make_unique<CIpmiLogOptionsDlg>();
}

class LogOptionsDialogTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The lambda holds this fixture's pointer, so it must not stay installed after the fixture
        // is gone; TearDown replaces it with an empty one. Each text is recorded so that a test
        // can count the boxes as well as read them.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            return uikit::IDOK;
        });
    }
    void TearDown() override
    {
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
    }
    std::vector<std::string> boxes_;
};

TEST_P(LogOptionsDialogTest, CaptionAndLabels)
{
    auto d = Make(GetParam());
    d->SetFields({});
    d->show();
    EXPECT_EQ(d->windowTitle(), GetParam() == 0 ? "Status Log Options" : "IPMI Log Options");
    // The position in this array is the button index that FormatButton takes. The ampersand marks
    // the keyboard shortcut and is part of what text() returns, so it has to be in the expected
    // string.
    const char* labels[] = {"&None", "[&HH:MM:SS]", "[&YY/DD/MM HH:MM:SS]", "[&WeekDay MM/DD HH:MM:SS YYYY]",
                            "[HH:&MM:SS AM/PM]", "[YY/&DD/MM HH:MM:SS AM/PM]", "[W&eekDay MM/DD HH:MM:SS AM/PM YYYY]"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(d->FormatButton(i)->text(), labels[i]);
    EXPECT_EQ(d->LogToFileBox()->text(), "&Log status to the following file:");
    const QImage image = qbtest::WidgetImage(*d);
    EXPECT_GT(image.width(), 200);
}

TEST_P(LogOptionsDialogTest, EntriesOutsideTheRangeKeepTheDialogOpen)
{
    struct Case {
        const char* text;
        bool accepted;
        unsigned value;
    };
    // Both ends of the range and their outer neighbours: 1 and 32000 pass, 0 and 32001 do not. The
    // value of a refused case is not read.
    const Case cases[] = {{"0", false, 0}, {"32001", false, 0}, {"1", true, 1}, {"32000", true, 32000},
                          {"", false, 0},  {"abc", false, 0},   {"-1", false, 0}};
    for (const Case& c : cases) {
        // A new dialog for each case, so that text or state left by a refused entry cannot affect
        // the next one.
        auto d = Make(GetParam());
        d->SetFields({});
        boxes_.clear();
        bool stillOpen = false;
        uikit::SetModalResponder([&](QDialog& dialog) -> std::optional<int> {
            auto& o = dynamic_cast<CLogOptionsDlg&>(dialog);
            o.EntriesEdit()->setText(c.text);
            QTest::mouseClick(o.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            stillOpen = o.isVisible();
            // A refused entry leaves the dialog visible, and the responder has to end it with
            // Rejected. After an accepted entry, nullopt leaves the result to the dialog, which
            // the click on OK has already closed.
            if (stillOpen) return QDialog::Rejected;
            return std::nullopt;
        });
        const int result = d->DoModal();
        EXPECT_EQ(stillOpen, !c.accepted) << c.text;
        EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(d->GetFields().entries, c.value);
            EXPECT_TRUE(boxes_.empty());
        } else {
            // Exactly one box for one press of OK. This has to be an ASSERT, as the next line
            // reads the first element.
            ASSERT_EQ(boxes_.size(), 1u) << c.text;
            EXPECT_EQ(boxes_[0], "Please enter an integer between 1 and 32000.");
        }
    }
}

TEST_P(LogOptionsDialogTest, UncheckingLogToFileDisablesTheNameAndKeepsIt)
{
    auto d = Make(GetParam());
    CLogOptionsDlg::Fields f;
    f.logToFile = true;
    f.fileName = "/var/tmp/status.log";
    d->SetFields(f);
    d->show();
    EXPECT_TRUE(d->FileNameEdit()->isEnabled());
    QTest::mouseClick(d->LogToFileBox(), Qt::LeftButton);
    EXPECT_FALSE(d->LogToFileBox()->isChecked());
    EXPECT_FALSE(d->FileNameEdit()->isEnabled());
    EXPECT_FALSE(d->BrowseButton()->isEnabled());
    // Switching the file off only disables the field; the name stays, so that switching it on
    // again brings back the same file.
    EXPECT_EQ(d->FileNameEdit()->text(), "/var/tmp/status.log");
    QTest::mouseClick(d->LogToFileBox(), Qt::LeftButton);
    EXPECT_TRUE(d->FileNameEdit()->isEnabled());
}

TEST_P(LogOptionsDialogTest, OutOfTableIndexSelectsTheDefault)
{
    auto d = Make(GetParam());
    CLogOptionsDlg::Fields f;
    // 42 is beyond the seven format buttons, whose indices run from 0 to 6. The dialog falls back
    // to index 1 and does not open with no button checked.
    f.timeFormat = 42;
    d->SetFields(f);
    d->show();
    EXPECT_TRUE(d->FormatButton(1)->isChecked());
    EXPECT_EQ(d->FormatButton(1)->text(), "[&HH:MM:SS]");
}

TEST_P(LogOptionsDialogTest, BrowseOffersLogFilesFromTheLogFolder)
{
    auto d = Make(GetParam());
    CLogOptionsDlg::Fields f;
    f.logToFile = true;
    f.logFolder = "/tmp/logs/";
    d->SetFields(f);
    d->show();
    uikit::FileDialogRequest seen;
    uikit::SetFileDialogResponder([&seen](const uikit::FileDialogRequest& r) {
        seen = r;
        return uikit::FileDialogResult{true, "/tmp/logs/chosen.log", 1};
    });
    QTest::mouseClick(d->BrowseButton(), Qt::LeftButton);
    // Taken out here because TearDown does not reset the file dialog responder, and this one
    // refers to the local variable seen. It stands before the ASSERT below, which could otherwise
    // leave the test with the responder still installed.
    uikit::SetFileDialogResponder({});
    EXPECT_EQ(seen.title, "Select Log File");
    EXPECT_EQ(seen.folder, "/tmp/logs/");
    ASSERT_EQ(seen.filters.size(), 2u);
    EXPECT_EQ(seen.filters[0].name, "Log Files (*.log)");
    EXPECT_EQ(d->FileNameEdit()->text(), "/tmp/logs/chosen.log");
}

// 0 selects the status dialog in Make and 1 the IPMI one.
INSTANTIATE_TEST_SUITE_P(BothDialogs, LogOptionsDialogTest, ::testing::Values(0, 1));

} // namespace
