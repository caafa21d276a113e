#include "grid/ui/PCGlyphs.h"

#include <QPainter>
#include <QPen>

namespace grid {

namespace {
const QColor kPCGlyphLineColour(200, 200, 200);
}

void DrawPCGlyphs(QPainter* p, const PCGlyphFrame& f, int code0, int code1, const QColor& boxBrush)
{
    const int U = f.box, h = U / 2, G = f.gap;
    const int T = f.top, B = f.bottom;
    const int M = (T + B) / 2;
    const int R = f.branchEnd;
    const QPen glyphPen(kPCGlyphLineColour, 1);
    const QPen strokePen(QColor(0, 0, 0), 1);
    for (int level = 0; level < 2; ++level) {
        const int code = level == 0 ? code0 : code1;
        const int x0 = f.left + (level == 0 ? 0 : 3 * U / 2);
        auto through = [&](int x) {
            p->setPen(glyphPen);
            p->drawLine(x, T, x, B + G + 1);
        };
        auto branch = [&](int x) {
            p->setPen(glyphPen);
            p->drawLine(x, M, R + 1, M);
        };
        auto ell = [&](int x) {
            p->setPen(glyphPen);
            p->drawLine(x, T, x, M);
            branch(x);
        };
        const int boxTop = (T + B - U) / 2, boxBottom = (T + B + U) / 2;
        auto box = [&] {
            p->setPen(glyphPen);
            p->setBrush(boxBrush);
            p->drawRect(QRect(QPoint(x0 + 1, boxTop), QPoint(x0 + U + 1, boxBottom)));
            p->setBrush(Qt::NoBrush);
        };
        auto minus = [&] {
            p->setPen(strokePen);
            p->drawLine(x0 + 3, M, x0 + U, M);
        };
        auto plus = [&] {
            minus();
            p->drawLine(x0 + h + 1, boxTop + 2, x0 + h + 1, boxBottom - 1);
        };
        switch (code) {
        case 1: through(x0 + h + 1); branch(x0 + h + 1); break;
        case 2:
        case 3:
        case 6:
        case 7:
            // A box on the line; 2 and 3 continue below it, 3 and 7 are open.
            box();
            p->setPen(glyphPen);
            p->drawLine(x0 + h + 1, T, x0 + h + 1, boxTop);
            if (code == 2 || code == 3)
                p->drawLine(x0 + h + 1, boxBottom, x0 + h + 1, B + G + 1);
            branch(x0 + U + 1);
            if (code == 2 || code == 6) {
                plus();
            } else {
                minus();
                p->setPen(glyphPen);
                p->drawLine(x0 + 2 * U + 1, M, x0 + 2 * U + 1, B + G + 1);
            }
            break;
        case 4:
            through(x0 + h + 1);
            if (level == 1 || code1 == 0) {
                through(x0 + 2 * U + 1);
                branch(x0 + 2 * U + 1);
            }
            break;
        case 5: ell(x0 + h + 1); break;
        case 8: through(x0 + h + 1); ell(x0 + 2 * U + 1); break;
        case 9: through(x0 + 2 * U + 1); branch(x0 + 2 * U + 1); break;
        case 10: ell(x0 + 2 * U + 1); break;
        default: break;
        }
    }
}

void DrawPCContinuation(QPainter* p, const PCGlyphFrame& f, int code0, int code1, bool printing)
{
    const int U = f.box, h = U / 2;
    const int top = f.top, bottom = f.bottom + f.gap + 1;
    const int x1 = f.left + 3 * U / 2;
    p->setPen(QPen(kPCGlyphLineColour, 1));
    auto line = [&](int x) { p->drawLine(x, top, x, bottom); };
    auto level1Lines = [&] {
        if (code1 == 2 || code1 == 8)
            line(x1 + h + 1);
        else if (code1 == 3 || code1 == 4) {
            line(x1 + h + 1);
            line(x1 + 2 * U + 1);
        } else if (code1 == 7 || code1 == 9)
            line(x1 + 2 * U + 1);
    };
    if (code0 != 0) {
        const bool level0Line = printing || (code0 != 6 && code0 != 7 && code0 != 9 && code0 != 10);
        if (level0Line)
            line(f.left + h + 1);
        const bool handsOn = printing ? (code0 == 3 || code0 == 4 || code0 == 7 || code0 == 8)
                                      : (code0 == 3 || code0 == 4 || code0 == 7 || code0 == 9);
        if (handsOn) {
            if (code1 == 0)
                line(f.left + 2 * U + 1);
            else
                level1Lines();
        }
    } else if (code1 != 0) {
        level1Lines();
    }
}

} // namespace grid
