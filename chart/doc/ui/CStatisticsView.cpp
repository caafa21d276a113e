#include "chart/doc/ui/CStatisticsView.h"

#include "chart/cf_ChartView.h"
#include "chart/doc/StatisticsChartFill.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "chart/ui/bf_QtDisplay.h"

#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"

#include "chart/cf_DrawAttr.h"
#include "chart/cf_TextStyle.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

CStatisticsView::CStatisticsView(uikit::Document* document)
    : uikit::View(document), chart_(std::make_unique<cf_ChartView>(3, 2, 1))
{
    // As the chart window is created: a column chart in 3-D holding 0.
    chart_->AddValue(1, 0);
}

CStatisticsView::~CStatisticsView() = default;

CStatisticsDoc* CStatisticsView::GetStatisticsDoc() const
{
    return dynamic_cast<CStatisticsDoc*>(GetDocument());
}

void CStatisticsView::OnInitialUpdate()
{
    CStatisticsDoc* doc = GetStatisticsDoc();
    if (!doc)
        return;
    // A view opened by a file load takes the record read for its place.
    const auto& views = doc->Views();
    const auto& loaded = doc->GetLoadedViewRecords();
    for (std::size_t k = 0; k < views.size() && k < loaded.size(); ++k) {
        if (views[k] == this)
            record_ = loaded[k];
    }
    // The first window of a loaded file opens one more per further record.
    if (views.size() == 1 && doc->GetDocTemplate()) {
        for (std::size_t n = doc->TakeWindowsToOpen(); n > 0; --n) {
            uikit::MdiChildFrame* frame = doc->GetDocTemplate()->CreateNewFrame(doc);
            if (!frame)
                break;
            frame->InitialUpdateFrame();
        }
    }
}

void CStatisticsView::OnUpdate()
{
    if (uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(this))
        frame->UpdateTitle();
    update();
}

std::string CStatisticsView::FrameTitle() const
{
    const CStatisticsDoc* doc = GetStatisticsDoc();
    if (!doc)
        return {};
    const CStatisticsChartDefinition* chart = doc->Samples().GetChartDefinition(record_.chartIndex);
    if (!chart || chart->GetName().empty())
        return {};
    return doc->GetTitle() + " - " + chart->GetName();
}

QImage CStatisticsView::RenderChart(const QSize& size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);   // 96 dots per inch
    image.setDotsPerMeterY(3780);
    const QColor background = palette().color(QPalette::Base);
    image.fill(background);
    const CStatisticsDoc* doc = GetStatisticsDoc();
    // A view without a chart, or a document without samples, draws nothing.
    chartdoc::ChartOverlay overlay;
    if (!doc || !chartdoc::FillStatisticsChart(*chart_, doc->Samples(), record_, &overlay))
        return image;
    ApplyChartFont();
    {
        bf_QtDisplay display(image);
        chart_->Paint(display, BF_RGB(background.red(), background.green(), background.blue()));
    }
    PaintOverlay(image, overlay);
    return image;
}

void CStatisticsView::ApplyChartFont()
{
    // The chart font (the window's font until the options give one) for the
    // tick labels and axis titles, at its own size: sized from the window,
    // their text came out a few pixels high on a chart of usual size.
    const QFontInfo info(font());
    bf_FontDesc desc;
    desc.faceName = "SystemVariable";
    desc.height = -std::max(info.pixelSize(), kMinChartTextPixels);   // the character height
    desc.weight = 400;
    desc.pitchAndFamily = BF_VARIABLE_PITCH;
    for (int n = 1; n <= 6; ++n)
        for (cf_TextStyle* style : {chart_->GetAxisLabelTextStyle(n), chart_->GetAxisTitleStyle(n)}) {
            if (!style)
                continue;
            style->SetFontDescription(desc);
            style->SetScalingMode(0);
        }
}

void CStatisticsView::PaintOverlay(QImage& image, const chartdoc::ChartOverlay& overlay)
{
    QPainter painter(&image);
    painter.setPen(palette().color(QPalette::Text));
    const QFont legendFont = painter.font();
    // The title centred at the top, in 10 points.
    if (!overlay.title.empty()) {
        QFont font = painter.font();
        font.setPointSize(10);
        painter.setFont(font);
        const QString title = QString::fromStdString(overlay.title);
        const QFontMetrics metrics(font);
        painter.drawText((image.width() - metrics.horizontalAdvance(title)) / 2, 8 + metrics.ascent(), title);
    }
    if (overlay.legend.empty())
        return;
    // The legend column from three quarters of the width, centred on the
    // height: a box in the data set's colour, its line, its detail line.
    // A column wider than the room to the right edge starts further left,
    // into the chart's right margin (at most to 65 % of the width, where the
    // chart's box ends); a line
    // that still does not fit wraps at its blanks. A column taller than the
    // chart closes its lines up.
    painter.setFont(legendFont);
    const QFontMetrics metrics(legendFont);
    const std::vector<LegendRow> rows = LayoutLegend(overlay, metrics, image.width());
    const int h = metrics.height();
    int lines = 0;
    for (const LegendRow& row : rows)
        lines += row.lines;
    // Lines 3/2 of the text height apart, closer (down to the text height)
    // when the column would be taller than the chart; never above its top.
    int step = 3 * h / 2;
    if (lines > 0 && step * lines > image.height() - h)
        step = std::max(h, (image.height() - h) / lines);
    int y = std::max(h / 2 + 1, image.height() / 2 - step * lines / 2);
    for (const LegendRow& row : rows) {
        if (row.colour >= 0) {
            const bf_Color c = chart_->GetDataSetAttributes(row.colour + 1)->GetFillColor();
            painter.fillRect(QRect(row.box, y - h / 2, h, h), QColor(BF_GetR(c), BF_GetG(c), BF_GetB(c)));
        }
        painter.drawText(QRect(row.text.x(), y - h / 2, row.text.width(), step * row.lines),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.content);
        y += step * row.lines;
    }
}

std::vector<CStatisticsView::LegendRow> CStatisticsView::LayoutLegend(const chartdoc::ChartOverlay& overlay,
                                                                      const QFontMetrics& metrics, int width)
{
    const int h = metrics.height();
    constexpr int kEdge = 4;   // room kept free at the right edge
    int widest = 0;
    for (std::size_t i = 0; i < overlay.legend.size(); ++i) {
        widest = std::max(widest, h + 10 + metrics.horizontalAdvance(QString::fromStdString(overlay.legend[i])));
        if (i < overlay.details.size())
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(overlay.details[i])));
    }
    const int x = std::max(width * 13 / 20, std::min(width * 3 / 4, width - kEdge - widest));
    std::vector<LegendRow> rows;
    auto add = [&](const std::string& text, int colour, int left) {
        LegendRow row;
        row.colour = colour;
        row.box = x;
        row.content = QString::fromStdString(text);
        row.text = QRect(left, 0, std::max(h, width - kEdge - left), h);
        // Lines the text takes at that width, each 3/2 of the text height
        // apart, as the column steps.
        const QRect needed = metrics.boundingRect(row.text.adjusted(0, 0, 0, 100 * h),
                                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.content);
        row.lines = std::max(1, (needed.height() + h - 1) / h);
        rows.push_back(row);
    };
    for (std::size_t i = 0; i < overlay.legend.size(); ++i) {
        add(overlay.legend[i], static_cast<int>(i), x + h + 10);
        if (i < overlay.details.size())
            add(overlay.details[i], -1, x);
    }
    return rows;
}

void CStatisticsView::paintEvent(QPaintEvent*)
{
    const QImage image = RenderChart(size());
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}
