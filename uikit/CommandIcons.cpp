#include "uikit/CommandIcons.h"

#include "resources/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPen>
#include <QSvgRenderer>
#include <QStandardPaths>
#include <QStyle>

#include <map>

// The drawings are compiled into the program (a resource of this library).
static void InitCommandIconResources() { Q_INIT_RESOURCE(command_icons); }

namespace uikit {

namespace glyphs {

// The program's own drawings (resources/icons), for the commands that the
// icon naming of the desktop has no name for, and for those whose theme
// image a desktop may lack.
const std::map<res::Id, const char*>& Drawings() {
    static const std::map<res::Id, const char*> drawings = {
        {34006, "save-all"}, {34009, "delete"}, {57632, "erase"},
        // Serial trace views and packet filters.
        {34248, "packet-transactions"}, {34249, "link-transactions"}, {34250, "split-transactions"},
        {34218, "view-data"}, {34219, "view-lane"}, {34318, "hide-tlp"}, {34319, "hide-dllp"},
        {34320, "hide-plp"}, {34195, "wrap"},
        // Exerciser.
        {34058, "exer-master"}, {34190, "exer-command-executer"}, {34059, "exer-target"},
        {34060, "exer-local-memory"}, {34061, "exer-interrupt"}, {34062, "exer-config-scan"},
        {34333, "exer-retrain"},
        // Scripts.
        {34181, "script-load"}, {34063, "script-record"}, {34069, "script-stop"}, {34064, "script-loop"},
        {34065, "script-end-loop"}, {34066, "script-comment"}, {34067, "script-wait"}, {34068, "script-pause"},
        // Tools.
        {34071, "trace-compare"}, {34072, "trace-count"}, {34073, "compliance-test"},
        {34074, "memory-allocation"}, {34079, "options"}, {34077, "connect"}, {34201, "disconnect"},
        // Bars and panes.
        {34013, "view-toolbars"}, {59393, "view-status-bar"}, {34014, "view-workspace"},
        {34015, "status-log"}, {34018, "packet-details"}, {34285, "packet-distribution"},
        {34016, "utilization-meter"}, {34017, "bus-devices"}, {34161, "voltage-temperature"},
        {34330, "ipmi-log"}, {34019, "full-screen"},
        // Windows.
        {34098, "window-cascade"}, {34100, "window-tile-vertical"}, {34099, "window-tile-horizontal"},
        {34101, "window-arrange-icons"}, {57653, "window-split"}, {34097, "window-new"}, {35000, "window-list"},
        // Run, Halt and Show of each unit: the play, stop or eye sign in full
        // colour with the unit's sign beside it, so that five Run buttons side
        // by side are told apart and an enabled one never looks greyed.
        {34045, "run-all"}, {34046, "run-analyzer"}, {34047, "run-exerciser"}, {34048, "run-statistics"},
        {34049, "run-checker"}, {34050, "halt-all"}, {34051, "halt-analyzer"}, {34052, "halt-exerciser"},
        {34053, "halt-statistics"}, {34054, "halt-checker"}, {34055, "show-all"}, {34056, "show-trace"},
        {34057, "show-exerciser"}, {34156, "show-charts"},
        // Moving in a trace: lines, trigger, markers, matches, edges and
        // differences, split transactions and bookmarks.
        {34028, "go-first"}, {34029, "go-last"}, {34030, "go-trigger"}, {34031, "go-line"},
        {34032, "marker-x"}, {34033, "marker-y"}, {34034, "marker-z"},
        {34035, "search"}, {34037, "search-next"}, {34038, "search-previous"},
        {34039, "edge-previous"}, {34040, "edge-next"}, {34041, "difference-next"}, {34042, "difference-previous"},
        {34043, "split-completion"}, {34044, "split-request"},
        {34128, "bookmarks"}, {34129, "bookmark-toggle"}, {34130, "bookmarks-clear"},
        {34131, "bookmark-next"}, {34132, "bookmark-previous"},
        {34020, "zoom-in"}, {34021, "zoom-out"},
        {res::ID_EDIT_CUT, "edit-cut"}, {res::ID_EDIT_COPY, "edit-copy"}, {res::ID_EDIT_PASTE, "edit-paste"},
    };
    return drawings;
}

// A drawing as pixmaps of the toolbar sizes: each size is rendered from the
// drawing itself, so that 16 px is not a 24 px picture scaled down.
QIcon RenderDrawing(const char* name) {
    static const bool initialised = (InitCommandIconResources(), true);
    (void)initialised;
    QSvgRenderer renderer(QStringLiteral(":/command-icons/%1.svg").arg(QLatin1String(name)));
    QIcon icon;
    if (!renderer.isValid()) return icon;
    for (int size : {16, 20, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A command without a drawing of its own: a plain grey button face.
QIcon PlainFace() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2e, 0x34, 0x36), 1.5));
    p.setBrush(QColor(0xba, 0xbd, 0xb6));
    p.drawRoundedRect(QRectF(3.75, 3.75, 16.5, 16.5), 2, 2);
    p.end();
    return QIcon(pixmap);
}

// Theme names: what the desktop's icon naming has for these commands.
// Commands without a fitting standard name keep their glyph.
const std::map<res::Id, const char*>& ThemeNames() {
    static const std::map<res::Id, const char*> names = {
        {res::ID_FILE_NEW_SHEET, "document-new"}, {res::ID_FILE_OPEN, "document-open"},
        {res::ID_FILE_SAVE, "document-save"},     {res::ID_EDIT_CUT, "edit-cut"},
        {res::ID_EDIT_COPY, "edit-copy"},         {res::ID_EDIT_PASTE, "edit-paste"},
        {34009, "edit-delete"},                   {res::ID_FILE_PRINT, "document-print"},
        {res::ID_HELP_INDEX_FW, "help-contents"},
        // Script recording.
        {34063, "media-record"},                  {34069, "media-playback-stop"},
        // Tools: options, connect and disconnect the instrument.
        {34079, "preferences-system"},            {34077, "network-wired"},
        {34201, "network-offline"},
        // View and window.
        {34019, "view-fullscreen"},               {34097, "window-new"},
        // Run and Halt keep their drawn glyphs: the theme's media signs are
        // grey (enabled buttons looked disabled) and the same for every unit.
        // Jumps in a trace.
        {34028, "go-first"},                      {34029, "go-last"},
        {34031, "go-jump"},
        // Search and bookmarks.
        {34035, "edit-find"},                     {34037, "go-next"},
        {34038, "go-previous"},                   {34129, "bookmark-new"},
        // Zoom.
        {34020, "zoom-in"},                       {34021, "zoom-out"},
    };
    return names;
}

} // namespace glyphs
using namespace glyphs;

