// The frame's search sheet over a serial trace view, wired: a fixture .str
// opened by File > Open, Ctrl+F opens the sheet with its Packets page bound
// to the trace (class headings and type counts from the trace information),
// a packet-type Find goes to the trace's own search from the packet after
// marker X and the data display moves to the found packet; with the sheet
// closed, Previous and Next Match search the checked types from the marker.
// MRd alone from the beginning of the trace finds the memory read; the OVR
// pane follows the packet editor's insert mode while it has the focus. A
// packet colour in the settings shows in the setup window's packet editor
// and in the sheet's alike.

#include "app/ui/AppFixture.h"

#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameTestPeer.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "grid/CPCCell.h"
#include "grid/ui/CPCGrid.h"
#include "model/CModelDefinition.h"
#include "grid/ui/CQbPCMaskedEdit.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/ui/CSearchGrid.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "search/ui/CSearchPacketPropPg.h"
#include "search/ui/CSearchPacketTypeGrid.h"
#include "search/ui/CSearchPacketTypePage.h"
#include "search/ui/CSearchPropSheet.h"
#include "setup/PacketEventRules.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/ui/CEventPacketCtrl.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BoardRecord.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "panes/options/ui/CColorPickerButton.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizePacketPage.h"
#include "uikit/DocTemplate.h"
#include "uikit/GridCell.h"
#include "uikit/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTest>

