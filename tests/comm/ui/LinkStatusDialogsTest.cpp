// The link status dialog (refresh, change marks, saving) and the link view, offscreen.
#include "DialogTestSupport.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/LinkStatusDialog.h"
#include "comm/ui/LinkViewDlg.h"
#include "uikit/FileDialog.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Feeds hand-built device replies to the link status dialog and the link view and checks the rows,
// colours, saved file and buttons that result. Reply lays out 2052 bytes: a length word of 2048,
// then a 1024-byte block for the up side and one for the down side, zero except for the words put
// there. Context stands in for the connection by recording and freeing each command, and SaveAs
// answers the file dialog.
std::vector<std::uint8_t> Reply(std::uint32_t activeUp, std::uint32_t activeDown, std::uint32_t statusUp,
                                std::uint32_t statusDown, std::uint32_t synced = 0x3) {
    std::vector<std::uint8_t> p(4 + 2048, 0);
    const std::uint32_t n = 2048;
    std::memcpy(p.data(), &n, 4);
    // Offsets count from the start of a side's block, past the length word: side 1 with offset
    // 0x060 lands at byte 4 + 1024 + 96 = 1124.
    auto put = [&](int side, std::uint32_t o, std::uint32_t v) { std::memcpy(p.data() + 4 + side * 1024 + o, &v, 4); };
    put(0, 0x038, activeUp);
    put(1, 0x038, activeDown);
    put(0, 0x05C, statusUp);
    put(1, 0x05C, statusDown);
    put(0, 0x050, 0x05);
    put(1, 0x060, synced);
    return p;
}

// TearDown resets only the file dialog responder. A test that sets a modal responder clears it
// itself, since that lambda refers to the test's locals.
class LinkStatusDialogsTest : public qbtest::DialogTest {
protected:
    void TearDown() override {
        uikit::SetFileDialogResponder({});
        DialogTest::TearDown();
    }
    DeviceDialogContext Context() {
        DeviceDialogContext c;
        // The sender takes over the message: the command is read first, then the message is freed
        // and the caller's pointer nulled so it cannot be used again.
        c.send = [this](CMessage** m) {
            sent.push_back((*m)->GetCommand());
            delete *m;
            *m = nullptr;
            return true;
        };
        return c;
    }
    void SaveAs(const std::string& path) {
        // The path is captured by value because the responder outlives this call. Storing the
        // title lets a test see whether a file dialog was asked for at all.
        uikit::SetFileDialogResponder([path, this](const uikit::FileDialogRequest& r) {
            title = r.title;
            uikit::FileDialogResult result;
            result.accepted = true;
            result.path = path;
            return result;
        });
    }
    qbtest::TestEnv env;
    std::vector<std::uint16_t> sent;
    std::string title;
};

TEST_F(LinkStatusDialogsTest, ASecondReplyRedrawsTheChangedRowInRedAndRefreshResends) {
    CLinkStatusDialog dialog(Context());
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);   // no reply given
    const auto first = Reply(0x0F, 0x0F, 0x0B, 0x1B);
    dialog.SetReply(first.data(), static_cast<std::uint32_t>(first.size()));
    dialog.SetLaneCount(4);
    dialog.SetShowAll(true);
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        // The second reply differs from the first only in the synced word, 0x3 against 0x7, so
        // just one row may be marked as changed.
        const auto second = Reply(0x0F, 0x0F, 0x0B, 0x1B, 0x7);
        // A true return means the dialog has taken the message, hence the heap object with no
        // delete here. A refused message stays with the caller, so the next one can live on the
        // stack.
        EXPECT_TRUE(dialog.OnDeviceMessage(new CMessage(HOST_CMD_READ_LINK_STATUS, 0, static_cast<std::uint32_t>(second.size()), second.data())));
        CMessage other(HOST_CMD_ECHO, 0, 0, nullptr);
        EXPECT_FALSE(dialog.OnDeviceMessage(&other));
        dialog.Refresh();
        return d.result();
    });
    dialog.DoModal();
    uikit::SetModalResponder({});
    // The list covers both DoModal runs, so its single entry comes from Refresh; opening the
    // dialog sends nothing by itself.
    EXPECT_EQ(sent, std::vector<std::uint16_t>{HOST_CMD_READ_LINK_STATUS});
    int red = 0;
    QTextBlock block = dialog.TextField()->document()->begin();
    // Text blocks and report lines are walked in step, which relies on one block per line.
    for (std::size_t i = 0; i < dialog.Lines().size(); ++i, block = block.next()) {
        const bool isRed = block.begin().fragment().charFormat().foreground().color() == QColor(255, 0, 0);
        EXPECT_EQ(isRed, dialog.Changed()[i]) << i;
        if (isRed) {
            ++red;
            EXPECT_NE(dialog.Lines()[i].text.find("Lane synced"), std::string::npos);
        }
    }
    EXPECT_EQ(red, 1);
}