namespace {
constexpr const char* kFallbackTheme = "Adwaita";
}

void UseDesktopIconTheme() {
    static const bool done = [] {
        // Without a desktop (the offscreen and minimal platforms) Qt searches
        // only its resources: add the desktop's icon folders.
        QStringList paths = QIcon::themeSearchPaths();
        QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
        for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            folders << data + QStringLiteral("/icons");
        for (const QString& folder : folders)
            if (!paths.contains(folder)) paths << folder;
        QIcon::setThemeSearchPaths(paths);
        // The desktop's own theme comes first; names it lacks, and a start
        // without a desktop (no theme at all), fall back to the installed one.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackTheme));
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QString::fromLatin1(kFallbackTheme));
        return true;
    }();
    (void)done;
}

const char* CommandIconName(res::Id command) {
    auto it = ThemeNames().find(command);
    return it == ThemeNames().end() ? nullptr : it->second;
}

const char* CommandDrawingName(res::Id command) {
    auto it = Drawings().find(command);
    return it == Drawings().end() ? nullptr : it->second;
}

QIcon CommandGlyph(res::Id command) {
    static std::map<res::Id, QIcon> cache;
    if (auto it = cache.find(command); it != cache.end()) return it->second;
    QIcon icon;
    if (const char* name = CommandDrawingName(command)) icon = RenderDrawing(name);
    if (icon.isNull()) icon = PlainFace();
    cache.emplace(command, icon);
    return icon;
}

QIcon CommandIcon(res::Id command) {
    UseDesktopIconTheme();
    if (const char* name = CommandIconName(command)) {
        const QString themeName = QString::fromLatin1(name);
        if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    }
    QStyle* style = QApplication::style();
    switch (command) {
    case res::ID_FILE_NEW_SHEET: return style->standardIcon(QStyle::SP_FileIcon);
    case res::ID_FILE_OPEN: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case res::ID_FILE_SAVE: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case res::ID_FILE_PRINT: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case res::ID_HELP_INDEX_FW: return style->standardIcon(QStyle::SP_DialogHelpButton);
    case res::ID_CONTEXT_HELP: return style->standardIcon(QStyle::SP_TitleBarContextHelpButton);
    default: break;
    }
    return CommandGlyph(command);
}

} // namespace uikit
