/*
 * Holds the working chart by value and lends it to the element grid, so the two always see the
 * same elements. The expected order is construction, SetChart, running the dialog modally and,
 * after OK, GetChart.
 */
#pragma once
// "Customize Statistics View": edits a user chart's name, unit, maximum
// value, visible samples and display elements on a working copy; the caller
// takes the copy after OK. A unit of "%" fixes the maximum at 100.

#include "setup/ui/CResizableDialog.h"
#include "statistics/CStatisticsChartDefinition.h"

#include <memory>
#include <vector>

class CStatisticsCounterDefinition;
class CStatisticsCustomizeViewGrid;
class CStatisticsEventCounter;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace uikit { class GridEllipsisType; }

class CStatisticsCustomizeViewDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CStatisticsCustomizeViewDlg(QWidget* parent = nullptr);
    ~CStatisticsCustomizeViewDlg() override;

    // Copies the chart and the vector, but only the pointers to the page and the definitions,
    // which must stay valid while the dialog lives.
    void SetChart(const CStatisticsChartDefinition& chart, const CStatisticsEventCounter* page,
                  const std::vector<CStatisticsCounterDefinition*>& definitions);
    // Refers to a member, so copy it before the dialog is destroyed. After Cancel it may still
    // contain element changes, because those are made at once.
    const CStatisticsChartDefinition& GetChart() const { return chart_; }

    CStatisticsCustomizeViewGrid* GetGrid() const { return grid_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* UnitEdit() const { return unit_; }
    QLineEdit* MaxEdit() const { return max_; }
    QSpinBox* VisibleSpin() const { return visible_; }
    QPushButton* AddNewButton() const { return addNew_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* PasteButton() const { return paste_; }
    QPushButton* UpButton() const { return up_; }
    QPushButton* DownButton() const { return down_; }

    void OnUnitChanged();
    void OnAddNew();
    void OnDelete();
    // The step is added to the current row: -1 moves up, 1 moves down.
    void OnMove(int step);
    void OnCopy();
    void OnPaste();
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void UpdatePaste();

    // The grid keeps this member's address; replace its contents, as SetChart does, and then
    // refresh the grid.
    CStatisticsChartDefinition chart_;
    const CStatisticsEventCounter* page_ = nullptr;
    std::vector<CStatisticsCounterDefinition*> definitions_;
    CStatisticsCustomizeViewGrid* grid_;
    std::unique_ptr<uikit::GridEllipsisType> ellipsis_;
    QLineEdit* name_;
    QLineEdit* unit_;
    QLineEdit* max_;
    QSpinBox* visible_;
    QPushButton* addNew_;
    QPushButton* delete_;
    QPushButton* copy_;
    QPushButton* paste_;
    QPushButton* up_;
    QPushButton* down_;
};
