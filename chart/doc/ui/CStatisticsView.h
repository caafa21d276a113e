#pragma once
// The thin window of one chart of a statistics chart document: it keeps its
// view record (chart type, display mode, legend, chart index, axes and view
// angles) so that files round-trip, and paints a plain placeholder until
// the chart engines draw it.
#include "chart/doc/ChartViewRecord.h"
#include "uikit/View.h"

class CStatisticsDoc;

class CStatisticsView : public uikit::View {
    Q_OBJECT
public:
    explicit CStatisticsView(uikit::Document* document);

    CStatisticsDoc* GetStatisticsDoc() const;
    const chartdoc::ChartViewRecord& GetRecord() const { return record_; }
    void SetRecord(const chartdoc::ChartViewRecord& record) { record_ = record; }
    void OnInitialUpdate() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    chartdoc::ChartViewRecord record_;
};
