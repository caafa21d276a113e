#include "uikit/CommandIcons.h"

#include "resources/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPolygonF>
#include <QStandardPaths>
#include <QStyle>

#include <cstring>
#include <map>

namespace uikit {

namespace glyphs {

enum class Mark { None, Play, Stop };

struct Glyph {
    const char* text;
    QRgb colour;
    Mark mark = Mark::None;   // a media sign before the text (Run, Halt)
};

constexpr QRgb kGreen = 0xFF2E8B2E, kRed = 0xFFB22222, kBlue = 0xFF1F5FAF, kGrey = 0xFF505A64, kTeal = 0xFF207A7A,
               kPurple = 0xFF6A3D9A, kBrown = 0xFF8B5A2B;

const std::map<res::Id, Glyph>& Glyphs() {
    static const std::map<res::Id, Glyph> glyphs = {
        {34006, {"SA", kGrey}},   {34009, {"Del", kRed}},   {57632, {"Er", kGrey}},
        {34248, {"PT", kTeal}},   {34249, {"LT", kTeal}},   {34250, {"ST", kTeal}},   {34218, {"D", kTeal}},
        {34219, {"L", kTeal}},    {34318, {"TLP", kTeal}},  {34319, {"DLL", kTeal}},  {34320, {"PLP", kTeal}},
        {34195, {"Wr", kTeal}},   {34058, {"M", kPurple}},  {34190, {"CE", kPurple}}, {34059, {"T", kPurple}},
        {34060, {"Lo", kPurple}}, {34061, {"Int", kPurple}}, {34062, {"CS", kPurple}}, {34333, {"Rt", kPurple}},
        {34181, {"Ld", kBrown}},  {34063, {"Rec", kRed}},   {34069, {"St", kBrown}},  {34064, {"Lp", kBrown}},
        {34065, {"End", kBrown}}, {34066, {"#", kBrown}},   {34067, {"W", kBrown}},   {34068, {"P", kBrown}},
        {34071, {"Cmp", kGrey}},  {34072, {"Cnt", kGrey}},  {34073, {"CT", kGrey}},   {34074, {"Mem", kGrey}},
        {34079, {"Opt", kGrey}},  {34077, {"Con", kGreen}}, {34201, {"Dis", kRed}},
        {34013, {"TB", kBlue}},   {59393, {"SB", kBlue}},   {34014, {"WS", kBlue}},   {34015, {"Log", kBlue}},
        {34018, {"PD", kBlue}},   {34285, {"Dst", kBlue}},  {34016, {"BU", kBlue}},   {34017, {"Dev", kBlue}},
        {34161, {"TV", kBlue}},   {34330, {"IPM", kBlue}},  {34019, {"FS", kBlue}},
        {34098, {"Cas", kGrey}},  {34100, {"TV", kGrey}},   {34099, {"TH", kGrey}},   {34101, {"Arr", kGrey}},
        {57653, {"Spl", kGrey}},  {34097, {"NW", kGrey}},   {35000, {"Win", kGrey}},
        // Run and Halt of each unit: the play or stop sign in full colour and
        // the unit's letters, so that five Run buttons side by side are told
        // apart and an enabled one never looks greyed.
        {34045, {"A", kGreen, Mark::Play}}, {34046, {"An", kGreen, Mark::Play}}, {34047, {"Ex", kGreen, Mark::Play}},
        {34048, {"St", kGreen, Mark::Play}}, {34049, {"PC", kGreen, Mark::Play}}, {34050, {"A", kRed, Mark::Stop}},
        {34051, {"An", kRed, Mark::Stop}},   {34052, {"Ex", kRed, Mark::Stop}},   {34053, {"St", kRed, Mark::Stop}},
        {34054, {"PC", kRed, Mark::Stop}},   {34055, {"All", kBlue}},  {34056, {"Tr", kBlue}},
        {34057, {"Ex", kBlue}},   {34156, {"Ch", kBlue}},
        {34028, {"|<", kGrey}},   {34029, {">|", kGrey}},   {34030, {"Trg", kGrey}},  {34031, {"Go", kGrey}},
        {34032, {"X", kGrey}},    {34033, {"Y", kGrey}},    {34034, {"Z", kGrey}},
        {34035, {"Sea", kGrey}},  {34037, {">>", kGrey}},   {34038, {"<<", kGrey}},   {34039, {"<E", kGrey}},
        {34040, {"E>", kGrey}},   {34041, {"D>", kGrey}},   {34042, {"<D", kGrey}},   {34043, {"SC", kGrey}},
        {34044, {"SR", kGrey}},   {34128, {"BM", kBrown}},  {34129, {"TB", kBrown}},  {34130, {"CB", kBrown}},
        {34131, {"NB", kBrown}},  {34132, {"PB", kBrown}},  {34020, {"+", kGrey}},    {34021, {"-", kGrey}},
    };
    return glyphs;
}

QIcon DrawGlyph(const Glyph& g) {
    QPixmap pixmap(32, 30);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(g.colour));
    p.drawRoundedRect(QRectF(1, 1, 30, 28), 6, 6);
    QRect textRect(0, 0, 32, 30);
    if (g.mark != Mark::None) {
        p.setBrush(Qt::white);
        if (g.mark == Mark::Play)
            p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(15, 15), QPointF(4, 24)}));
        else
            p.drawRect(QRectF(4, 8, 10, 14));
        textRect = QRect(15, 0, 17, 30);
    }
    QFont font = QApplication::font();
    font.setBold(true);
    const int len = static_cast<int>(std::strlen(g.text));
    font.setPixelSize(len >= 3 || (g.mark != Mark::None && len >= 2) ? 11 : 15);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignCenter, QString::fromLatin1(g.text));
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

QIcon CommandGlyph(res::Id command) {
    static std::map<res::Id, QIcon> cache;
    if (auto it = cache.find(command); it != cache.end()) return it->second;
    auto g = Glyphs().find(command);
    QIcon icon;
    if (g != Glyphs().end()) icon = DrawGlyph(g->second);
    else if (command == res::ID_EDIT_CUT) icon = DrawGlyph({"Cut", kGrey});
    else if (command == res::ID_EDIT_COPY) icon = DrawGlyph({"Cpy", kGrey});
    else if (command == res::ID_EDIT_PASTE) icon = DrawGlyph({"Pst", kGrey});
    else icon = DrawGlyph({"?", kGrey});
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
