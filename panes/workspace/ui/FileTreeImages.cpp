/*
 * Paints the small pictures of the workspace tree in code and hands them out as icons. A request
 * goes through a cache indexed by image number; on the first use of a number the picture is
 * painted onto a transparent pixmap, and later requests get the stored icon. Folder and document
 * pictures share an outline helper and differ in colour and in the few strokes added on top. The
 * cache has no lock and pixmaps belong to the GUI thread, so icons must be asked for there.
 */
#include "panes/workspace/ui/FileTreeImages.h"

#include "panes/workspace/WorkspaceFolders.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace workspace {

namespace {

// Coordinates end in .5 so that the one pixel wide pen covers whole pixels and stays sharp under
// antialiasing.
void Folder(QPainter& p, const QColor& colour, bool open)
{
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour);
    p.drawRect(QRectF(5.5, 4.5, 15, 10));
    p.drawRect(QRectF(5.5, 2.5, 6, 2));
    // The lid is painted last, in a lighter shade, so it covers the lower part of the body and
    // leans out to the right.
    if (open) {
        QPainterPath lid;
        lid.moveTo(5.5, 14.5);
        lid.lineTo(9.5, 7.5);
        lid.lineTo(23.5, 7.5);
        lid.lineTo(19.5, 14.5);
        lid.closeSubpath();
        p.setBrush(colour.lighter(120));
        p.drawPath(lid);
    }
}

// A page with a folded corner in the type's colour, and a small picture.
void Page(QPainter& p, const QColor& colour)
{
    QPainterPath page;
    page.moveTo(7.5, 1.5);
    page.lineTo(15.5, 1.5);
    page.lineTo(19.5, 5.5);
    page.lineTo(19.5, 15.5);
    page.lineTo(7.5, 15.5);
    page.closeSubpath();
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // This pen stays set on return: the caller's strokes rely on it for their colour and width.
    p.setPen(QPen(colour, 1.4));
}

// Spans x 1 to 7, just left of the page edge at 7.5, so the mark does not hide the document
// picture.
void RunMark(QPainter& p)
{
    QPainterPath mark;
    mark.moveTo(1, 4);
    mark.lineTo(7, 8);
    mark.lineTo(1, 12);
    mark.closeSubpath();
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.setBrush(QColor(20, 190, 40));
    p.drawPath(mark);
}

QPixmap Draw(int image)
{
    QPixmap pixmap(kImageWidth, kImageHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case kImageRoot:
        // Counts down so the front sheet is painted last: n = 2 lies at (10.5, 6.5) in the palest
        // blue, n = 0 at (6.5, 2.5) on top.
        for (int n = 2; n >= 0; --n) {
            p.setPen(QPen(QColor(30, 60, 120), 1));
            p.setBrush(QColor(120 + 40 * n, 160 + 30 * n, 230));
            p.drawRect(QRectF(6.5 + 2 * n, 2.5 + 2 * n, 11, 9));
        }
        break;
    case kImageFolder: Folder(p, QColor(240, 200, 80), false); break;
    case kImageFolderUnavailable: Folder(p, QColor(190, 190, 190), false); break;
    case kImageFolderOpen: Folder(p, QColor(240, 200, 80), true); break;
    case kImageSetup:
    case kImageSetupRun:
        Page(p, QColor(30, 80, 200));
        p.drawLine(QPointF(9, 12), QPointF(11, 12));
        p.drawLine(QPointF(11, 12), QPointF(11, 6));
        p.drawLine(QPointF(11, 6), QPointF(14, 6));
        p.drawLine(QPointF(14, 6), QPointF(14, 12));
        p.drawLine(QPointF(14, 12), QPointF(18, 12));
        break;
    case kImageTrace:
        Page(p, QColor(0, 130, 130));
        for (int y = 5; y <= 13; y += 4)
            p.drawLine(QPointF(9, y), QPointF(18, y));
        break;
    case kImageChart:
        Page(p, QColor(170, 60, 0));
        p.drawLine(QPointF(10, 14), QPointF(10, 9));
        p.drawLine(QPointF(13, 14), QPointF(13, 6));
        p.drawLine(QPointF(16, 14), QPointF(16, 10));
        break;
    case kImageChecker:
    case kImageCheckerRun:
        Page(p, QColor(120, 0, 140));
        p.drawLine(QPointF(9, 9), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(18, 5));
        break;
    case kImageExerciser:
        Page(p, QColor(180, 30, 30));
        p.drawLine(QPointF(10, 5), QPointF(17, 9));
        p.drawLine(QPointF(17, 9), QPointF(10, 13));
        break;
    case kImageNotepad:
        Page(p, QColor(90, 90, 90));
        for (int y = 5; y <= 13; y += 2)
            p.drawLine(QPointF(9, y), QPointF(17, y));
        break;
    case kImageStatistics:
    case kImageStatisticsRun:
        Page(p, QColor(0, 120, 40));
        p.drawLine(QPointF(9, 13), QPointF(12, 8));
        p.drawLine(QPointF(12, 8), QPointF(14, 11));
        p.drawLine(QPointF(14, 11), QPointF(18, 5));
        break;
    // An image number without a case of its own still gets a plain grey page rather than an empty
    // picture.
    default:
        Page(p, QColor(150, 150, 150));
        break;
    }
    // Added after the switch, which is why a run image can share its case with the plain one.
    if (IsRunImage(image))
        RunMark(p);
    return pixmap;
}

} // namespace

QIcon FileTreeImage(int image)
{
    static std::array<QIcon, kImageCount> cache;
    // Must come before the cache is indexed; a number outside the list yields a null icon.
    if (image < 0 || image >= kImageCount)
        return {};
    QIcon& icon = cache[static_cast<std::size_t>(image)];
    if (icon.isNull())
        icon = QIcon(Draw(image));
    return icon;
}

} // namespace workspace
