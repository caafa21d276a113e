#pragma once
// "Statistics Display Element": edits one display element of a chart, its
// name, description and equation. The equation is built from the counter
// list, the operator buttons and the number field, or typed into the token
// edit; after every change it is checked and its first error shown in red
// under it. The caller takes the working copy after OK.

#include "setup/ui/CResizableDialog.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <array>
#include <string>
#include <vector>

class CStatisticsCounterDefinition;
class CStatisticsEventCounter;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace grid { class CLexEdit; }

class CStatisticsDisplayElementDlg : public CResizableDialog {
    Q_OBJECT
public:
    CStatisticsDisplayElementDlg(const CStatisticsChartElementDefinition& element, const CStatisticsEventCounter* page,
                                 const std::vector<CStatisticsCounterDefinition*>& definitions,
                                 QWidget* parent = nullptr);

    const CStatisticsChartElementDefinition& GetElement() const { return element_; }

    // Replaces the selected tokens by a new one at the caret, then checks.
    void InsertToken(std::uint32_t type, const std::string& text, std::uint32_t position);
    // The working copy takes the edit's tokens, name and description; the
    // note and the edit's colour show the check.
    bool UpdateEquationState();
    void OnAddNumber();
    void OnCounterDoubleClicked(int index);
    void OnCounterSelected(int index);
    void accept() override;

    QListWidget* CounterList() const { return counters_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* DescriptionEdit() const { return description_; }
    QLineEdit* NumberEdit() const { return number_; }
    grid::CLexEdit* EquationEdit() const { return equation_; }
    QLabel* Note() const { return note_; }
    QLabel* CounterDescription() const { return counterDescription_; }
    // "(", ")", "+", "x", "-", "/", "^".
    QPushButton* OperatorButton(int n) const { return operators_[static_cast<std::size_t>(n)]; }
    // "<-", "Cut", "Co", "Pa", "De".
    QPushButton* EditButton(int n) const { return edits_[static_cast<std::size_t>(n)]; }
    QPushButton* AddNumberButton() const { return addNumber_; }
    // Whether the token edit's text is red.
    bool EquationMarked() const;

private:
    void TakeEdits();

    CStatisticsChartElementDefinition element_;
    const CStatisticsEventCounter* page_;
    std::vector<CStatisticsCounterDefinition*> definitions_;
    std::vector<std::string> entries_;
    QListWidget* counters_;
    QLineEdit* name_;
    grid::CLexEdit* equation_;
    std::array<QPushButton*, 7> operators_{};
    std::array<QPushButton*, 5> edits_{};
    QLineEdit* number_;
    QPushButton* addNumber_;
    QLabel* note_;
    QLabel* counterDescription_;
    QLineEdit* description_;
    QPalette normal_;
};
