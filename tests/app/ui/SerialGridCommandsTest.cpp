// The data display's own commands reached through the frame, as the menus
// and toolbars run them: Delete Field removes the current column's field,
// Insert Field(s) offers it again in the insert field dialog and puts it
// after the current column, Copy fills the clipboard; each field change
// marks the document modified.

#include "app/ui/AppFixture.h"

#include "app/ui/MainFrame.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "resources/ResourceIds.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/CTraceField.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/CmdUI.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>

namespace {

class SerialGridFrameCommands : public qbtest::AppFixture {
protected:
    std::vector<CSerialTraceDoc*> SerialDocs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    static std::vector<std::string> FieldNames(CSerialTraceGrid* grid)
    {
        std::vector<std::string> names;
        for (const CTraceField* f : grid->ColumnSet(CSerialTraceView::kDataView))
            names.push_back(f && f->GetDefinition() ? f->GetDefinition()->GetName() : std::string("?"));
        return names;
    }
};

TEST_F(SerialGridFrameCommands, DeleteInsertAndCopyOfTheDataDisplayComeFromTheFrame)
{
    qbtest::RegisterBusModels();
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
    qbtest::GiveBlockLineCounts(golden);
    // The data display's columns: the bus model's defaults.
    const CModelDefinition* model = model::GetModelDefinition(CModelDefinition::kBusPcie);
    ASSERT_NE(model, nullptr);
    const CFieldDefinitionArray* defaults = model->GetDefaultTraceFields(3, 0, 0);
    ASSERT_NE(defaults, nullptr);
    golden.columns[3 * 41].clear();
    for (const CFieldDefinition* d : *defaults)
        golden.columns[3 * 41].push_back({d->GetName()});
    const std::string path = env.Path("fields.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(SerialDocs().size(), 1u);
    CSerialTraceDoc* doc = SerialDocs()[0];
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady() && doc->GetTrace().IsComplete(); }));
    ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
    CSerialTraceGrid* grid = view->GetGrid();
    CMainFrame* frame = Frame();
    ASSERT_EQ(frame->ActiveView(), view);

    const std::vector<std::string> before = FieldNames(grid);
    ASSERT_GE(before.size(), 4u);
    EXPECT_TRUE(frame->QueryCommand(res::ID_TRACE_INSERT_FIELDS).enabled);
    EXPECT_TRUE(frame->QueryCommand(res::ID_TRACE_DELETE_FIELD).enabled);

    // Delete Field on grid column 4: the mode's field 3.
    grid->GotoCell(4, 0);
    const std::string gone = before[3];
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(frame->ExecuteCommand(res::ID_TRACE_DELETE_FIELD));
    std::vector<std::string> expected = before;
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(FieldNames(grid), expected);
    EXPECT_TRUE(doc->IsModified());

    // Insert Field(s): the dialog offers the removed field (only it of
    // the shown ones), and puts it after the current column (column 4).
    int offered = 0;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CInsertFieldColumnDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        dlg->List()->clearSelection();
        for (int i = 0; i < dlg->List()->count(); ++i)
            if (dlg->List()->item(i)->text().toStdString() == gone) {
                dlg->List()->item(i)->setSelected(true);
                ++offered;
            }
        dlg->accept();
        return QDialog::Accepted;
    };
    doc->SetModifiedFlag(false);
    grid->GotoCell(4, 0);
    ASSERT_TRUE(frame->ExecuteCommand(res::ID_TRACE_INSERT_FIELDS));
    modalAnswer = {};
    EXPECT_EQ(offered, 1);
    expected.insert(expected.begin() + 4, gone);
    EXPECT_EQ(FieldNames(grid), expected) << "after grid column 4, the mode's field 3";
    EXPECT_EQ(grid->GetNumberCols(), int(expected.size()) + 1);
    EXPECT_TRUE(doc->IsModified());

    // Copy through the frame puts the current cell's text on the clipboard.
    QApplication::clipboard()->clear();
    grid->GotoCell(1, 0);
    ASSERT_TRUE(frame->ExecuteCommand(res::ID_EDIT_COPY));
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
}

} // namespace
