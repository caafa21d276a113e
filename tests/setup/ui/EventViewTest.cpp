// The events pane: the editor by bus, zoom and wrap enabling, the context
// menu's enabling by where the right click was, and a printed page.

#include "appbase/FrameServices.h"
#include "grid/CPCCell.h"
#include "grid/CPCGridInfo.h"
#include "grid/ui/CPCGrid.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "model/CFieldDefinition.h"
#include "resources/ResourceIds.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CEventPacketCtrl.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BusModels.h"
#include "uikit/CmdUI.h"
#include "uikit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Opened builds a setup document for the given bus and a 900 by 600 setup view on it that is not
// shown. The view is handed a pointer to the document, so doc is declared before view: members are
// destroyed in reverse order, and the view goes first. events is a plain pointer obtained from the
// view and must not be used after it.
struct Opened {
    explicit Opened(int bus)
    {
        // Each Opened repeats this call, and some tests build several in one process, so the
        // registration has to tolerate being run again.
        qbtest::RegisterBusModels();
        doc.GetSetup().InitForBus(bus, 0);
        // The title comes back in the printed heading, where "Setup7" becomes "Setup7 : Events".
        doc.SetTitle("Setup7");
        view = std::make_unique<CSetupView>(&doc);
        view->OnInitialUpdate();
        view->resize(900, 600);
        events = view->GetEventView(0);
    }
    CSetupDoc doc;
    std::unique_ptr<CSetupView> view;
    CEventView* events = nullptr;
};

// A PCI Express setup shown, its message boxes recorded and answered OK.
struct ShownPcie : Opened {
    ShownPcie() : Opened(100)
    {
        // The responder captures this and is installed process-wide, so two ShownPcie objects must
        // not overlap: the later one would take over the recording, and whichever ended first
        // would remove it for both. It is in place before show(), so boxes raised from then on are
        // recorded too.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return uikit::IDOK;
        });
        view->show();
        editor = events->GetPacketEditor();
    }
    // Takes the responder away before boxes, which it writes to, is destroyed.
    ~ShownPcie() { uikit::SetMessageBoxResponder({}); }
    // A left click on the event's first cell (scrolled into sight first).
    void ClickEvent(int row, QRect* cell = nullptr)
    {
        // The order matters: GotoEvent may scroll, repaint() then draws at once, and only
        // afterwards is the cell's rectangle asked for, so that the click lands where the row now
        // is.
        events->GotoEvent(row);
        editor->GridWindow()->repaint();
        QRect rect;
        // GetCellRect returns 0 on success. A failed ASSERT leaves only this helper, not the
        // calling test, and then no click is made and *cell keeps its old value.
        ASSERT_EQ(editor->GetCellRect(0, row, &rect), 0);
        QTest::mouseClick(editor->GridWindow(), Qt::LeftButton, {}, rect.center());
        if (cell)
            *cell = rect;
    }
    std::vector<std::string> boxes;
    CEventPacketCtrl* editor = nullptr;
};

// The pane has either a grid (bus 0) or a packet editor (bus 100); the getter for the other
// returns null. Both editors carry the same control id, so a lookup by id works for either bus.
TEST(EventViewTest, EditorByBus)
{
    Opened pci(0);
    ASSERT_NE(pci.events, nullptr);
    EXPECT_FALSE(pci.events->IsPacketBus());
    ASSERT_NE(pci.events->GetGrid(), nullptr);
    EXPECT_EQ(pci.events->GetGrid()->property("controlId").toInt(), CEventView::kEditorId);
    EXPECT_EQ(pci.events->GetPacketEditor(), nullptr);
    Opened pcie(100);
    EXPECT_TRUE(pcie.events->IsPacketBus());
    EXPECT_EQ(pcie.events->GetGrid(), nullptr);
    ASSERT_NE(pcie.events->GetPacketEditor(), nullptr);
    EXPECT_EQ(pcie.events->GetPacketEditor()->property("controlId").toInt(), CEventView::kEditorId);
}

