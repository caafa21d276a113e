#include "chart/ui/CStatisticsChartCtrl.h"

#include "chart/cf_DrawAttr.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <string>

CStatisticsChartCtrl::CStatisticsChartCtrl(QWidget* parent) : CChartCtrl(parent)
{
    setObjectName(QStringLiteral("StatisticsChart"));
}

void CStatisticsChartCtrl::ClearLegend()
{
    legend_.clear();
    details_.clear();
}

void CStatisticsChartCtrl::DrawOverlay(QPainter& painter, const QRect& area)
{
    painter.save();
    painter.setPen(palette().color(QPalette::Text));
    const QFont legendFont = painter.font();
    // The title centred at the top, in 10 points; an empty one draws nothing.
    // The legend keeps below it.
    int top = 0, titleRight = 0;
    if (!title_.empty()) {
        QFont font = painter.font();
        font.setPointSize(10);
        painter.setFont(font);
        const QString title = QString::fromStdString(title_);
        const QFontMetrics metrics(font, painter.device());
        const int left = (area.width() - metrics.horizontalAdvance(title)) / 2;
        painter.drawText(area.x() + left, area.y() + 8 + metrics.ascent(), title);
        top = 8 + metrics.height() + 2;
        titleRight = left + metrics.horizontalAdvance(title);
    }
    if (legend_.empty()) {
        painter.restore();
        return;
    }
    // The legend column from three quarters of the width, centred on the
    // height, below a title that reaches over it (over it only when it fits
    // nowhere else). A
    // column wider than the room to the right edge starts further left, into
    // the chart's right margin (at most to 65 % of the width); a line that
    // still does not fit wraps at its blanks; a column taller than the room
    // closes its lines up.
    painter.setFont(legendFont);
    const QFontMetrics metrics(legendFont, painter.device());
    const std::vector<LegendRow>& rows = CachedLegend(metrics, legendFont, area.width(), painter.device()->logicalDpiX(),
                                                      painter.device()->logicalDpiY());
    const int h = metrics.height();
    int lines = 0;
    for (const LegendRow& row : rows)
        lines += row.lines;
    // Only a title that reaches over the column keeps it down; a column that
    // does not fit below the title even closed up takes the whole height:
    // every line stays in the picture.
    if (rows.empty() || titleRight <= rows.front().box || lines * h > area.height() - top - h)
        top = 0;
    const int room = std::max(0, area.height() - top);
    int step = 3 * h / 2;
    if (lines > 0 && step * lines > room - h)
        step = std::max(h, (room - h) / lines);
    int y = area.y() + std::max(top + h / 2 + 1, area.height() / 2 - step * lines / 2);
    for (const LegendRow& row : rows) {
        if (row.colour >= 0) {
            if (cf_DrawAttr* attr = GetDataSetAttributes(row.colour + 1)) {
                const bf_Color c = attr->GetFillColor();
                painter.fillRect(QRect(area.x() + row.box, y - h / 2, h, h), QColor(BF_GetR(c), BF_GetG(c), BF_GetB(c)));
            }
        }
        painter.drawText(QRect(area.x() + row.text.x(), y - h / 2, row.text.width(), step * row.lines),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.content);
        y += step * row.lines;
    }
    painter.restore();
}

void CStatisticsChartCtrl::OverlayKey(std::string& key)
{
    // The font a painter on the render's image starts with.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    QString font;
    {
        QPainter painter(&probe);
        font = painter.font().toString();
    }
    auto add = [&key](const std::string& text) {
        key += std::to_string(text.size());
        key += ':';
        key += text;
    };
    add(font.toStdString());
    add(std::to_string(palette().color(QPalette::Text).rgba64()));
    add(title_);
    key += 'L';
    for (const std::string& line : legend_)
        add(line);
    key += 'D';
    for (const std::string& line : details_)
        add(line);
    key += 'C';
    // The boxes' colours, asked for as the overlay asks for them.
    for (std::size_t i = 0; i < legend_.size(); ++i) {
        const cf_DrawAttr* attr = GetDataSetAttributes(static_cast<int>(i) + 1);
        add(attr ? std::to_string(attr->GetFillColor()) : std::string("-"));
    }
}

const std::vector<CStatisticsChartCtrl::LegendRow>& CStatisticsChartCtrl::CachedLegend(const QFontMetrics& metrics,
                                                                                       const QFont& font, int width,
                                                                                       int dpiX, int dpiY)
{
    LegendLayout& c = legendLayout_;
    if (c.width != width || c.dpiX != dpiX || c.dpiY != dpiY || !(c.font == font) || c.legend != legend_ ||
        c.details != details_) {
        c.rows = LayoutLegend(legend_, details_, metrics, width);
        c.legend = legend_;
        c.details = details_;
        c.font = font;
        c.width = width;
        c.dpiX = dpiX;
        c.dpiY = dpiY;
    }
    return c.rows;
}

std::vector<CStatisticsChartCtrl::LegendRow> CStatisticsChartCtrl::LayoutLegend(const std::vector<std::string>& legend,
                                                                                const std::vector<std::string>& details,
                                                                                const QFontMetrics& metrics, int width)
{
    const int h = metrics.height();
    constexpr int kEdge = 4;   // room kept free at the right edge
    int widest = 0;
    for (std::size_t i = 0; i < legend.size(); ++i) {
        widest = std::max(widest, h + 10 + metrics.horizontalAdvance(QString::fromStdString(legend[i])));
        if (i < details.size())
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(details[i])));
    }
    const int x = std::max(width * 13 / 20, std::min(width * 3 / 4, width - kEdge - widest));
    std::vector<LegendRow> rows;
    auto add = [&](const std::string& text, int colour, int left) {
        LegendRow row;
        row.colour = colour;
        row.box = x;
        row.content = QString::fromStdString(text);
        row.text = QRect(left, 0, std::max(h, width - kEdge - left), h);
        const QRect needed = metrics.boundingRect(row.text.adjusted(0, 0, 0, 100 * h),
                                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.content);
        row.lines = std::max(1, (needed.height() + h - 1) / h);
        rows.push_back(row);
    };
    for (std::size_t i = 0; i < legend.size(); ++i) {
        add(legend[i], static_cast<int>(i), x + h + 10);
        if (i < details.size())
            add(details[i], -1, x);
    }
    return rows;
}

void CStatisticsChartCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        grabMouse();
    }
    CChartCtrl::mouseDoubleClickEvent(event);
}

void CStatisticsChartCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        releaseMouse();
    }
    CChartCtrl::mouseReleaseEvent(event);
}

void CStatisticsChartCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // Only a 3-D chart turns; a 2-D one is just repainted.
        if (GetDisplayMode() == 2 && width() > 0 && height() > 0) {
            const QPoint p = event->position().toPoint();
            SetViewAngles(p.y() * 90.0 / height(), p.x() * -90.0 / width());
            emit viewAnglesTurned();
        }
        update();
    }
    CChartCtrl::mouseMoveEvent(event);
}

void CStatisticsChartCtrl::PreparePrinting(int printerDpi) { printScale_ = std::max(1, printerDpi / 300); }

void CStatisticsChartCtrl::PrintChart(QPainter& painter, const QRect& page, int printerDpi)
{
    // The chart is laid out at the device's resolution divided by the
    // scale, then drawn scaled up, as on the screen but sharper.
    const int d = std::max(1, printScale_);
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(d, d);
    DrawOn(painter, QRect(0, 0, page.width() / d, page.height() / d), std::max(1, printerDpi / d));
    painter.restore();
}
