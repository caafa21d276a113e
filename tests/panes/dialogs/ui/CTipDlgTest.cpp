// "Tip of the Day" offscreen: its texts, Next Tip's wrap, the stored
// position and start-up switch, a replaced file and a missing one.

#include "panes/dialogs/ui/CTipDlg.h"

#include "platform/SettingsStore.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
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

// A tips file that opens but cannot be read (here a folder of that name)
// says so in a box; the dialog still opens, with Next Tip greyed, and the
// stored position stays.
TEST_F(TipDlg, AnUnreadableFileGivesTroubleReading) {
    std::filesystem::create_directories(dir_ / "Quorbit.tip");
    store_->SetDword("Tip", "FilePos", 42);
    std::vector<uikit::MessageBoxRequest> boxes;
    uikit::MessageBoxResponder previous = uikit::SetMessageBoxResponder([&](const uikit::MessageBoxRequest& r) {
        boxes.push_back(r);
        return uikit::IDOK;
    });
    auto d = Dialog();
    uikit::SetMessageBoxResponder(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Trouble reading the tips file");
    EXPECT_NE(d->HeaderLabel()->text(), "Oops!") << "the file is there";
    EXPECT_FALSE(d->NextButton()->isEnabled());
    d.reset();
    EXPECT_EQ(store_->GetDword("Tip", "FilePos", 0), 42u);
}

// The panel as drawn: white inside the frame, a strip of the button-shadow
// colour down its left with the bulb on it, a line of that colour under the
// header to the right edge.
TEST_F(TipDlg, BulbOnTheShadowStripAndTheHeaderLine) {
    WriteTips("A tip\n");
    auto d = Dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QWidget* panel = d->findChild<QWidget*>(QStringLiteral("1043"));
    QWidget* bulb = d->findChild<QWidget*>(QStringLiteral("119"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(bulb, nullptr);
    const QImage image = panel->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto at = [&](QPoint p) { return image.pixelColor(QPoint(int(p.x() * ratio), int(p.y() * ratio))).rgb(); };
    const QRgb shadow = panel->palette().color(QPalette::Dark).rgb();
    const QRgb white = QColor(Qt::white).rgb();
    ASSERT_NE(shadow, white);
    const QRect mark = bulb->geometry();
    // The strip: beside and below the bulb, from the inset edge to the bulb's right.
    EXPECT_EQ(at({7, panel->height() - 8}), shadow);
    EXPECT_EQ(at({mark.right(), panel->height() - 8}), shadow);
    EXPECT_EQ(at({mark.left() - 1, mark.center().y()}), shadow);
    // Right of the strip the panel is white.
    EXPECT_EQ(at({mark.right() + 3, panel->height() - 8}), white);
    EXPECT_EQ(at({panel->width() - 8, panel->height() - 8}), white);
    // The bulb: many of its pixels are neither the strip nor white.
    int drawn = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            if (at({x, y}) != shadow && at({x, y}) != white) ++drawn;
    EXPECT_GT(drawn, mark.width() * mark.height() / 4);
    // The line under the header, at its right end.
    const int lineY = d->HeaderLabel()->geometry().bottom();
    EXPECT_EQ(at({panel->width() - 8, lineY}), shadow);
    EXPECT_EQ(at({panel->width() - 8, lineY + 2}), white);
}

} // namespace
