#pragma once
// The counter grid of a counter page view: the counters of the counter page
// selected in the view, one per row, in the columns "Use" (a check box for a
// named counter), "Counter Name" and "Event Expression" (with a "..." button
// that opens the equation editor, on every page but "One To One"). The grid
// keeps no data: it is its own data source and reads every cell from the
// model when it paints; edits go to the model through the view.

#include "uikit/GridCtrl.h"
#include "uikit/GridDataSource.h"

class CStatisticsEventCounterCtrlView;

class CStatisticsEventCounterGrid : public uikit::GridCtrl {
    Q_OBJECT
public:
    static constexpr int kRows = 8;
    static constexpr int kCols = 3;
    enum : int { kColUse = 0, kColName = 1, kColEquation = 2 };
    // The check box's extended style.
    static constexpr std::uint32_t kCheckBoxStyle = 0x1000;

    explicit CStatisticsEventCounterGrid(CStatisticsEventCounterCtrlView* view);
    ~CStatisticsEventCounterGrid() override;

    void SetEllipsisType(int index) { ellipsis_ = index; }
    int EllipsisType() const { return ellipsis_; }
    void SetShowGrid(bool on) { showGrid_ = on; }

    void OnSetup() override;
    void OnGetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    int OnHint(int col, std::int32_t row, int section, QString* text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Cells come from nowhere but the model: writes are dropped.
    struct NoData : uikit::GridDataSource {
        int GetCell(int, std::int32_t, uikit::GridCell*) override { return 1; }
    };

    NoData noData_;
    CStatisticsEventCounterCtrlView* view_;
    int ellipsis_ = -1;
    bool showGrid_ = true;
};