// Rows stand for events and cells for fields, and the number of cells differs from row to row.
// Cell 0 is the event cell, so the field labels are compared from cell 1 on.
TEST(EventViewTest, PacketEditorShowsTheSubSetupsEvents)
{
    Opened pcie(100);
    CEventPacketCtrl* editor = pcie.events->GetPacketEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), pcie.events);
    CEventPatternInterface* ev = pcie.doc.GetEventPatternInterface();
    const int count = ev->GetEventPatternCount(0);
    ASSERT_GT(count, 2);
    ASSERT_EQ(editor->GetRowCount(), count);
    for (int row = 0; row < count; ++row) {
        const int fields = ev->GetFieldCount(0, row);
        ASSERT_GT(fields, 1) << row;
        EXPECT_EQ(editor->GetRowColumnCount(row), fields) << row;
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // label starts with the event's name; more text may follow it.
        EXPECT_EQ(editor->GetCellLabelText(0, row).rfind(ev->GetEventPatternName(0, row), 0), 0u) << row;
        EXPECT_FALSE(editor->GetCellText(0, row).empty()) << row;   // the packet type's name
        for (int f = 1; f < fields; ++f)
            EXPECT_EQ(editor->GetCellLabelText(f, row), ev->GetFieldDisplayName(0, row, f)) << row << "," << f;
    }
    // The current event is the editor's current row.
    pcie.events->GotoEvent(count - 1);
    EXPECT_EQ(editor->GetCurrentRow(), count - 1);
    EXPECT_EQ(pcie.events->GetCurrentEvent(), count - 1);
}

// What the registered insert-fields dialog was offered and what it chose.
struct InsertFieldsCall {
    int calls = 0;
    std::vector<std::string> offered, shown;
    std::string chosen;
};
// The dialog is registered as a plain function, which cannot capture a test's locals, so its
// results travel through this global. The test resets it before each use.
InsertFieldsCall g_insert;

// Stands in for the dialog: it picks the first definition in all that is missing from shown and
// returns true, as if accepted. With nothing left to add it returns false and leaves chosen empty.
// The two int references stay as they came in.
bool ChooseFirstNewField(QWidget*, const CFieldDefinitionArray& all, const CFieldDefinitionArray& shown, int&, int&,
                         CFieldDefinitionArray& chosen)
{
    ++g_insert.calls;
    for (CFieldDefinition* d : all)
        g_insert.offered.push_back(d->GetName());
    for (CFieldDefinition* d : shown)
        g_insert.shown.push_back(d->GetName());
    // Definitions are compared by pointer, so this relies on both arrays pointing to the same
    // definition objects.
    for (CFieldDefinition* d : all)
        if (std::find(shown.begin(), shown.end(), d) == shown.end()) {
            chosen.push_back(d);
            g_insert.chosen = d->GetName();
            return true;
        }
    return false;
}

TEST(EventViewTest, PacketInsertFieldsRunsTheRegisteredDialog)
{
    Opened pcie(100);
    CEventPatternInterface* ev = pcie.doc.GetEventPatternInterface();
    constexpr int kRow = 1;
    CFieldDefinitionArray before;
    ASSERT_TRUE(ev->GetFieldDefinitions(0, kRow, before));
    // Cleared so that the check at the end proves the insertion itself marked the document as
    // modified.
    pcie.doc.SetModifiedFlag(false);
    g_insert = {};
    CEventGrid::SetInsertFieldsDialog(&ChooseFirstNewField);
    pcie.events->GotoEvent(kRow);
    pcie.events->OnCommand(CEventView::kCmdInsertFields);
    CEventGrid::SetInsertFieldsDialog(nullptr);
    ASSERT_EQ(g_insert.calls, 1);
    ASSERT_FALSE(g_insert.chosen.empty());
    EXPECT_EQ(g_insert.shown.size(), before.size());
    // The row's packet type's fields, not the whole bus's.
    EXPECT_LT(g_insert.shown.size(), g_insert.offered.size());
    CFieldDefinitionArray after;
    ASSERT_TRUE(ev->GetFieldDefinitions(0, kRow, after));
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto at = std::find_if(after.begin(), after.end(),
                                 [](CFieldDefinition* d) { return d->GetName() == g_insert.chosen; });
    ASSERT_NE(at, after.end());
    // The new field may land anywhere except the first two cells: index 0 is the event cell, and
    // index 1 has to keep its place as well.
    EXPECT_GE(at - after.begin(), 2);
    CEventPacketCtrl* editor = pcie.events->GetPacketEditor();
    EXPECT_EQ(editor->GetRowColumnCount(kRow), static_cast<int>(after.size()));
    EXPECT_EQ(editor->GetCellLabelText(static_cast<int>(at - after.begin()), kRow),
              ev->GetFieldDisplayName(0, kRow, static_cast<int>(at - after.begin())));
    EXPECT_TRUE(pcie.doc.IsModified());
}

