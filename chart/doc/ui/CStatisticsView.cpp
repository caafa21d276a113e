#include "chart/doc/ui/CStatisticsView.h"

#include "chart/cf_ChartView.h"
#include "chart/doc/StatisticsChartFill.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/ui/bf_QtDisplay.h"

#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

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

QImage CStatisticsView::RenderChart(const QSize& size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);   // 96 dots per inch
    image.setDotsPerMeterY(3780);
    const QColor background = palette().color(QPalette::Base);
    image.fill(background);
    const CStatisticsDoc* doc = GetStatisticsDoc();
    // A view without a chart, or a document without samples, draws nothing.
    if (!doc || !chartdoc::FillStatisticsChart(*chart_, doc->Samples(), record_))
        return image;
    bf_QtDisplay display(image);
    chart_->Paint(display, BF_RGB(background.red(), background.green(), background.blue()));
    return image;
}

void CStatisticsView::paintEvent(QPaintEvent*)
{
    const QImage image = RenderChart(size());
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}