TEST_F(LinkStatusDialogsTest, SaveAddsTxtAndRefusesAReadOnlyFile) {
    CLinkStatusDialog dialog(Context());
    dialog.Save();   // empty report: nothing happens
    EXPECT_TRUE(title.empty());
    const auto reply = Reply(0x0F, 0x0F, 0x0B, 0x1B);
    dialog.SetReply(reply.data(), static_cast<std::uint32_t>(reply.size()));
    dialog.SetLaneCount(4);
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        // The name is given without an extension; the file is looked for below as report.txt.
        SaveAs(env.Root() + "/report");
        dialog.Save();
        return d.result();
    });
    dialog.DoModal();
    uikit::SetModalResponder({});
    EXPECT_EQ(title, "Save Link Status");
    // Binary mode keeps the \r\n line ends as written, so the comparison covers them too.
    std::ifstream in(env.Root() + "/report.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    for (const auto& l : dialog.Lines()) expected += l.text + "\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(std::filesystem::exists(env.Root() + "/report.txt.tmp"));
    // A read-only file is left alone, even for root.
    const std::string locked = env.Root() + "/locked.txt";
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before write permission is taken away.
    std::ofstream(locked) << "keep";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    SaveAs(locked);
    dialog.Save();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to save read only file " + locked);
    std::ifstream kept(locked);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(LinkStatusDialogsTest, LinkViewShowsWidthOrderPolarityAndScrambling) {
    CLinkViewDlg view;
    const auto reply = Reply(0x0F, 0x0F, 0x0B, 0x1B);   // x4; U normal, D reversed; Rev 1.0a
    view.SetReply(reply.data(), static_cast<std::uint32_t>(reply.size()));
    view.show();
    // Button 2 stands for x4, matching the four bits set in 0x0F on both sides.
    EXPECT_TRUE(view.WidthButton(2)->isChecked());
    EXPECT_TRUE(view.WidthButton(2)->isVisible());
    EXPECT_TRUE(view.GroupText(CLinkViewDlg::kWidth).isEmpty());
    EXPECT_TRUE(view.OrderButton(true, false)->isChecked());
    EXPECT_TRUE(view.OrderButton(false, true)->isChecked());
    EXPECT_TRUE(view.ScramblingButton(1)->isChecked());
    // With four active lanes, boxes 0 to 3 are visible and 4 to 7 are not.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(view.PolarityCheck(true, k)->isVisible(), k < 4) << k;
    // The ticks match the 0x05 that Reply puts into the up block: bits 0 and 2 set, bit 1 clear.
    EXPECT_TRUE(view.PolarityCheck(true, 0)->isChecked());
    EXPECT_FALSE(view.PolarityCheck(true, 1)->isChecked());
    EXPECT_TRUE(view.PolarityCheck(true, 2)->isChecked());

    CLinkViewDlg unequal;
    // Four lanes are active up but two down, so there is no common width. The other groups then
    // read Unknown, although the status words are the same as in the first view.
    const auto other = Reply(0x0F, 0x03, 0x0B, 0x1B);
    unequal.SetReply(other.data(), static_cast<std::uint32_t>(other.size()));
    unequal.show();
    EXPECT_EQ(unequal.GroupText(CLinkViewDlg::kWidth), "Link width not detected");
    for (auto g : {CLinkViewDlg::kUpOrder, CLinkViewDlg::kDownOrder, CLinkViewDlg::kUpPolarity,
                   CLinkViewDlg::kDownPolarity, CLinkViewDlg::kScrambling})
        EXPECT_EQ(unequal.GroupText(g), "Unknown") << g;
    EXPECT_FALSE(unequal.WidthButton(2)->isVisible());
}

} // namespace