TEST(EventViewTest, PacketEditorTakesTheViewsCommands)
{
    ShownPcie pcie;
    CEventPacketCtrl* editor = pcie.editor;
    // Painting and event processing let pending layout take effect before the heights are
    // compared.
    editor->GridWindow()->repaint();
    QApplication::processEvents();
    // The drawing window fills the pane.
    EXPECT_EQ(editor->GridWindow()->height(), editor->height());
    EXPECT_GT(editor->height(), 100);
    const int count = pcie.events->GetEventCount();
    // The last event is the one deleted, so the rows before it keep their indexes: with 5 events,
    // row 4 goes and row 3 must still bear the name saved in previous.
    const int row = count - 1;
    const std::string name = pcie.events->GetEventName(row);
    const std::string previous = pcie.events->GetEventName(row - 1);
    // A click on the last event's cell, then Delete Event(s) of the context
    // menu the right click opens.
    QRect rect;
    pcie.ClickEvent(row, &rect);
    std::map<unsigned, QAction*> actions;
    // The hook receives the menu while it is alive and triggers the command from inside. The
    // stored actions belong to the menu, so after the click the map is tested only for being
    // empty, not followed through its pointers.
    CEventView::SetMenuHook([&](QMenu& menu) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                actions[a->data().toUInt()] = a;
        // The map's operator[] adds a null entry for a command the menu lacks, hence the pointer
        // test before isEnabled().
        if (QAction* a = actions[CEventView::kCmdDeleteEvents]; a && a->isEnabled())
            a->trigger();
    });
    QTest::mouseClick(editor->GridWindow(), Qt::RightButton, {}, rect.center());
    // The hook refers to the local map, so it must be removed before the test ends.
    CEventView::SetMenuHook({});
    ASSERT_FALSE(actions.empty());
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(pcie.boxes.empty()) << pcie.boxes.front();
    ASSERT_EQ(pcie.events->GetEventCount(), count - 1);
    EXPECT_EQ(editor->GetRowCount(), count - 1);
    EXPECT_EQ(pcie.events->GetEventName(row - 1), previous);
    for (int r = 0; r < count - 1; ++r)
        EXPECT_NE(pcie.events->GetEventName(r), name) << r;
}

TEST(EventViewTest, TheSetupViewsEditCommandsReachThePacketEditor)
{
    ShownPcie pcie;
    ASSERT_NE(pcie.editor, nullptr);
    const int count = pcie.events->GetEventCount();
    pcie.ClickEvent(count - 1);
    // Edit > Delete through the setup view, as the main frame routes it.
    uikit::CmdUI ui(res::ID_EDIT_DELETE);
    // The return value says that the command found a handler; whether it may run is reported
    // separately in ui.enabled.
    ASSERT_TRUE(pcie.view->OnUpdateCmdUI(ui));
    EXPECT_TRUE(ui.enabled);
    ASSERT_TRUE(pcie.view->OnCmdMsg(res::ID_EDIT_DELETE));
    EXPECT_TRUE(pcie.boxes.empty()) << pcie.boxes.front();
    EXPECT_EQ(pcie.events->GetEventCount(), count - 1);
}

