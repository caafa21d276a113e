#include "grid/ui/CHistoryCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace grid {

namespace {
constexpr unsigned kHistoryQueuedRepaint = 0x100;
}

CHistoryCtrl::CHistoryCtrl(QWidget* parent, int maxLines) : QAbstractScrollArea(parent), lines_(maxLines)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    UpdateMetrics();
    lines_.SetColors(Rgb(palette().color(QPalette::Text)), Rgb(palette().color(QPalette::Base)));
    lines_.SetChangeHook([this](unsigned change) { OnLinesChanged(change); });
    logFlush_.setSingleShot(true);
    logFlush_.setInterval(static_cast<int>(CHistoryLog::kFlushAfterMs));
    connect(&logFlush_, &QTimer::timeout, this, [this] {
        logFlushArmed_ = false;
        log_.Flush();
    });
}

void CHistoryCtrl::ArmLogFlush()
{
    if (!log_.HasPending() || logFlushArmed_.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] { logFlush_.start(); }, Qt::QueuedConnection);
}

CHistoryCtrl::~CHistoryCtrl()
{
    // After this no worker posts to the control any more.
    lines_.SetChangeHook({});
}

std::uint32_t CHistoryCtrl::Rgb(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

QColor CHistoryCtrl::FromRgb(std::uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

void CHistoryCtrl::OnLinesChanged(unsigned change)
{
    pending_.fetch_or(change | kHistoryQueuedRepaint);
    // One queued call however many lines arrive before the GUI thread runs it.
    if (!queued_.exchange(true)) QMetaObject::invokeMethod(this, &CHistoryCtrl::ApplyChanges, Qt::QueuedConnection);
}

void CHistoryCtrl::ApplyChanges()
{
    queued_ = false;
    const unsigned change = pending_.exchange(0);
    if (!change) return;
    UpdateScrollRange();
    if (change & CHistoryLines::kChangeScrollTop) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    } else if ((change & CHistoryLines::kChangeScrollEnd) && !dragging_) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    viewport()->update();
}

void CHistoryCtrl::Log(const QString& text, bool log)
{
    // The plain form tries a file that could not be opened again.
    if (log && (log_.IsOpen() || log_.GetForm() == CHistoryLog::Form::Plain)) {
        log_.Write(text.toStdString());
        ArmLogFlush();
    }
}

bool CHistoryCtrl::SetLogFile(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty()) {
        log_.Open({});   // closed, and no name left to open again
        return true;
    }
    return log_.Open(QFile::encodeName(path).toStdString(), maxBytes);
}

bool CHistoryCtrl::AddLine(const QString& text, bool log)
{
    const bool ok = lines_.AddLine(text.toStdString());
    Log(text, log);
    return ok;
}

bool CHistoryCtrl::AddLine(const QString& text, const QColor& textColor, const QColor& backColor, bool log)
{
    const bool ok = lines_.AddLine(text.toStdString(), Rgb(textColor), Rgb(backColor));
    Log(text, log);
    return ok;
}

// The file's entries carry their own time stamp: the text goes in alone.
bool CHistoryCtrl::AddTimeStampedLine(const QString& text, bool log)
{
    const bool ok = lines_.AddTimeStampedLine(text.toStdString());
    Log(text, log);
    return ok;
}

bool CHistoryCtrl::AddTimeStampedLine(const QString& text, const QColor& textColor, const QColor& backColor, bool log)
{
    const bool ok = lines_.AddTimeStampedLine(text.toStdString(), Rgb(textColor), Rgb(backColor));
    Log(text, log);
    return ok;
}

bool CHistoryCtrl::AddLineLocked(const QStringList& lines, bool log)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& l : lines) out.push_back(l.toStdString());
    const bool ok = lines_.AddLineLocked(out);
    if (log && log_.IsOpen())
        for (const std::string& l : out) log_.Write(l);
    ArmLogFlush();
    return ok;
}