namespace {

class SerialTraceSearchSheet : public qbtest::AppFixture {
protected:
    void TearDown() override
    {
        if (app) {
            for (CSerialTraceDoc* doc : Docs())
                WaitFor([doc] { return !doc->GetTrace().GetCache().HasSearchJob(); });
            for (CSerialTraceDoc* doc : Docs())
                doc->OnCloseDocument();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CSerialTraceDoc*> Docs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    // The fixture trace in its data display (view type 0) or packet display (1).
    CSerialTraceView* Open(std::uint32_t viewType = 0)
    {
        qbtest::RegisterBusModels();
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
        golden.viewType = static_cast<std::uint8_t>(viewType);
        qbtest::GiveBlockLineCounts(golden);
        const std::string path = env.Path("search.str");
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        if (!Start({}) || !OpenByFileMenu(path) || Docs().size() != 1)
            return nullptr;
        CSerialTraceView* view = Docs()[0]->GetSerialTraceView();
        return view && WaitFor([view] { return view->AreDisplaysReady(); }) ? view : nullptr;
    }
    static std::string Text(CSearchPacketTypeGrid* grid, int col, int row)
    {
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    // The Packets page's cell of a type name in a class column.
    static bool FindCell(CSearchPacketTypeGrid* grid, const std::string& prefix, int& col, int& row)
    {
        for (col = 0; col < grid->GetNumberCols(); ++col)
            for (row = 0; row < grid->GetNumberRows(); ++row)
                if ((Text(grid, col, row) + " ").rfind(prefix, 0) == 0)
                    return true;
        return false;
    }
    // The frame's command, as the menu or toolbar runs it.
    static bool Trigger(CMainFrame* frame, res::Id id) { return frame->ExecuteCommand(id); }
};

TEST_F(SerialTraceSearchSheet, PacketsPageFindThenNextAndPreviousMatchMoveTheDataDisplay)
{
    CSerialTraceView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
    CMainFrame* frame = Frame();
    CSerialTraceGrid* grid = view->GetGrid();
    CSerialTraceDataSource* source = view->GetGridSource();
    ASSERT_EQ(grid->GetNumberRows(), 2) << "the data rows of the CplD (packet 4) and the MWr (packet 6)";
    ASSERT_EQ(source->RowToPacketIndex(0), 4);
    ASSERT_EQ(source->RowToPacketIndex(1), 6);
    grid->GotoRow(0);
    grid->SetMarker(4, 0);   // X

    ASSERT_TRUE(Trigger(frame, res::Id(34035)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(Trigger(frame, res::Id(34035)));
    EXPECT_EQ(frame->GetSearchSheet(), sheet.data()) << "one sheet";
    CSearchPacketTypePage* page = sheet->PacketPage()->TypePage();
    EXPECT_NE(page->GetTitle().find("Search and Filter Patterns for "), std::string::npos) << page->GetTitle();
    EXPECT_EQ(sheet->FieldPage()->TitleText().find("Disabled"), std::string::npos) << sheet->FieldPage()->TitleText();

    // The field page edits the serial setup's patterns as packets.
    CSearchSetup* fieldSetup = frame->GetSearchSetup(view, false);
    ASSERT_NE(fieldSetup, nullptr);
    EXPECT_FALSE(sheet->FieldPage()->Grid()->isVisibleTo(sheet));
    ASSERT_TRUE(sheet->FieldPage()->PacketEditor()->isVisibleTo(sheet));
    CSearchPacketCtrl* editor = sheet->FieldPage()->PacketEditor();
    EXPECT_EQ(editor->GetRowCount(), fieldSetup->GetPatternCount());
    const int patterns = fieldSetup->GetPatternCount();
    ASSERT_TRUE(editor->InsertEvent("Rd", 0, true)) << (boxes.empty() ? "" : boxes.back().text);
    EXPECT_EQ(fieldSetup->GetPatternCount(), patterns + 1);
    EXPECT_EQ(editor->GetRowCount(), patterns + 1);

    // Headings and cells carry the trace information's counts.
    CSearchPacketTypeGrid* types = page->Grid();
    ASSERT_GE(types->GetNumberCols(), 3);
    EXPECT_EQ(Text(types, 0, -1), "TLP (3)");
    int col = -1, row = -1;
    ASSERT_TRUE(FindCell(types, "CplD ", col, row));
    EXPECT_EQ(Text(types, col, row), "CplD (1)");
    const int cplCol = col, cplRow = row;
    ASSERT_TRUE(FindCell(types, "MWr ", col, row));
    EXPECT_EQ(Text(types, col, row), "MWr (1)");
    const int wrCol = col, wrRow = row;
    ASSERT_TRUE(FindCell(types, "Ack ", col, row));
    EXPECT_EQ(Text(types, col, row), "Ack (2)");
    ASSERT_TRUE(FindCell(types, "MRd ", col, row));
    EXPECT_EQ(Text(types, col, row), "MRd (1)");

    // CplD and MWr checked; Find from the Packets page searches from the
    // packet after marker X's (the MWr, packet 36 of the trace).
    sheet->SetActivePage(1);
    types->SetCellState(cplCol, cplRow, 2);
    types->SetCellState(wrCol, wrRow, 2);
    QPushButton* find = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Find"))
            find = b;
    ASSERT_NE(find, nullptr);
    // A connected board that is no simulator (no bit 31): the packet page
    // still searches the trace itself, never through 306 or 307.
    CMainFrameTestPeer peer(*frame);
    HwInfo_T board = MakeInitialHwInfo();
    board.kind = kHwInfoKind;
    board.capabilityFlags = 0;
    board.mainFpgaState = board.carrierFpgaState = 1;
    peer.SetHwInfo(board);
    peer.SetConnectionState(1);
    std::vector<std::uint16_t> commands;
    frame->SetSendObserver([&commands](const CMessage& m) { commands.push_back(m.GetCommand()); });
    find->click();
    frame->SetSendObserver({});
    peer.SetConnectionState(0);
    for (std::uint16_t c : commands)
        EXPECT_TRUE(c != 306 && c != 307) << "search command " << c << " went to the instrument";
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(view->GetSearchMode(), 1);
    EXPECT_EQ(view->GetSearchValue(), 36);
    ASSERT_TRUE(WaitFor([&] { return !view->GetFoundPackets().empty(); }));
    EXPECT_EQ(view->GetFoundPackets().front(), 6u);
    ASSERT_TRUE(WaitFor([&] { return grid->GetCurrentRow() == 1; })) << grid->GetCurrentRow();
    CSearchSetup* setup = frame->GetSearchSetup(view, false);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetUsePatterns(), 0);
    EXPECT_TRUE(setup->IsPatternSelected(cplCol, cplRow));

    // Closed, the sheet leaves Next and Previous Match to the frame: they
    // search the checked types from marker X, stepped, and move the view.
    sheet->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame->GetSearchSheet(), nullptr);
    grid->SetMarker(4, 1);
    ASSERT_TRUE(Trigger(frame, res::Id(34038)));
    EXPECT_EQ(view->GetSearchMode(), 1);
    EXPECT_EQ(view->GetSearchValue(), 34) << "the packet before the marker's";
    ASSERT_TRUE(WaitFor([&] { return !view->GetFoundPackets().empty() && view->GetFoundPackets().front() == 4u; }));
    ASSERT_TRUE(WaitFor([&] { return grid->GetCurrentRow() == 0; })) << grid->GetCurrentRow();
    grid->SetMarker(4, 0);
    ASSERT_TRUE(Trigger(frame, res::Id(34037)));
    EXPECT_EQ(view->GetSearchValue(), 36);
    ASSERT_TRUE(WaitFor([&] { return !view->GetFoundPackets().empty() && view->GetFoundPackets().front() == 6u; }));
    ASSERT_TRUE(WaitFor([&] { return grid->GetCurrentRow() == 1; })) << grid->GetCurrentRow();
}

TEST_F(SerialTraceSearchSheet, PacketsPageMRdFromTheBeginningFindsTheFirstMemoryRead)
{
    // The packet display: every packet has a row (the data display has
    // none for the MRd, which carries no data).
    CSerialTraceView* view = Open(1);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetViewType(), CSerialTraceView::kPacketView);
    CMainFrame* frame = Frame();
    ASSERT_TRUE(Trigger(frame, res::Id(34035)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    // The start comes from the field page: the beginning of the trace.
    sheet->FieldPage()->SetStartFrom(3);
    sheet->SetActivePage(1);
    CSearchPacketTypePage* page = sheet->PacketPage()->TypePage();
    CSearchPacketTypeGrid* types = page->Grid();
    int col = -1, row = -1;
    ASSERT_TRUE(FindCell(types, "MRd ", col, row));
    EXPECT_EQ(Text(types, col, row), "MRd (1)");
    types->SetCellState(col, row, 2);
    QPushButton* find = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Find"))
            find = b;
    ASSERT_NE(find, nullptr);
    find->click();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(view->GetSearchMode(), 1);
    EXPECT_EQ(view->GetSearchValue(), 30) << "the trace's first packet, unstepped";
    ASSERT_TRUE(WaitFor([&] { return !view->GetFoundPackets().empty(); }));
    EXPECT_EQ(view->GetFoundPackets().front(), 2u) << "the MRd, the trace's third packet";
    CSearchSetup* setup = frame->GetSearchSetup(view, false);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->IsPatternSelected(col, row));
    // The trace window closes under the open sheet: the sheet lets it go
    // without asking the dying view for its setup.
    ASSERT_TRUE(WaitFor([&] { return !Docs()[0]->GetTrace().GetCache().HasSearchJob(); }));
    Docs()[0]->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->FieldPage()->TitleText().find("No Trace Window Active"), std::string::npos)
        << sheet->FieldPage()->TitleText();
    sheet->close();
}

TEST_F(SerialTraceSearchSheet, TheOvrPaneFollowsThePacketEditorWhileItHasTheFocus)
{
    CSerialTraceView* view = Open();
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = Frame();
    ASSERT_TRUE(Trigger(frame, res::Id(34035)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    CSearchPacketCtrl* editor = sheet->FieldPage()->PacketEditor();
    CSearchSetup* setup = frame->GetSearchSetup(view, false);
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(editor->InsertEvent("Rd", 0, true));   // a fresh serial setup has no pattern
    std::int32_t row = -1;
    int hex = -1;
    for (std::int32_t r = 0; r < setup->GetPatternCount() && hex < 0; ++r)
        for (int c = 2; c < setup->GetPattern(r)->GetFieldCount() && hex < 0; ++c)
            if (setup->GetField(r, c)->GetOptionWord() != 0 && setup->GetField(r, c)->GetDisplayKind() == 2) {
                hex = c;
                row = r;
            }
    ASSERT_GE(hex, 0);
    const auto pane = [frame] { return frame->GetStatusBar()->PaneText(9); };
    // The focus elsewhere: the frame asks its views (none overwrites).
    for (QPushButton* b : sheet->FieldPage()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Find"))
            b->setFocus();
    EXPECT_TRUE(WaitFor([&] { return pane().isEmpty(); })) << pane().toStdString();
    ASSERT_EQ(editor->StartEdit(hex, row), 0);
    editor->PacketMaskedEdit()->setFocus();
    // The editor overwrites (insert mode 0): "OVR"; Ins switches to insert.
    EXPECT_TRUE(WaitFor([&] { return pane() == QStringLiteral("OVR"); })) << pane().toStdString();
    ASSERT_TRUE(sheet->FieldPage()->OnCommand(34010));
    EXPECT_TRUE(WaitFor([&] { return pane().isEmpty(); })) << pane().toStdString();
    sheet->close();
}

TEST_F(SerialTraceSearchSheet, APacketColourInTheSettingsShowsInTheSetupWindowAndInTheSheetsPacketEditor)
{
    CSerialTraceView* view = Open();
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = Frame();
    // The TLP class entry's background chosen on the Packet page
    // (0x00BBGGRR): RGB 0x563412 on screen.
    ASSERT_TRUE(frame->ExecuteCommand(res::ID_CUSTOMIZE));
    CCustomizeManager* customize = frame->GetCustomizeManager();
    ASSERT_TRUE(customize->ActivatePage(customize->GetPacketPage()));
    QTreeWidget* rows = customize->GetPacketPage()->Tree();
    QTreeWidgetItem* tlp = nullptr;
    for (int g = 0; g < rows->topLevelItemCount(); ++g)
        if (rows->topLevelItem(g)->text(0) == QStringLiteral("TLP"))
            tlp = rows->topLevelItem(g);
    ASSERT_NE(tlp, nullptr);
    rows->setCurrentItem(tlp);
    customize->GetPacketPage()->BackPicker()->ChooseColor(0x123456);
    customize->OkButton()->click();
    EXPECT_EQ(appbase::FrameServices().GetProfileInt("CustomizePacketPage", "TLP_TLP_B", 0), 0x123456u);
    constexpr std::uint32_t kShown = 0x563412;
    // The first cols cells of the editor's TLP rows (all: -1), and how many
    // rows are TLPs.
    const auto tlpRows = [](grid::CPacketEditorCtrl& editor, CModelDefinition* model, auto typeOf, int cols,
                            bool& allShown) {
        int rows = 0;
        allShown = true;
        for (std::int32_t row = 0; row < editor.GetRowCount(); ++row) {
            const int type = typeOf(row);
            if (type < 0 || setup::PacketCategoryOf(model->GetPacketTypeName(type, 0)) != "TLP")
                continue;
            ++rows;
            const int n = cols < 0 ? editor.GetRowColumnCount(row) : std::min(cols, editor.GetRowColumnCount(row));
            for (int col = 0; col < n; ++col) {
                grid::CPCCell cell;
                editor.FetchCell(col, row, &cell);
                allShown = allShown && cell.GetBackColor() == kShown;
            }
        }
        return rows;
    };
    bool shown = false;
    // The sheet over the serial trace: every cell of a TLP pattern.
    ASSERT_TRUE(Trigger(frame, res::Id(34035)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    CSearchPacketCtrl* editor = sheet->FieldPage()->PacketEditor();
    CSearchSetup* setup = frame->GetSearchSetup(view, false);
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(editor->InsertEvent("Rd", 0, true));   // a fresh serial setup has no pattern
    EXPECT_GT(tlpRows(*editor, setup->GetModelDefinition(),
                      [setup](std::int32_t row) {
                          const CSearchEventPattern* p = setup->GetPattern(row);
                          return p ? static_cast<int>(p->GetPacketType()) : -1;
                      },
                      -1, shown),
              0);
    EXPECT_TRUE(shown) << "the search sheet's packet editor";
    sheet->close();
    // The setup window of a PCI Express board: the event cell of a TLP row
    // (its field cells take their fields' own entries).
    ASSERT_TRUE(SendBoardRecord(qbtest::SimulatorBoardRecord(4, kProductPci)));
    uikit::DocTemplate* setups = app->GetDocTemplate(res::IDR_SETUP);
    ASSERT_FALSE(setups->Documents().empty());
    auto* doc = dynamic_cast<CSetupDoc*>(setups->Documents()[0].get());
    ASSERT_TRUE(doc && doc->GetSetupView());
    CEventView* events = doc->GetSetupView()->GetEventView(0);
    ASSERT_TRUE(events && events->GetPacketEditor());
    CEventPatternInterface* patterns = doc->GetEventPatternInterface();
    EXPECT_GT(tlpRows(*events->GetPacketEditor(), doc->GetSetupInterface()->GetModelDefinition(),
                      [patterns](std::int32_t row) {
                          return row < patterns->GetEventPatternCount(0) ? patterns->GetPacketType(0, row) : -1;
                      },
                      1, shown),
              0);
    EXPECT_TRUE(shown) << "the setup window's packet editor";
    appbase::FrameServices().WriteProfileInt("CustomizePacketPage", "TLP_TLP_B", 0x80000000u);
}

// Apply on the Packet page, before OK: the open serial trace view's class
// colours and the sheet's packet editor take the colour at once; Cancel
// takes both back to the stored (here the model's default) colours.
TEST_F(SerialTraceSearchSheet, ApplyOnThePacketPageReachesTheSerialViewAndTheSheetAndCancelTakesItBack)
{
    CSerialTraceView* view = Open();
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = Frame();
    ASSERT_TRUE(Trigger(frame, res::Id(34035)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    CSearchPacketCtrl* editor = sheet->FieldPage()->PacketEditor();
    ASSERT_TRUE(editor->InsertEvent("Rd", 0, true));
    // The first cell of the editor's first row (the TLP's event cell).
    const auto editorBack = [editor] {
        grid::CPCCell cell;
        editor->FetchCell(0, 0, &cell);
        return cell.GetBackColor();
    };
    const grid::PCColor editorBefore = editorBack();
    const QColor backBefore = view->GetGridSource()->GetPacketClassColor(0);
    const QColor textBefore = view->GetGridSource()->GetPacketClassTextColor(0);
    ASSERT_NE(backBefore, QColor(0x56, 0x34, 0x12));

    ASSERT_TRUE(ChooseMenu({"Tools", "Customize..."}));
    CCustomizeManager* customize = frame->GetCustomizeManager();
    ASSERT_TRUE(customize->ActivatePage(customize->GetPacketPage()));
    QTreeWidget* rows = customize->GetPacketPage()->Tree();
    QTreeWidgetItem* tlp = nullptr;
    for (int g = 0; g < rows->topLevelItemCount(); ++g)
        if (rows->topLevelItem(g)->text(0) == QStringLiteral("TLP"))
            tlp = rows->topLevelItem(g);
    ASSERT_NE(tlp, nullptr);
    rows->setCurrentItem(tlp);
    customize->GetPacketPage()->BackPicker()->ChooseColor(0x123456);   // 0x00BBGGRR
    customize->GetPacketPage()->TextPicker()->ChooseColor(0x0000FF);
    customize->ApplyButton()->click();
    EXPECT_EQ(view->GetGridSource()->GetPacketClassColor(0), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(view->GetGridSource()->GetPacketClassTextColor(0), QColor(0xFF, 0, 0));
    EXPECT_EQ(editorBack(), grid::PCColor(0x563412));
    EXPECT_EQ(appbase::FrameServices().GetProfileInt("CustomizePacketPage", "TLP_TLP_B", 0x80000000u), 0x80000000u)
        << "Apply stores nothing";

    customize->CancelButton()->click();
    EXPECT_EQ(view->GetGridSource()->GetPacketClassColor(0), backBefore);
    EXPECT_EQ(view->GetGridSource()->GetPacketClassTextColor(0), textBefore);
    EXPECT_EQ(editorBack(), editorBefore);
    sheet->close();
}

} // namespace

namespace {

// The Events page of a serial trace's sheet shows its packet editor over the
// page's width: its grid fills the editor beside the vertical scroll bar,
// not a collapsed 100 x 30 child in its corner.
TEST_F(SerialTraceSearchSheet, TheEventsPagePacketEditorFillsThePage)
{
    CSerialTraceView* view = Open();
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = Frame();
    QAction* find = frame->CommandAction(res::Id(34035));
    frame->UpdateCommandUI();
    ASSERT_TRUE(find->isEnabled());
    find->trigger();   // the toolbar's Search button
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    sheet->resize(900, 600);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    sheet->SetActivePage(0);
    QApplication::processEvents();
    CSearchPacketCtrl* editor = sheet->FieldPage()->PacketEditor();
    ASSERT_TRUE(editor->isVisible());
    ASSERT_GT(editor->width(), 400);
    ASSERT_GT(editor->height(), 150);
    const QWidget* grid = editor->GridWindow();
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(grid->geometry().left(), 0);
    EXPECT_EQ(grid->geometry().top(), 0);
    EXPECT_EQ(grid->width(), editor->width() - bar);
    EXPECT_GE(grid->height(), editor->height() - bar);
    // Grown with the sheet, it still fills it.
    const int before = grid->width();
    sheet->resize(1100, 700);
    QApplication::processEvents();
    EXPECT_EQ(grid->width(), editor->width() - bar);
    EXPECT_GT(grid->width(), before);
}

} // namespace
