/*
 * Paints the status model as rows of lamps and text in a scrollable page. Setters store a value in
 * model_ and call Changed, which marks the cached pixmap stale and asks for a repaint. paintEvent
 * renders the whole page into cache_ when needed and then copies it to the viewport at the scroll
 * offset, so scrolling alone draws no rows again. RecalcLayout derives the scroll ranges from the
 * model's extent, and painted_ records the rows as last drawn.
 */
#include "panes/logs/ui/CStatusLogCurrent.h"

#include "panes/logs/LogFormat.h"
#include "panes/logs/ui/LampPixmap.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

CStatusLogCurrent::CStatusLogCurrent(logs::CCurrentStatus::BoardSource board,
                                     logs::CCurrentStatus::ExerciserSource exerciser, QWidget* parent)
    : QAbstractScrollArea(parent), model_(std::move(board), std::move(exerciser))
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(font());
    // At least 1 for both sizes, because RecalcLayout divides by them; they must be set before it
    // is called below.
    charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('X')));
    charHeight_ = std::max(1, metrics.height());
    // The cached pixmap is filled with the base colour and covers the viewport, so Qt need not
    // clear the background first.
    viewport()->setAutoFillBackground(false);
    RecalcLayout();
}

// layout is true for changes that can alter the page's extent, such as new row text, and false for
// lamps and indicators. Qt merges update calls, so several setters in a row normally cost one
// Render.
void CStatusLogCurrent::Changed(bool layout)
{
    if (layout) RecalcLayout();
    dirty_ = true;
    viewport()->update();
}

void CStatusLogCurrent::SetStatusLine(int index, int state, const std::string& text)
{
    model_.SetStatusLine(index, state, text);
    Changed(true);
}

void CStatusLogCurrent::SetLine(int index, int state, const std::string& text)
{
    model_.SetLine(index, state, text);
    Changed(true);
}

void CStatusLogCurrent::SetModuleBitmap(int index, unsigned bitmapId)
{
    model_.SetModuleBitmap(index, bitmapId);
    Changed(false);
}

void CStatusLogCurrent::SetDmaState(int channel, int state)
{
    model_.SetDmaState(channel, state);
    Changed(false);
}

void CStatusLogCurrent::SetInterruptLines(const std::array<std::uint32_t, 4>& lines)
{
    model_.SetInterruptLines(lines);
    Changed(false);
}

void CStatusLogCurrent::SetInterruptLevels(const std::array<std::uint32_t, 7>& levels)
{
    model_.SetInterruptLevels(levels);
    Changed(false);
}

void CStatusLogCurrent::SetPcMemoryTarget(const WdSystemMemory_T& memory)
{
    model_.SetPcMemoryTarget(memory);
    Changed(true);
}

void CStatusLogCurrent::SetTargetBars(const logs::TargetBarList& list)
{
    model_.SetTargetBars(list);
    Changed(true);
}

void CStatusLogCurrent::SetTargetWindows(const logs::TargetWindows& windows)
{
    model_.SetTargetWindows(windows);
    Changed(true);
}

void CStatusLogCurrent::SetMemorySlave(const logs::MemorySlave& slave)
{
    model_.SetMemorySlave(slave);
    Changed(true);
}

// With 8 by 16 characters, 60 columns and 10 rows, the extent is 480 by 161. A 300 by 100 viewport
// then gives ranges of 0 to 180 and 0 to 61. Page steps are rounded down to whole characters: 296
// across and 96 down. A page that fits gets the range 0 to 0.
void CStatusLogCurrent::RecalcLayout()
{
    const logs::CCurrentStatus::Extent e = model_.Layout(charWidth_);
    extent_ = QSize(e.widestChars * charWidth_, e.rows * charHeight_ + 1);
    const QSize area = viewport()->size();
    const int pageX = std::max(1, area.width() / charWidth_) * charWidth_;
    const int pageY = std::max(1, area.height() / charHeight_) * charHeight_;
    horizontalScrollBar()->setRange(0, std::max(0, extent_.width() - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, extent_.height() - area.height()));
    horizontalScrollBar()->setPageStep(pageX);
    verticalScrollBar()->setPageStep(pageY);
    horizontalScrollBar()->setSingleStep(charWidth_);
    verticalScrollBar()->setSingleStep(charHeight_);
}

