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

#include <map>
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


// The commands a theme has no image for show a drawing of their own at
// each toolbar size: a picture that fills a fair part of the button (not
// text of two or three letters), told apart from every other command's, and
// greyed when the command is disabled.
std::vector<res::Id> ToolbarCommands() {
    std::vector<res::Id> ids;
    std::set<res::Id> seen;
    for (const res::ToolbarResource& bar : res::ToolbarResources())
        for (res::Id id : bar.buttons)
            if (id != res::kSeparator && seen.insert(id).second) ids.push_back(id);
    return ids;
}

double CoveredShare(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) ++covered;
    return double(covered) / (image.width() * image.height());
}

double MeanSaturation(const QImage& image) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                sum += QColor::fromRgba(image.pixel(x, y)).hsvSaturationF();
                ++n;
            }
    return n ? sum / n : 0;
}

TEST(CommandIcons, CommandsWithoutAThemeImageShowADrawingOfTheirOwn) {
    const std::set<res::Id> styleIcons = {res::ID_FILE_NEW_SHEET, res::ID_FILE_OPEN, res::ID_FILE_SAVE,
                                          res::ID_FILE_PRINT, res::ID_HELP_INDEX_FW, res::ID_CONTEXT_HELP};
    std::map<QByteArray, res::Id> pictures;
    int drawn = 0;
    for (res::Id id : ToolbarCommands()) {
        const char* theme = uikit::CommandIconName(id);
        if (styleIcons.count(id) || (theme && QIcon::hasThemeIcon(QString::fromLatin1(theme)) && !uikit::CommandDrawingName(id)))
            continue;
        ASSERT_NE(uikit::CommandDrawingName(id), nullptr) << "command " << id << " has neither a theme image nor a drawing";
        const QIcon icon = uikit::CommandGlyph(id);
        ++drawn;
        // The pictures are taken at a device pixel ratio of 1, whatever the
        // screen's scale, so that a size in pixels is the toolbar's size.
        for (int size : {16, 24}) {
            const QImage normal = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(normal.size(), QSize(size, size)) << id;
            const double share = CoveredShare(normal);
            EXPECT_GT(share, 0.12) << id << " at " << size << " px";
            const QImage disabled =
                icon.pixmap(QSize(size, size), 1.0, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_NE(disabled, normal) << id;
            EXPECT_LT(MeanSaturation(disabled), MeanSaturation(normal) + 1e-9) << id;
        }
        const QImage at24 = icon.pixmap(QSize(24, 24), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QByteArray key(reinterpret_cast<const char*>(at24.constBits()), int(at24.sizeInBytes()));
        auto [it, fresh] = pictures.emplace(key, id);
        EXPECT_TRUE(fresh) << "commands " << it->second << " and " << id << " show the same picture";
    }
    EXPECT_GE(drawn, 60);
}

// The hue that most of a picture's coloured pixels have, in degrees.
int MainHue(const QImage& image) {
    std::map<int, int> hues;   // by 30 degree band
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 200 && c.hsvSaturation() > 128 && c.value() > 80) ++hues[(c.hsvHue() + 15) % 360 / 30];
        }
    int best = -1, count = 0;
    for (auto [band, n] : hues)
        if (n > count) best = band, count = n;
    return best * 30;
}

TEST(CommandIcons, RunIsGreenAndHaltIsRedForEveryUnit) {
    for (res::Id id = 34045; id <= 34049; ++id)   // Run All, Analyzer, Exerciser, Statistics, Protocol Checker
        EXPECT_TRUE(MainHue(Image(uikit::CommandIcon(id))) >= 60 && MainHue(Image(uikit::CommandIcon(id))) <= 150) << id;
    for (res::Id id = 34050; id <= 34054; ++id)   // the five Halts
        EXPECT_EQ(MainHue(Image(uikit::CommandIcon(id))), 0) << id;
}

} // namespace