TEST(EventViewTest, ZoomAndWrap)
{
    Opened pcie(100);
    CEventView& v = *pcie.events;
    // One zoom step: the starting value, the command, the value it must end at, and whether that
    // same command is still enabled there.
    struct Case {
        int from;
        unsigned command;
        int to;
        bool enabledAfter;
    };
    // The limits are 40 and 180. From 55 zooming out gives 40 and from 170 zooming in gives 180,
    // and the command is then disabled. From 100 zooming in gives 120 with room left. At 40
    // zooming out changes nothing, even though the command is sent anyway.
    const Case cases[] = {
        {55, CEventView::kCmdZoomOut, 40, false},
        {170, CEventView::kCmdZoomIn, 180, false},
        {100, CEventView::kCmdZoomIn, 120, true},
        {40, CEventView::kCmdZoomOut, 40, false},
    };
    for (const Case& c : cases) {
        v.SetZoom(c.from);
        v.OnCommand(c.command);
        EXPECT_EQ(v.GetZoom(), c.to) << c.from;
        EXPECT_EQ(v.IsCommandEnabled(c.command), c.enabledAfter) << c.from;
    }
    EXPECT_TRUE(v.IsCommandEnabled(CEventView::kCmdWrap));
    const bool wrap = v.GetWordWrap();
    EXPECT_EQ(v.IsCommandChecked(CEventView::kCmdWrap), wrap);
    v.OnCommand(CEventView::kCmdWrap);
    EXPECT_EQ(v.GetWordWrap(), !wrap);
    // The toggle is written to the profile at once. The default of 7 is neither 0 nor 1, so a
    // missing entry fails the check instead of passing by chance.
    EXPECT_EQ(appbase::FrameServices().GetProfileInt("CustomizeEventPage", "Wordwrap", 7), wrap ? 0u : 1u);
    // A second toggle puts the stored setting back as it was found.
    v.OnCommand(CEventView::kCmdWrap);

    // On these buses zoom and wrap are disabled, and OnCommand must ignore them even when called
    // directly: zoom stays at 100 and wrap shows no check mark.
    for (int bus : {0, 1, 3}) {
        Opened parallel(bus);
        CEventView& p = *parallel.events;
        p.SetZoom(100);
        for (unsigned id : {CEventView::kCmdZoomIn, CEventView::kCmdZoomOut, CEventView::kCmdWrap}) {
            EXPECT_FALSE(p.IsCommandEnabled(id)) << bus << " " << id;
            p.OnCommand(id);
        }
        EXPECT_EQ(p.GetZoom(), 100);
        EXPECT_FALSE(p.IsCommandChecked(CEventView::kCmdWrap));
    }
}

TEST(EventViewTest, ContextMenuByWhereTheRightClickWas)
{
    Opened pci(0);
    CEventGrid* grid = pci.events->GetGrid();
    pci.view->show();
    std::map<unsigned, bool> enabled;
    int shown = 0;
    CEventView::SetMenuHook([&](QMenu& menu) {
        ++shown;
        // Emptied for each menu so that no state from the previous case survives. A command absent
        // from the menu later reads as false, so an expected false covers both disabled and
        // missing.
        enabled.clear();
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                enabled[a->data().toUInt()] = a->isEnabled();
    });
    // A col or row of -1 means the heading on that side, and both together mean the corner. kind
    // is the value GetLastMenuKind must report for that place.
    struct Case {
        const char* where;
        int col, row, kind;
        bool deleteEvents, deleteFields, insertEvent, renameEvent, insertFields, fieldProperties;
    };
    // The row heading offers what concerns whole events, the column heading what concerns fields.
    // Only a cell, which has both an event and a field, enables all six commands.
    const Case cases[] = {
        {"cell", 1, 2, 0, true, true, true, true, true, true},
        {"row heading", -1, 2, 1, true, false, true, true, false, false},
        {"column heading", 1, -1, 2, false, true, false, false, true, false},
        {"corner", -1, -1, 3, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        QRect rect;
        ASSERT_EQ(grid->GetCellRect(c.col, c.row, &rect), 0) << c.where;
        const int before = shown;
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, rect.center());
        // Exactly one more menu per click; otherwise the states checked below would belong to
        // another case.
        ASSERT_EQ(shown, before + 1) << c.where;
        EXPECT_EQ(pci.events->GetLastMenuKind(), c.kind) << c.where;
        EXPECT_EQ(enabled[CEventView::kCmdDeleteEvents], c.deleteEvents) << c.where;
        EXPECT_EQ(enabled[CEventView::kCmdDeleteFields], c.deleteFields) << c.where;
        EXPECT_EQ(enabled[CEventView::kCmdInsertEvent], c.insertEvent) << c.where;
        EXPECT_EQ(enabled[CEventView::kCmdRenameEvent], c.renameEvent) << c.where;
        EXPECT_EQ(enabled[CEventView::kCmdInsertFields], c.insertFields) << c.where;
        EXPECT_EQ(enabled[CEventView::kCmdFieldProperties], c.fieldProperties) << c.where;
    }
    // A right click on a column heading selects the column.
    EXPECT_EQ(grid->GetSelectionType(), 4);
    CEventView::SetMenuHook({});
}

