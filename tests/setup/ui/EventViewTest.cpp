// The events pane: the editor by bus, zoom and wrap enabling, the context
// menu's enabling by where the right click was, and a printed page.

#include "appbase/FrameServices.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BusModels.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

struct Opened {
    explicit Opened(int bus)
    {
        qbtest::RegisterBusModels();
        doc.GetSetup().InitForBus(bus, 0);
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

TEST(EventViewTest, EditorByBus)
{
    Opened pci(0);
    ASSERT_NE(pci.events, nullptr);
    EXPECT_FALSE(pci.events->IsPacketBus());
    ASSERT_NE(pci.events->GetGrid(), nullptr);
    EXPECT_EQ(pci.events->GetGrid()->property("controlId").toInt(), CEventView::kEditorId);
    Opened pcie(100);
    EXPECT_TRUE(pcie.events->IsPacketBus());
    EXPECT_EQ(pcie.events->GetGrid(), nullptr);
    // The grid's commands do nothing there.
    const int count = pcie.events->GetEventCount();
    pcie.events->OnCommand(CEventView::kCmdDeleteEvents);
    pcie.events->OnCommand(CEventGrid::kCmdPaste);
    EXPECT_EQ(pcie.events->GetEventCount(), count);
}

TEST(EventViewTest, ZoomAndWrap)
{
    Opened pcie(100);
    CEventView& v = *pcie.events;
    struct Case {
        int from;
        unsigned command;
        int to;
        bool enabledAfter;
    };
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
    EXPECT_EQ(appbase::FrameServices().GetProfileInt("CustomizeEventPage", "Wordwrap", 7), wrap ? 0u : 1u);
    v.OnCommand(CEventView::kCmdWrap);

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
        enabled.clear();
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                enabled[a->data().toUInt()] = a->isEnabled();
    });
    struct Case {
        const char* where;
        int col, row, kind;
        bool deleteEvents, deleteFields, insertEvent, renameEvent, insertFields, fieldProperties;
    };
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

} // namespace