QColor CStatusLogCurrent::LineColor(std::uint32_t color) const
{
    // The normal colour is a marker, not a colour value, so it is tested before the bytes are
    // split. Red is the lowest byte: 0x00FF0000 becomes pure blue.
    if (color == logs::kNormalColor) return palette().color(QPalette::WindowText);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void CStatusLogCurrent::Render()
{
    const logs::BoardFacts board = model_.Board();
    const bool vme = board.IsVme();
    const bool host = board.IsHostExerciser();
    // Covers the larger of viewport and content in each direction, and at least one pixel, since
    // QPainter cannot draw on a null pixmap.
    const QSize area = viewport()->size().expandedTo(extent_).expandedTo(QSize(1, 1));
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels while the drawing below uses logical ones: at a ratio
    // of 2, 480 by 161 becomes 960 by 322.
    cache_ = QPixmap(area * dpr);
    cache_.setDevicePixelRatio(dpr);
    cache_.fill(palette().color(QPalette::Base));
    painted_.clear();

    QPainter p(&cache_);
    p.setFont(font());
    const int h = charHeight_;
    int y = 0;
    const QColor text = palette().color(QPalette::Text);
    auto lampAt = [&p](int x, int top, unsigned id) { p.drawPixmap(x, top, logs::LampPixmap(id)); };
    // Returns the x just behind the text, from which the interrupt and DMA row places its next
    // lamp.
    auto textAt = [&](int x, int top, const std::string& s, const QColor& color) {
        p.setPen(color);
        p.drawText(QRect(x, top, area.width() - x, h + 8), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(s));
        return x + p.fontMetrics().horizontalAdvance(QString::fromStdString(s));
    };
    const int lampTop = h / 2 - 7;
    const bool exerciser = model_.ExerciserEnabled();
    for (int i = 0; i < logs::CCurrentStatus::kLines; ++i) {
        // Row 3 is left out without advancing y, so the rows below close up.
        if (i == 3 && !exerciser) continue;
        const logs::CCurrentStatus::Line line = model_.GetLine(i);
        lampAt(4, y + lampTop, line.lamp);
        textAt(20, y, line.text, LineColor(line.color));
        painted_.push_back({line.text, {line.lamp}, {}});
        y += h;
    }
    // With the exerciser on, kLines rows are followed by two more for a host exerciser, three for
    // VME and four otherwise. The scroll range comes from model_.Layout, so a row added here has
    // to be counted there too.
    if (exerciser) {
        textAt(20, y, model_.MemoryText(), text);
        painted_.push_back({model_.MemoryText(), {}, {}});
        y += h;
        if (!host) {
            if (!vme) {
                textAt(20, y, model_.IoText(), text);
                painted_.push_back({model_.IoText(), {}, {}});
                y += h;
            }
            PaintedRow row{"Interrupts / DMA: ", {}, {}};
            int x = textAt(20, y, row.text, text);
            const int slotCount = vme ? 7 : 4;
            int lastLamp = x;
            for (int i = 0; i < slotCount; ++i) {
                const logs::CCurrentStatus::Indicator& s = model_.Slot(i);
                const QColor color = s.color == logs::LabelColor::kButtonText
                                         ? palette().color(QPalette::ButtonText)
                                         : palette().color(QPalette::Disabled, QPalette::WindowText);
                const int after = textAt(x, y, s.label, color);
                // If a label ends at x 150, its lamp starts at 153 and the next label at 173.
                // After the last slot the first DMA label starts at 183, which leaves a wider gap
                // between the groups.
                lastLamp = after + 3;
                lampAt(lastLamp, y + lampTop, s.lamp);
                row.lamps.push_back(s.lamp);
                row.labels.push_back(s.label);
                x = lastLamp + 20;
            }
            x = lastLamp + 30;
            for (int i = 0; i < (vme ? 1 : 2); ++i) {
                const logs::CCurrentStatus::Indicator& d = model_.Dma(i);
                const int after = textAt(x, y, d.label, text);
                lampAt(after + 3, y + lampTop, d.lamp);
                row.lamps.push_back(d.lamp);
                row.labels.push_back(d.label);
                x = after + 3 + 20;
            }
            painted_.push_back(std::move(row));
            y += h;
        }
        textAt(20, y, model_.PcMemoryText(), text);
        painted_.push_back({model_.PcMemoryText(), {}, {}});
    }
    dirty_ = false;
}

void CStatusLogCurrent::paintEvent(QPaintEvent*)
{
    // A new board or exerciser state changes the rows.
    const logs::BoardFacts board = model_.Board();
    const bool exerciser = model_.ExerciserEnabled();
    // No setter announces a change of these three values, so each paint compares them with those
    // last painted. The labels are applied before the layout and rendering, so that both work with
    // the new board.
    if (board.busType != paintedBus_ || board.capabilityFlags != paintedCaps_ || exerciser != paintedExerciser_) {
        paintedBus_ = board.busType;
        paintedCaps_ = board.capabilityFlags;
        paintedExerciser_ = exerciser;
        model_.ApplyBoardLabels();
        RecalcLayout();
        dirty_ = true;
    }
    // The size test also catches a viewport that has outgrown the cache. toSize rounds, which
    // matters at fractional ratios: 301 wide at 1.25 is stored as 376 device pixels, reads back as
    // 300.8 and still matches 301.
    if (dirty_ || cache_.isNull() || cache_.deviceIndependentSize().toSize() != viewport()->size().expandedTo(extent_))
        Render();
    QPainter p(viewport());
    p.drawPixmap(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), cache_);
}

void CStatusLogCurrent::resizeEvent(QResizeEvent* event)
{
    // The scroll ranges depend on the viewport size, so they are worked out again even though the
    // content is the same.
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
    dirty_ = true;
}

// The cache holds the whole page, so a scroll needs only another copy at the new offset.
void CStatusLogCurrent::scrollContentsBy(int, int) { viewport()->update(); }

void CStatusLogCurrent::contextMenuEvent(QContextMenuEvent* event)
{
    // The owner shows the menu, so the position is given in global coordinates. Accepting the
    // event keeps it from going on to the parent widget.
    emit contextMenuWanted(event->globalPos());
    event->accept();
}

void CStatusLogCurrent::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Palette colours are baked into the cache, so a theme change has to render it again even when
    // no status value has changed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) Changed(true);
}
