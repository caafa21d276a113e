#include "chart/doc/ui/CStatisticsView.h"

#include "chart/doc/ui/CStatisticsDoc.h"
#include "statistics/CStatisticsChartDefinition.h"

#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"

#include <QPainter>

CStatisticsView::CStatisticsView(uikit::Document* document) : uikit::View(document) {}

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

void CStatisticsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const CStatisticsDoc* doc = GetStatisticsDoc();
    const CStatisticsChartDefinition* chart =
        doc ? doc->Samples().GetChartDefinition(record_.chartIndex) : nullptr;
    const QString text = chart ? QString::fromStdString(chart->GetName()) : QStringLiteral("Chart");
    painter.drawText(rect(), Qt::AlignCenter,
                     QStringLiteral("%1 (%2 samples)").arg(text).arg(doc ? doc->Samples().GetSampleCount() : 0));
}