TEST(EventViewTest, PrintedPageHeading)
{
    Opened pci(0);
    EXPECT_EQ(pci.events->PrintHeading(), "Setup7 : Events");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("events.pdf");
    {
        // The inner scope destroys the writer, which finishes the PDF, before the file is opened
        // for reading.
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        EXPECT_GE(pci.events->Print(writer), 1);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_TRUE(data.contains("/Type /Page"));
}

// The first field cell of a row whose field has that name; -1 for none.
int ColumnNamed(CSetupDoc& doc, int row, const std::string& name)
{
    // Matches the field's own name, not its display name, and starts at cell 0. Callers therefore
    // assert a result above 1, which rules out both -1 for no match and the first two cells.
    CEventPatternInterface* ev = doc.GetEventPatternInterface();
    for (int c = 0; c < ev->GetFieldCount(0, row); ++c)
        if (ev->GetField(0, row, c)->GetName() == name)
            return c;
    return -1;
}

// The frame's packet page: the PCI Express model's rows and defaults, with
// the FmtType row of the TLP group in red.
class PacketPageServices : public appbase::IFrameServices {
public:
    // The model fills the tree and both colour lists, then one background entry is overwritten.
    // The colour lists are flat, with one entry per name over all groups.
    appbase::PacketOptions GetPacketOptions() override
    {
        appbase::PacketOptions options;
        qbtest::RegisterBusModels();
        model::GetModelDefinition(CModelDefinition::kBusPcie)
            ->GetTraceColumnNames(options.tree, options.backColours, options.textColours);
        // row runs on across groups and is not reset. If the first group held 3 names, the second
        // group's first name would be row 3. A group's front entry, such as "TLP", counts as a row
        // too.
        std::size_t row = 0;
        for (const auto& group : options.tree)
            for (const std::string& name : group) {
                if (group.front() == "TLP" && name == "FmtType")
                    options.backColours[row] = 0x0000FF;   // red
                ++row;
            }
        return options;
    }
};

TEST(EventViewTest, PacketEditorTakesThePacketPagesColoursAndMargin)
{
    PacketPageServices services;
    // The services are installed before the pane is built, because the editor takes its options
    // during construction, and removed directly afterwards. The colours checked below must
    // therefore already be held by the editor.
    appbase::SetFrameServices(&services);
    ShownPcie p;
    appbase::SetFrameServices(nullptr);
    EXPECT_EQ(p.editor->Info()->cellMargin, 16);
    // Row 1 is a TLP: its event cell takes the TLP entry's background colour
    // (0xFF6400 as blue, green, red; the packet page's list is the
    // background list), FmtType the page's red of its own.
    grid::CPCCell cell;
    p.editor->FetchCell(0, 1, &cell);
    EXPECT_EQ(cell.GetBackColor(), 0x0064FFu);
    const int fmt = ColumnNamed(p.doc, 1, "FmtType");
    ASSERT_GT(fmt, 1);
    p.editor->FetchCell(fmt, 1, &cell);
    // The option value 0x0000FF has red in its lowest byte, while the cell's colour has red in its
    // highest, so the same red reads 0xFF0000 here.
    EXPECT_EQ(cell.GetBackColor(), 0xFF0000u);
}

TEST(EventViewTest, PacketEditorRefreshesItsLabelsOnUpdate)
{
    ShownPcie p;
    CEventPatternInterface* ev = p.doc.GetEventPatternInterface();
    // Despite its name, length holds the cell index of the FmtType field.
    const int length = ColumnNamed(p.doc, 1, "FmtType");
    ASSERT_GT(length, 1);
    EXPECT_EQ(p.editor->GetCellLabelText(length, 1), ev->GetFieldDisplayName(0, 1, length));
    // A label gone stale (as after an external input was renamed) is back.
    grid::CPCCell cell;
    // Fetching the cell, changing its label and storing it back spoils the label alone. OnUpdate
    // then has to rebuild the text from the document.
    p.editor->FetchCell(length, 1, &cell);
    cell.SetLabelText("stale");
    p.editor->StoreCell(length, 1, &cell);
    p.events->OnUpdate();
    EXPECT_EQ(p.editor->GetCellLabelText(length, 1), ev->GetFieldDisplayName(0, 1, length));
}

TEST(EventViewTest, PacketEventChoiceRefreshesTheSequencerPane)
{
    ShownPcie p;
    CSequencerView* sequencers = p.view->GetSequencerView(0);
    ASSERT_NE(sequencers, nullptr);
    ASSERT_GT(sequencers->GetPageCount(), 0);
    // The pages stay; the single-event sequencer's text shows the event
    // the editor hands it.
    p.ClickEvent(1);
    // A QPointer turns null when its widget is destroyed, so finding it still set after the second
    // click proves the page was kept and not rebuilt.
    QPointer<QWidget> shown = sequencers->GetPage(0);
    p.ClickEvent(3);
    ASSERT_EQ(p.editor->GetCurrentRow(), 3);
    EXPECT_FALSE(shown.isNull());
    const std::string name = p.doc.GetEventPatternInterface()->GetEventPatternName(0, 3);
    const std::string text = sequencers->GetTextEditView(0)->toPlainText().toStdString();
    // The event's name is searched for in parentheses, so the bare name elsewhere in the text does
    // not satisfy the check.
    EXPECT_NE(text.find("(" + name + ")"), std::string::npos) << text;
}

TEST(EventViewTest, PrintedPacketEditor)
{
    // The view is never shown here, so printing must not depend on the editor having been on
    // screen.
    Opened pcie(100);
    ASSERT_NE(pcie.events->GetPacketEditor(), nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("packets.pdf");
    {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        EXPECT_GE(pcie.events->Print(writer), 1);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_TRUE(data.contains("/Type /Page"));
}

// Globals for the same reason as g_insert: the registered dialog is a plain function without
// captures.
int g_packetPropertiesCalls = 0;
std::string g_packetPropertiesDescription;
// Records the call and the description it was offered, then returns false, as a cancelled dialog
// would.
bool CountAndCancel(QWidget*, setup::FieldPropertiesChoice& choice)
{
    ++g_packetPropertiesCalls;
    g_packetPropertiesDescription = choice.description;
    return false;
}

TEST(EventViewTest, PacketFieldPropertiesRunsTheRegisteredDialog)
{
    ShownPcie p;
    const int fmt = ColumnNamed(p.doc, 1, "FmtType");
    ASSERT_GT(fmt, 1);
    CEventGrid::SetFieldPropertiesDialog(&CountAndCancel);
    g_packetPropertiesCalls = 0;
    // The command acts on the current cell, so the move has to come before it.
    p.editor->MoveToCell(fmt, 1);
    p.events->OnCommand(CEventView::kCmdFieldProperties);
    EXPECT_EQ(g_packetPropertiesCalls, 1);
    EXPECT_FALSE(g_packetPropertiesDescription.empty());
    // The event cell has no properties.
    p.editor->MoveToCell(0, 1);
    // The dialog is still registered for this second command, so a count that stays at 1 shows
    // that the event cell did not open it.
    p.events->OnCommand(CEventView::kCmdFieldProperties);
    CEventGrid::SetFieldPropertiesDialog(nullptr);
    EXPECT_EQ(g_packetPropertiesCalls, 1);
}

} // namespace
