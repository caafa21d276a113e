// "Tip of the Day" offscreen: its texts, Next Tip's wrap, the stored
// position and start-up switch, a replaced file and a missing one.

#include "panes/dialogs/ui/CTipDlg.h"

#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

class TipDlg : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qb-tipdlg-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        store_ = std::make_unique<plat::SettingsStore>((dir_ / "settings.ini").string());
    }
    void TearDown() override {
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    void WriteTips(const std::string& text) {
        std::ofstream(dir_ / "Quorbit.tip", std::ios::binary) << text;
    }
    std::unique_ptr<CTipDlg> Dialog() {
        CTipDlg::Help help;
        help.topicPage = [](std::uint32_t topic) { return topic == 4711 ? std::string("4711.htm") : std::string(); };
        help.showPage = [this](const std::string& page) { shown_.push_back(page); };
        return std::make_unique<CTipDlg>(*store_, "Tip", dir_.string() + "/", help);
    }
    std::filesystem::path dir_;
    std::unique_ptr<plat::SettingsStore> store_;
    std::vector<std::string> shown_;
};

TEST_F(TipDlg, TextsNextTipWrapAndHelpTopic) {
    WriteTips("; tips\nFirst tip\tHelp\t\t4711\nSecond tip\n");
    auto d = Dialog();
    EXPECT_EQ(d->windowTitle(), "Tip of the Day");
    EXPECT_EQ(d->TipLabel()->text(), "First tip");
    EXPECT_EQ(d->HeaderLabel()->text(), "Help");
    EXPECT_EQ(d->FooterLabel()->text(), "");
    EXPECT_TRUE(d->MoreButton()->isEnabled());
    d->MoreButton()->click();
    EXPECT_EQ(shown_, std::vector<std::string>{"4711.htm"});
    d->NextButton()->click();
    EXPECT_EQ(d->TipLabel()->text(), "Second tip");
    EXPECT_EQ(d->HeaderLabel()->text(), "Did you know...");
    EXPECT_FALSE(d->MoreButton()->isEnabled());
    d->NextButton()->click();
    EXPECT_EQ(d->TipLabel()->text(), "First tip") << "after the last tip, the first again";
    d.reset();
    // The next dialog starts after the tip shown last.
    auto again = Dialog();
    EXPECT_EQ(again->TipLabel()->text(), "Second tip");
}

TEST_F(TipDlg, ANewFileRestartsAtTheFirstTip) {
    WriteTips("One\nTwo\nThree\n");
    Dialog().reset();
    EXPECT_EQ(Dialog()->TipLabel()->text(), "Two");
    // A replaced file (a new status-change time).
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    std::filesystem::remove(dir_ / "Quorbit.tip");
    WriteTips("Alpha\nBeta\n");
    EXPECT_EQ(Dialog()->TipLabel()->text(), "Alpha");
}

TEST_F(TipDlg, MissingFileAndAFileWithoutTips) {
    store_->SetDword("Tip", "FilePos", 42);
    auto d = Dialog();
    EXPECT_EQ(d->HeaderLabel()->text(), "Oops!");
    EXPECT_EQ(d->TipLabel()->text(), "Tips file does not exist in the prescribed directory");
    EXPECT_FALSE(d->NextButton()->isEnabled());
    d.reset();
    EXPECT_EQ(store_->GetDword("Tip", "FilePos", 0), 42u) << "kept";
    WriteTips("; nothing but comments\n\tand a tab\n");
    auto none = Dialog();
    EXPECT_EQ(none->TipLabel()->text(), "");
    EXPECT_FALSE(none->NextButton()->isEnabled());
}

TEST_F(TipDlg, CloseStoresStartUpEscapeDoesNot) {
    WriteTips("Tip\n");
    auto d = Dialog();
    EXPECT_TRUE(d->StartUpCheck()->isChecked()) << "StartUp 0 by default";
    d->StartUpCheck()->setChecked(false);
    d->show();
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_FALSE(store_->GetDword("Tip", "StartUp"));
    d->CloseButton()->click();
    EXPECT_EQ(store_->GetDword("Tip", "StartUp", 9), 1u);
    EXPECT_FALSE(CTipDlg::ShowAtStartUp(*store_, "Tip"));
}

} // namespace
