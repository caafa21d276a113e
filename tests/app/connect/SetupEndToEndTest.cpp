// The analyzer setup end to end with the 25x simulator library of the
// program folder: after connecting to the simulated PCI board a new setup
// opens; it is saved, closed, opened again through File > Open, saved a
// second time byte for byte the same, and exported as an .ast file.
#include "SimulatorSessionFixture.h"

#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "uikit/DocTemplate.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <chrono>
#include <functional>

namespace {

class SetupEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    // The file dialog answers with this path and filter.
    void Choose(const std::string& path, int filter) {
        uikit::SetFileDialogResponder([path, filter](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{true, path, filter};
        });
    }
    static std::vector<std::uint8_t> Bytes(const std::string& path) {
        return plat::ReadFileBytes(path).value_or(std::vector<std::uint8_t>{});
    }
};

} // namespace

TEST_F(SetupEndToEndTest, NewPciSetupSavedOpenedAndExported) {
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && OnlySetup(); }))
        << "state " << Frame()->GetConnectionState() << ", setups " << Setups()->Documents().size();
    CSetupDoc* doc = OnlySetup();
    CSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTabbed());
    ASSERT_EQ(view->GetTabs()->count(), 3);
    EXPECT_EQ(view->GetTabs()->tabText(0), "TRANSFER");
    EXPECT_EQ(view->GetTabs()->tabText(1), "STANDARD");
    EXPECT_EQ(view->GetTabs()->tabText(2), "CLOCK");
    EXPECT_EQ(doc->GetSetup().GetBusType(), 0);

    // File > Save As writes the setup file.
    const std::string first = env.Path("first.stp");
    Choose(first, CSetupDoc::kSetupFilter);
    view->SelectPosition(1, 1, 2);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    ASSERT_TRUE(plat::FileExists(first));
    EXPECT_EQ(doc->GetPathName(), first);

    // Closed by File > Close, and read again through File > Open.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));
    ASSERT_EQ(Setups()->Documents().size(), 0u);
    Choose(first, 1);
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_OPEN));
    doc = OnlySetup();
    ASSERT_NE(doc, nullptr) << (boxes.empty() ? std::string() : boxes.back().text);
    EXPECT_EQ(doc->GetPathName(), first);
    view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    int sub = -1, seq = -1, row = -1;
    ASSERT_TRUE(view->GetActiveSequencer(sub, seq, row));
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(seq, 1);
    EXPECT_EQ(row, 2);

    // A second save is the same file byte for byte.
    const std::string second = env.Path("second.stp");
    Choose(second, CSetupDoc::kSetupFilter);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    EXPECT_EQ(Bytes(second), Bytes(first));
    EXPECT_FALSE(Bytes(first).empty());

    // Save As with the .ast filter writes the export and keeps path and modified flag.
    doc->SetModifiedFlag(true);
    const std::string ast = env.Path("export.ast");
    Choose(ast, CSetupDoc::kApiFilter);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    const std::string line = plat::ReadFileText(ast).value_or("");
    EXPECT_EQ(line.rfind("Analyzer Setup API file#0#1#0#", 0), 0u) << line.substr(0, 60);
    EXPECT_EQ(doc->GetPathName(), second);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;

    // File > Save writes the setup to its own path again and clears the flag.
    ASSERT_TRUE(plat::RemoveFile(second));
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE));
    EXPECT_EQ(Bytes(second), Bytes(first));
    EXPECT_FALSE(doc->IsModified());
}
