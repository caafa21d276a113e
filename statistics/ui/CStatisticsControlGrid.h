#pragma once
// The chart grid of the chart definitions page: one row per chart
// definition of the page's sub-setup, "Show" (a check box with the chart's
// show flag) and "Statistics Function" (the chart's name; a user chart's
// name edits in place and has a "..." button that opens the customize chart
// dialog). The grid keeps no data: it reads every cell from the model.

#include "uikit/GridCtrl.h"
#include "uikit/GridDataSource.h"

class CStatisticsControlView;

class CStatisticsControlGrid : public uikit::GridCtrl {
    Q_OBJECT
public:
    enum : int { kColShow = 0, kColName = 1, kCols = 2 };
    static constexpr std::uint32_t kCheckBoxStyle = 0x1000;

    explicit CStatisticsControlGrid(CStatisticsControlView* view);
    ~CStatisticsControlGrid() override;

    void SetEllipsisType(int index) { ellipsis_ = index; }
    int EllipsisType() const { return ellipsis_; }
    void SetShowGrid(bool on) { showGrid_ = on; }

    void OnGetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct NoData : uikit::GridDataSource {
        int GetCell(int, std::int32_t, uikit::GridCell*) override { return 1; }
    };
    // Whether the name of row edits in place (a user chart).
    bool Editable(int col, std::int32_t row) const;

    NoData noData_;
    CStatisticsControlView* view_;
    int ellipsis_ = -1;
    bool showGrid_ = false;
};
