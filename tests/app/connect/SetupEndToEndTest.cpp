// The analyzer setup end to end with the 25x simulator library of the
// program folder: after connecting to the simulated PCI board a new setup
// opens; it is saved, closed, opened again through File > Open, saved a
// second time byte for byte the same, and exported as an .ast file. Edited
// through its event grid, the program's commands and the options sheet,
// the setup keeps every change across a save and a reopen.
#include "SimulatorSessionFixture.h"

#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "grid/ui/CMaskedEdit.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupOptionPropSheet.h"
#include "setup/ui/CSetupOptionsTraceControlPropPg.h"
#include "setup/ui/CSetupView.h"
#include "grid/ui/CSmartEdit.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/DocTemplate.h"

#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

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
    static std::vector<std::string> Names(CSetupDoc* doc, int sub) {
        std::vector<std::string> names;
        CEventPatternInterface* ev = doc->GetEventPatternInterface();
        for (int e = 0; e < ev->GetEventPatternCount(sub); ++e) names.push_back(ev->GetEventPatternName(sub, e));
        return names;
    }
    static int IndexOf(const std::vector<std::string>& names, const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
};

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

TEST_F(SetupEndToEndTest, EditedPciSetupKeepsItsChangesAcrossSaveAndReopen) {
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && OnlySetup(); }));
    CSetupDoc* doc = OnlySetup();
    CSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    CEventGrid* grid = view->GetEventView(0)->GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(Names(doc, 0).at(1), "PCI0");

    // A value typed into PCI0's Address cell, the setup's window given a
    // size first (offscreen it opens at its title bar's).
    view->parentWidget()->resize(1000, 700);
    ASSERT_TRUE(WaitFor([grid] { return grid->height() > 100; }));
    grid->GotoCell(0, 1);
    grid->StartEdit();
    ASSERT_TRUE(grid->IsEditing());
    grid->Edit()->setText(QStringLiteral("12"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid->Edit(), &press);
    QApplication::sendEvent(grid->Edit(), &release);
    ASSERT_EQ(doc->GetEventPatternInterface()->GetFieldText(0, 1, 0, 0), "xxxxxx12");
    EXPECT_TRUE(doc->IsModified());

    // The insert dialog and the options sheet are answered here.
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        if (auto* sheet = qobject_cast<CSetupOptionPropSheet*>(&dialog)) {
            sheet->TracePage()->TraceSizeEdit()->setText(QStringLiteral("64"));
            sheet->OkButton()->click();
            return sheet->result();
        }
        if (qobject_cast<CInsertEventDlg*>(&dialog)) {
            dialog.findChild<QLineEdit*>(QStringLiteral("Name"))->setText(QStringLiteral("Rd"));
            dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return dialog.result();
        }
        return AnswerConnectDialogs(dialog);
    };

    // The program's Insert Event on PCI0's row, answered with "Rd".
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CSetupView::kCmdInsertEvent)));
    const int rd = IndexOf(Names(doc, 0), "Rd");
    ASSERT_GT(rd, 0);
    EXPECT_EQ(grid->GetCurrentRow(), rd);

    // Edit > Copy of Rd's row, Edit > Paste on the next row.
    grid->SelectRows(rd, rd);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_EDIT_COPY));
    ASSERT_TRUE(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventRow).has_value());
    grid->ClearSelections();
    grid->GotoCell(0, rd + 1);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_EDIT_PASTE));
    const std::vector<std::string> names = Names(doc, 0);
    ASSERT_EQ(IndexOf(names, "Copy_of_Rd"), rd + 1);
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(IndexOf(names, "PCI0"), rd + 2);   // inserted before PCI0

    // Options with trace size 64 for the first sequencer of TRANSFER.
    view->SelectPosition(0, 0, 0);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CSetupView::kCmdOptions)));
    EXPECT_EQ(doc->GetSetup().GetTraceSize(), 64u);
    modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };

    // Saved, closed and opened again: everything is back.
    const std::string path = env.Path("edited.stp");
    Choose(path, CSetupDoc::kSetupFilter);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));
    ASSERT_EQ(Setups()->Documents().size(), 0u);
    Choose(path, 1);
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_OPEN));
    doc = OnlySetup();
    ASSERT_NE(doc, nullptr) << (boxes.empty() ? std::string() : boxes.back().text);
    EXPECT_EQ(Names(doc, 0), names);
    EXPECT_EQ(doc->GetEventPatternInterface()->GetFieldText(0, IndexOf(names, "PCI0"), 0, 0), "xxxxxx12");
    EXPECT_EQ(doc->GetSetup().GetTraceSize(), 64u);
    view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetEventView(0)->GetEventName(rd + 1), "Copy_of_Rd");
    int sub = -1, seq = -1, row = -1;
    ASSERT_TRUE(view->GetActiveSequencer(sub, seq, row));
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(seq, 0);

    // The .ast export of the reopened setup carries w2 = 65536.
    const std::string ast = env.Path("edited.ast");
    Choose(ast, CSetupDoc::kApiFilter);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    const std::string line = plat::ReadFileText(ast).value_or("");
    const std::size_t hex = line.rfind('#') + 1;
    ASSERT_GE(line.size(), hex + 24) << line.substr(0, 80);
    EXPECT_EQ(line.substr(hex + 16, 8), "00000100") << line.substr(0, 80);   // w2, its bytes in order
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

} // namespace