bool CHistoryCtrl::AppendToLine(const QString& text, bool log)
{
    const std::string t = text.toStdString();
    const bool ok = lines_.AppendToLast(t);
    if (log && (log_.IsOpen() || log_.GetForm() == CHistoryLog::Form::Plain)) log_.Append(t);
    ArmLogFlush();
    return ok;
}

void CHistoryCtrl::SetTextColor(const QColor& text, const QColor& back) { lines_.SetColors(Rgb(text), Rgb(back)); }

void CHistoryCtrl::ClearHistory() { lines_.ClearHistory(); }

void CHistoryCtrl::SetMaxLines(int n) { lines_.SetMaxLines(n); }

void CHistoryCtrl::GetSelection(int& startLine, int& endLine, int& startChar, int& endChar) const
{
    const HistorySelection s = lines_.GetSelection();
    startLine = s.startLine;
    endLine = s.endLine;
    startChar = s.startChar;
    endChar = s.endChar;
}

QString CHistoryCtrl::GetSelectedText() const { return QString::fromStdString(lines_.GetSelectedText()); }

bool CHistoryCtrl::CopySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(GetSelectedText());
    return true;
}

void CHistoryCtrl::UpdateMetrics()
{
    const QFontMetrics fm(font());
    lineHeight_ = std::max(1, fm.height());
    charWidth_ = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    baseline_ = (lineHeight_ + fm.ascent() - fm.descent()) / 2;
    UpdateScrollRange();
}

void CHistoryCtrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) UpdateMetrics();
    QAbstractScrollArea::changeEvent(event);
}

void CHistoryCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void CHistoryCtrl::UpdateScrollRange()
{
    const int contentWidth = lines_.GetWidestChars() * charWidth_ + lines_.GetMaxIndent();
    const int contentHeight = lines_.GetCount() * lineHeight_;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(charWidth_);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(lineHeight_);
}

namespace {
// The width of the first `chars` characters of text; past its end, one
// character width per position.
int TextX(const QFontMetrics& fm, const std::string& text, int chars, int charWidth)
{
    if (chars <= 0) return 0;
    const int length = CHistoryLines::CharCount(text);
    const int inText = std::min(chars, length);
    return fm.horizontalAdvance(QString::fromStdString(CHistoryLines::CharSlice(text, 0, inText))) +
           (chars - inText) * charWidth;
}
} // namespace

int CHistoryCtrl::CharX(int line, int character) const
{
    const std::vector<HistoryEntry> entry = lines_.Lines(line, 1);
    if (entry.empty()) return character * charWidth_;
    return entry[0].indent + TextX(QFontMetrics(font()), entry[0].text, character, charWidth_);
}

int CHistoryCtrl::CharAt(int line, int x) const
{
    const std::vector<HistoryEntry> entry = lines_.Lines(line, 1);
    if (entry.empty()) return std::max(0, x) / charWidth_;
    const QFontMetrics fm(font());
    const std::string& text = entry[0].text;
    const int length = CHistoryLines::CharCount(text);
    const int inText = x - entry[0].indent;
    if (inText <= 0) return 0;
    const int whole = TextX(fm, text, length, charWidth_);
    if (inText >= whole) return length + (inText - whole + charWidth_ / 2) / charWidth_;
    // The first position whose start lies past x (the widths grow with the
    // position), then the nearer edge of the character between.
    int low = 0, high = length;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (TextX(fm, text, mid + 1, charWidth_) <= inText) low = mid + 1;
        else high = mid;
    }
    const int start = TextX(fm, text, low, charWidth_), end = TextX(fm, text, low + 1, charWidth_);
    return inText - start < end - inText ? low : low + 1;
}

QPoint CHistoryCtrl::ContentPos(const QPoint& p) const
{
    return {p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value()};
}

void CHistoryCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    const QRect clip = event->rect();
    const int first = std::max(0, (clip.top() + dy) / lineHeight_);
    const int rows = clip.height() / lineHeight_ + 2;
    const std::vector<HistoryEntry> entries = lines_.Lines(first, rows);
    const HistorySelection sel = lines_.GetSelection();
    const QColor highlight = palette().color(QPalette::Highlight);
    const int width = std::max(viewport()->width(), lines_.GetWidestChars() * charWidth_ + lines_.GetMaxIndent());

    // Positions count characters, not the bytes of the stored UTF-8; a
    // character starts where the text before it ends in this font (fixed
    // pitch or not).
    const QFontMetrics fm(font());
    auto drawPart = [&](int left, int top, const std::string& text, int from, int to, bool selected, const QColor& colour) {
        const int chars = CHistoryLines::CharCount(text);
        from = std::clamp(from, 0, chars);
        to = std::clamp(to, from, chars);
        const int x = left + TextX(fm, text, from, charWidth_);
        if (selected) {
            // An empty selected part still shows where the selection ends.
            const int w = TextX(fm, text, to, charWidth_) - (x - left);
            painter.fillRect(QRect(x, top, std::max(w, 1), lineHeight_), highlight);
        }
        if (to <= from) return;
        painter.setPen(selected ? QColor(Qt::white) : colour);
        const QString part = QString::fromStdString(CHistoryLines::CharSlice(text, from, to));
        // The base line centres the text in its band.
        painter.drawText(QPoint(x, top + baseline_), part);
    };

    int line = first;
    for (const HistoryEntry& e : entries) {
        const int top = line * lineHeight_ - dy;
        const int left = e.indent - dx;
        painter.fillRect(QRect(-dx, top, width, lineHeight_), FromRgb(e.backColor));
        const QColor colour = FromRgb(e.textColor);
        const int length = CHistoryLines::CharCount(e.text);
        if (sel.Exists() && line >= sel.startLine && line <= sel.endLine) {
            int from = 0, to = length;
            if (line == sel.startLine && line == sel.endLine) {
                from = sel.startChar;
                to = std::min(sel.endChar, length);
                if (from > length) from = to = sel.endChar;
            } else if (line == sel.startLine) {
                from = sel.startChar > length ? length : sel.startChar;
            } else if (line == sel.endLine) {
                to = sel.endChar < length ? sel.endChar : length;
            }
            drawPart(left, top, e.text, 0, from, false, colour);
            if (from <= length) drawPart(left, top, e.text, from, to, true, colour);
            else painter.fillRect(QRect(left + TextX(fm, e.text, from, charWidth_), top, 1, lineHeight_), highlight);
            drawPart(left, top, e.text, to, length, false, colour);
        } else {
            drawPart(left, top, e.text, 0, length, false, colour);
        }
        ++line;
    }
    // Below the last line: the background.
    const int bottom = line * lineHeight_ - dy;
    if (bottom < viewport()->height())
        painter.fillRect(QRect(0, bottom, viewport()->width(), viewport()->height() - bottom), palette().color(QPalette::Base));
}

void CHistoryCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint p = ContentPos(event->position().toPoint());
    lines_.Click(p.y() / lineHeight_, CharAt(p.y() / lineHeight_, p.x()));
    dragging_ = true;
    viewport()->update();
}

void CHistoryCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint v = event->position().toPoint();
    const QPoint p = ContentPos(v);
    const int row = p.y() < 0 ? 0 : p.y() / lineHeight_;
    if (!lines_.DragTo(row, CharAt(row, p.x()), p.y() < 0)) return;
    // Keep the pointer's position inside the window.
    QScrollBar* vs = verticalScrollBar();
    if (v.y() > viewport()->height()) vs->setValue(vs->value() + v.y() - viewport()->height());
    else if (v.y() < 0) vs->setValue(vs->value() + v.y());
    viewport()->update();
}

void CHistoryCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CHistoryCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ShiftModifier) {
        int dl = 0, dc = 0;
        switch (event->key()) {
        case Qt::Key_Left: dc = -1; break;
        case Qt::Key_Right: dc = 1; break;
        case Qt::Key_Up: dl = -1; break;
        case Qt::Key_Down: dl = 1; break;
        default: break;
        }
        if ((dl || dc) && lines_.MoveEnd(dl, dc)) viewport()->update();
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CHistoryCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuWanted(event->globalPos());
    event->accept();
}

} // namespace grid
