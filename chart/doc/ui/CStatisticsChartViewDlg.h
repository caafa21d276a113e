#pragma once
// "Startistics Chart View" (the caption as it always read): chooses the
// chart definition a statistics chart window shows. A double click acts
// as OK.
#include "setup/ui/CResizableDialog.h"

#include <string>
#include <vector>

class QListWidget;

class CStatisticsChartViewDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CStatisticsChartViewDlg(QWidget* parent = nullptr);
    void AddChartName(const std::string& name);
    QListWidget* List() const { return list_; }
    // In: the index to preselect; out after OK: the chosen one.
    int chosen = -1;
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    std::vector<std::string> names_;
    QListWidget* list_;
};
