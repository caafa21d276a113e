// Toolbar images under the offscreen platform: the commands that have a
// standard icon name show the icon theme's image, not the drawn glyph; the
// others keep their glyph.
#include "resources/ResourceIds.h"
#include "resources/ToolbarResources.h"
#include "uikit/CommandIcons.h"
#include "uikit/MdiFrame.h"
#include "uikit/ToolBar.h"
#include "support/WidgetImage.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

QImage Image(const QIcon& icon) { return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(CommandIcons, MappedToolbarCommandsGetTheThemesImage) {
    std::set<res::Id> mapped;
    for (const res::ToolbarResource& bar : res::ToolbarResources())
        for (res::Id id : bar.buttons) {
            if (id == res::kSeparator) continue;
            const QIcon icon = uikit::CommandIcon(id);
            ASSERT_FALSE(icon.isNull()) << id;
            const char* name = uikit::CommandIconName(id);
            if (!name) {
                if (id != res::ID_CONTEXT_HELP) {   // the style's own icon
                    EXPECT_EQ(Image(icon), Image(uikit::CommandGlyph(id))) << id;
                }
                continue;
            }
            mapped.insert(id);
            EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromLatin1(name))) << name << " is not in the icon theme";
            EXPECT_EQ(icon.name().toStdString(), name) << id;
            EXPECT_NE(Image(icon), Image(uikit::CommandGlyph(id))) << id;
        }
    // The usual file, edit, print, navigation and zoom commands. Run and
    // Halt keep their coloured glyphs (the theme's signs are grey).
    for (res::Id id : {res::ID_FILE_NEW_SHEET, res::ID_FILE_OPEN, res::ID_FILE_SAVE, res::ID_EDIT_CUT, res::ID_EDIT_COPY,
                       res::ID_EDIT_PASTE, res::Id(34009), res::ID_FILE_PRINT, res::Id(34035), res::Id(34028), res::Id(34029), res::Id(34037), res::Id(34038), res::Id(34020),
                       res::Id(34021), res::Id(34129), res::ID_HELP_INDEX_FW})
        EXPECT_TRUE(mapped.count(id)) << id;
    for (res::Id id = 34045; id <= 34054; ++id)
        EXPECT_FALSE(mapped.count(id)) << id;
}

// What the button on the bar shows: the theme's image, as a screenshot of
// the button tells apart from the glyph.
TEST(CommandIcons, ToolbarButtonShowsTheThemedImage) {
    uikit::MdiFrame frame;
    uikit::ToolBar* bar = frame.CreateToolBar(res::IDR_TB_FILE_EDIT, 59424, QStringLiteral("File/Edit"));
    ASSERT_NE(bar, nullptr);
    frame.resize(800, 300);
    frame.show();
    QApplication::processEvents();
    // The command states settle first: the frame's update timer would
    // otherwise change the button between two pictures on a busy machine.
    frame.UpdateCommandUI();
    QApplication::processEvents();
    QAction* action = frame.CommandAction(res::ID_FILE_OPEN);
    const bool enabled = action->isEnabled();
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    const QImage shown = qbtest::WidgetImage(*button);
    action->setIcon(uikit::CommandGlyph(res::ID_FILE_OPEN));
    QApplication::processEvents();
    const QImage withGlyph = qbtest::WidgetImage(*button);
    action->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    QApplication::processEvents();
    const QImage withTheme = qbtest::WidgetImage(*button);
    ASSERT_EQ(action->isEnabled(), enabled);
    EXPECT_NE(shown, withGlyph);
    EXPECT_EQ(shown, withTheme);
}

} // namespace
