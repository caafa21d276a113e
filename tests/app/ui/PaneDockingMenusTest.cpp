// Every docking pane of the frame, right-clicked as the user does: its
// context menu ends with "Float as MDI Window", "Allow docking" and "Hide",
// and each acts on that pane alone.

#include "app/ui/AppFixture.h"

#include "uikit/DockPane.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QTimer>

namespace {

class PaneDockingMenus : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        Frame()->show();
    }
    // Brings the pane up and right-clicks the middle of what it shows; the
    // menu that opens gets the item of that caption chosen ("" chooses
    // nothing). Gives the menu's visible captions.
    QStringList RightClickAndChoose(uikit::DockPane* pane, const std::string& caption)
    {
        pane->show();
        pane->raise();
        QApplication::processEvents();
        QWidget* content = pane->Content();
        QWidget* target = content->childAt(content->rect().center());
        if (!target)
            target = content;
        QStringList captions;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            emit menu->aboutToShow();
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->isVisible())
                    captions << Caption(a);
            if (!caption.empty())
                ChooseFromMenu(menu, caption);
            menu->close();
        });
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
        EXPECT_TRUE(opened) << "no menu for " << pane->windowTitle().toStdString();
        return captions;
    }
    std::vector<bool> Visibility() const
    {
        std::vector<bool> shown;
        for (uikit::DockPane* p : Frame()->DockPanes())
            shown.push_back(p->isVisible());
        return shown;
    }
};

TEST_F(PaneDockingMenus, EveryPanesMenuEndsWithTheDockingItemsThatActOnIt)
{
    const res::Id panes[] = {res::ID_VIEW_WORKSPACE,       res::ID_VIEW_STATUS_LOG,   res::ID_VIEW_BUS_UTILIZATION,
                             res::ID_VIEW_BUS_DEVICES,     res::ID_VIEW_PACKET_DETAILS, res::IDC_PACKET_DISTRIBUTION_PANE,
                             res::ID_VIEW_TEMP_VOLT,       res::ID_VIEW_IPMI_LOG};
    ASSERT_EQ(Frame()->DockPanes().size(), std::size(panes));
    for (res::Id id : panes) {
        SCOPED_TRACE(id);
        uikit::DockPane* pane = Frame()->FindDockPane(id);
        ASSERT_NE(pane, nullptr);
        Frame()->SetContextBarId(0);
        const QStringList captions = RightClickAndChoose(pane, "");
        ASSERT_GE(captions.size(), 4);
        EXPECT_EQ(captions.mid(captions.size() - 3), (QStringList{"Float as MDI Window", "Allow docking", "Hide"}));
        EXPECT_EQ(captions.count("Hide"), 1) << "the items once";
        EXPECT_EQ(Frame()->GetContextBarId(), id) << "the menu names its pane";

        // "Hide" hides this pane and no other.
        std::vector<bool> expected = Visibility();
        RightClickAndChoose(pane, "Hide");
        EXPECT_FALSE(pane->isVisible());
        const std::vector<uikit::DockPane*>& all = Frame()->DockPanes();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == pane)
                expected[i] = false;
        EXPECT_EQ(Visibility(), expected);

        // "Float as MDI Window" floats it; floating, the item is gone.
        RightClickAndChoose(pane, "Float as MDI Window");
        EXPECT_TRUE(pane->isFloating());
        EXPECT_TRUE(pane->isVisible());
        const QStringList floating = RightClickAndChoose(pane, "");
        EXPECT_FALSE(floating.contains("Float as MDI Window"));

        // "Allow docking" off: no side takes it; on again: every side.
        RightClickAndChoose(pane, "Allow docking");
        EXPECT_EQ(pane->allowedAreas(), Qt::NoDockWidgetArea);
        RightClickAndChoose(pane, "Allow docking");
        EXPECT_EQ(pane->allowedAreas(), Qt::AllDockWidgetAreas);
        pane->setFloating(false);
    }
}

} // namespace
