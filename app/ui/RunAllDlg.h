#pragma once
// The Run All dialog: which of the four modules to start. A line that got a
// replacement text (the module runs, or is not there) is disabled.

#include "app/RunCommandRules.h"

#include <QDialog>

#include <array>

class QCheckBox;

class CRunAllDlg : public QDialog {
public:
    enum Line { kAnalyzer = 0, kStatistics = 1, kChecker = 2, kScript = 3 };

    explicit CRunAllDlg(QWidget* parent = nullptr);
    // The lines' texts and ticks before the dialog opens.
    void SetLines(const app::RunAllLines& lines);
    int DoModal();
    // The ticks as they stand.
    int GetChoice(int line) const;
    QCheckBox* Box(int line) const { return boxes_[static_cast<std::size_t>(line)]; }

private:
    std::array<QCheckBox*, 4> boxes_{};
};
