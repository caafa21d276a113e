#pragma once
// "Event Counter Equation": names one counter of a counter page and edits
// its event equation from whole tokens (the events of the list, brackets,
// "+" or, "*" and, "!" not), checked while the user types. It works on
// copies of the page and the counter; the caller takes the counter with
// GetExpression after OK. OK refuses an empty name, an empty equation and a
// page that would use more than 8 events, asking whether to go on editing.

#include "setup/ui/CResizableDialog.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"

#include <QColor>

#include <array>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
namespace grid { class CLexEdit; }

class CEventExpressionEditDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr const char* kSection = "EventExpressionEditDialog";
    // The note line's word when a letter or digit is typed into the equation.
    static constexpr const char* kTypingHint =
        "Note: Event names cannot be typed: double-click an event in the list. Type only ( ) + * and !.";
    // The editing buttons by control id, in the order of the dialog.
    enum Button { Open, Close, Or, And, Not, Back, Cut, Copy, Paste, Delete, kButtonCount };

    explicit CEventExpressionEditDlg(QWidget* parent = nullptr);

    // Copies page into the working page and counter index into the
    // working counter.
    void SetCounter(const CStatisticsEventCounter& page, int index);
    void GetExpression(CStatisticsEventExpression& out) const { out = counter_; }

    // The texts exchanged with the controls (read after OK).
    std::string name, equation, description;

    QLineEdit* NameEdit() const { return name_; }
    grid::CLexEdit* EquationEdit() const { return equation_; }
    QLineEdit* DescriptionEdit() const { return description_; }
    QListWidget* EventList() const { return events_; }
    QLabel* NoteLine() const { return note_; }
    QPushButton* EditButton(Button b) const { return buttons_[static_cast<std::size_t>(b)]; }
    const CStatisticsEventCounter& WorkingPage() const { return page_; }
    // The equation's text colour: red while the checker refuses it.
    QColor EquationColor() const;

    void accept() override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Take();
    void LiveCheck();
    void InsertToken(std::uint32_t type, const std::string& text, std::uint32_t position);
    void OnNameEdited();
    void OnEventDoubleClicked(QListWidgetItem* item);
    void OnButton(Button b);
    void SetEquationColor(const QColor& color);

    QLabel* note_;
    QLineEdit* name_;
    QListWidget* events_;
    grid::CLexEdit* equation_;
    QLineEdit* description_;
    std::array<QPushButton*, kButtonCount> buttons_{};
    QColor normalColor_;
    CStatisticsEventCounter page_;
    CStatisticsEventExpression counter_;
    int index_ = 0;
    bool filtering_ = false;
    // The equation's selection when the event list took the focus.
    int savedStart_ = -1;
    int savedLength_ = 0;
    // The first focus of the equation (the window's activation selects all
    // of a line edit) leaves the caret after the last character instead.
    bool firstFocus_ = true;
};
