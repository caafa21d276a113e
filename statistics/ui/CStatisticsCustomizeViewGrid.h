#pragma once
// The element grid of the customize chart dialog: one row per display
// element of the dialog's working chart, "Name" (edited in place) and
// "Equation" (with a "..." button that opens the display element dialog).
// Also the element's clipboard: "QUORBIT_CHART_ELEMENT" beside the plain
// text (name and equation), and the element's counter slot beside both.

#include "uikit/GridCtrl.h"
#include "uikit/GridDataSource.h"

#include <QString>

#include <string>
#include <vector>

class CStatisticsChartDefinition;
class CStatisticsChartElementDefinition;
class CStatisticsCounterDefinition;
class CStatisticsEventCounter;
class CStatisticsCustomizeViewDlg;

class CStatisticsCustomizeViewGrid : public uikit::GridCtrl {
    Q_OBJECT
public:
    enum : int { kColName = 0, kColEquation = 1, kCols = 2 };

    explicit CStatisticsCustomizeViewGrid(CStatisticsCustomizeViewDlg* dialog);
    ~CStatisticsCustomizeViewGrid() override;

    void SetEllipsisType(int index) { ellipsis_ = index; }
    void SetChart(CStatisticsChartDefinition* chart, const CStatisticsEventCounter* page,
                  const std::vector<CStatisticsCounterDefinition*>* definitions);

    // The equation text of an element over the page's counters.
    std::string EquationText(const CStatisticsChartElementDefinition& element) const;

    // The current row's element onto the clipboard.
    void CopyElement();
    // An element from the clipboard, its name followed by the grid's row
    // count; false without a valid block (the element untouched).
    bool ReadClipboardElement(CStatisticsChartElementDefinition* element) const;

    // The MIME types of the two formats.
    static QString ElementMime();
    static QString SlotMime();

    void OnGetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    int OnHint(int col, std::int32_t row, int section, QString* text) override;

private:
    struct NoData : uikit::GridDataSource {
        int GetCell(int, std::int32_t, uikit::GridCell*) override { return 1; }
    };

    NoData noData_;
    CStatisticsCustomizeViewDlg* dialog_;
    CStatisticsChartDefinition* chart_ = nullptr;
    const CStatisticsEventCounter* page_ = nullptr;
    const std::vector<CStatisticsCounterDefinition*>* definitions_ = nullptr;
    int ellipsis_ = -1;
};
