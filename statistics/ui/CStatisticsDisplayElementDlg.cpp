/*
 * Edits one display element, its name, equation and description, on the copy in element_. The
 * equation is a sequence of tokens, which can be typed or inserted from the operator buttons, the
 * number field and the counter list. After each such change UpdateEquationState copies the
 * controls into element_, has it check the equation and shows the result as red text with a note.
 * An invalid equation may stand while editing, but accept() lets the dialog end with OK only once
 * the check passes. The caller then fetches the result with GetElement.
 */
#include "statistics/ui/CStatisticsDisplayElementDlg.h"

#include "grid/ui/CLexEdit.h"
#include "platform/Text.h"
#include "setup/CLex.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "statistics/model/ChartDefinitionRules.h"
#include "statistics/ui/StatisticsOptionControls.h"
#include "uikit/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Copies the element, so the caller's object is untouched whatever the user does here. The page is
// kept as a pointer and must outlive the dialog.
CStatisticsDisplayElementDlg::CStatisticsDisplayElementDlg(const CStatisticsChartElementDefinition& element,
                                                           const CStatisticsEventCounter* page,
                                                           const std::vector<CStatisticsCounterDefinition*>& definitions,
                                                           QWidget* parent)
    : CResizableDialog("StatisticsDisplayelementDialog", parent), element_(element), page_(page),
      definitions_(definitions)
{
    setObjectName(QStringLiteral("CStatisticsDisplayElementDlg"));
    setWindowTitle(QStringLiteral("Statistics Display Element"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    const auto label = [this](const char* text, QWidget* field) { return stats_ui::FieldLabel(this, text, field); };
    counters_ = new QListWidget(this);
    left->addWidget(label("Available &Counters:", counters_));
    counters_->setMinimumWidth(200);
    left->addWidget(counters_, 1);
    counterDescription_ = new QLabel(this);
    counterDescription_->setWordWrap(true);
    counterDescription_->setMinimumHeight(48);
    counterDescription_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left->addWidget(counterDescription_);
    layout->addLayout(left, 1);

    auto* right = new QGridLayout;
    name_ = new QLineEdit(this);
    right->addWidget(label("&Name:", name_), 0, 0);
    right->addWidget(name_, 0, 1);
    equation_ = new grid::CLexEdit(this);
    equation_->setMinimumWidth(320);
    right->addWidget(label("E&quation:", equation_), 1, 0);
    right->addWidget(equation_, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (std::size_t i = 0; i < operators_.size(); ++i) {
        operators_[i] = new QPushButton(QString::fromLatin1(stats::kOperatorButtons[i].caption), this);
        operators_[i]->setFixedWidth(28);
        // Keeps Enter in a line edit from pressing one of these buttons, which Qt would otherwise
        // make auto-default.
        operators_[i]->setAutoDefault(false);
        buttons->addWidget(operators_[i]);
        // A copy made for each pass and captured by value, so every button keeps its own token
        // after the loop has ended.
        const stats::OperatorToken token = stats::kOperatorButtons[i];
        connect(operators_[i], &QPushButton::clicked, this, [this, token] { InsertToken(token.type, token.text, 0); });
    }
    buttons->addSpacing(8);
    // The order is fixed by the connections and tooltips below, which address the buttons by
    // index: 0 deletes before the caret, 1 cuts, 2 copies, 3 pastes, 4 deletes the selection.
    const char* editTexts[] = {"<-", "Cut", "Co", "Pa", "De"};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = new QPushButton(QString::fromLatin1(editTexts[i]), this);
        edits_[i]->setFixedWidth(36);
        edits_[i]->setAutoDefault(false);
        buttons->addWidget(edits_[i]);
    }
    buttons->addStretch(1);
    right->addLayout(buttons, 2, 1);
    // Each of these handlers checks the equation itself and does not rely on textEdited, which Qt
    // sends for the user's typing but not for text set by the program. The call also returns the
    // focus from the button to the equation.
    connect(edits_[0], &QPushButton::clicked, this, [this] { equation_->DeleteBeforeCaret(1); UpdateEquationState(); });
    connect(edits_[1], &QPushButton::clicked, this, [this] { equation_->CopyLex(true); UpdateEquationState(); });
    connect(edits_[2], &QPushButton::clicked, this, [this] { equation_->CopyLex(false); UpdateEquationState(); });
    connect(edits_[3], &QPushButton::clicked, this, [this] { equation_->PasteLex(); UpdateEquationState(); });
    connect(edits_[4], &QPushButton::clicked, this, [this] { equation_->DeleteLex(false); UpdateEquationState(); });
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    QPalette red = note_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    note_->setPalette(red);
    right->addWidget(note_, 3, 1);
    number_ = new QLineEdit(QStringLiteral("0"), this);
    addNumber_ = new QPushButton(QStringLiteral("&Add Number"), this);
    addNumber_->setAutoDefault(false);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(number_);
    numberRow->addWidget(addNumber_);
    right->addWidget(label("N&umber:", number_), 4, 0);
    right->addLayout(numberRow, 4, 1);
    description_ = new QLineEdit(this);
    right->addWidget(label("&Description:", description_), 5, 0);
    right->addWidget(description_, 5, 1);
    right->setRowStretch(6, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    right->addWidget(box, 7, 0, 1, 2);
    layout->addLayout(right, 2);
    // Never narrower than the operator and edit buttons in one row need,
    // also where the first size is capped to a small screen.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    connect(box, &QDialogButtonBox::accepted, this, &CStatisticsDisplayElementDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CStatisticsDisplayElementDlg::reject);
    connect(addNumber_, &QPushButton::clicked, this, [this] { OnAddNumber(); });
    // The list row is passed on as an index, since OnCounterDoubleClicked looks the name up in
    // entries_ and not in the item.
    connect(counters_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnCounterDoubleClicked(counters_->row(item)); });
    connect(counters_, &QListWidget::currentRowChanged, this, [this](int row) { OnCounterSelected(row); });

    const std::pair<QWidget*, const char*> tips[] = {
        {counters_, "List of all available counters. Double click to add it to the equation."},
        {equation_, "The Equation"},
        {operators_[0], "Add left bracket"},
        {operators_[1], "Add right bracket"},
        {operators_[2], "Add + operator"},
        {operators_[3], "Add * operator"},
        {operators_[4], "Add - operator"},
        {operators_[5], "Add / operator"},
        {operators_[6], "Add ^ operator"},
        {number_, "Type a number to add to the equation"},
        {addNumber_, "Add the number to the left to the equation"},
        {description_, "Add a description of the equation here"},
        {name_, "The name of the equation"},
        {edits_[0], "Delete the equation element to the left of the caret"},
        {edits_[1], "Cut selected equation elements to clipboard"},
        {edits_[3], "Paste equation elements from clipboard"},
        {edits_[4], "Delete selected equation elements"},
        {edits_[2], "Copy selected equation elements to clipboard"},
    };
    for (const auto& [control, text] : tips)
        AddToolTip(control, QString::fromLatin1(text));

    // The element's values; the equation is not checked yet.
    normal_ = equation_->palette();
    name_->setText(QString::fromStdString(element_.GetName()));
    description_->setText(QString::fromStdString(element_.GetDescription()));
    // A list row serves as index into both entries_, for inserting, and definitions_, for the
    // description. The list must therefore keep this order; sorting the widget would insert or
    // describe the wrong counter.
    entries_ = stats::CounterListEntries(definitions_, page_);
    // Holds back repainting while the entries are added one by one.
    counters_->setUpdatesEnabled(false);
    for (const std::string& entry : entries_)
        counters_->addItem(QString::fromStdString(entry));
    counters_->setUpdatesEnabled(true);
    equation_->SetLexArray(element_.GetEquation());
    // The visible text is produced from the tokens just set, so that both describe the same
    // equation when editing starts.
    equation_->setText(QString::fromStdString(equation_->Tokens().Text()));
    equation_->MoveCaretToEnd();
    // Only typing arrives here, not the setText above, so an element that is already invalid opens
    // unmarked and turns red at the first change or when OK is pressed.
    connect(equation_, &QLineEdit::textEdited, this, [this] { UpdateEquationState(); });
}

bool CStatisticsDisplayElementDlg::EquationMarked() const
{
    // The text colour itself is the state; there is no separate flag. The red must stay identical
    // to the one set in UpdateEquationState, or this would report false for a marked equation.
    return equation_->palette().color(QPalette::Text) == QColor(255, 0, 0);
}

// Copies all three fields without any check, so element_ can hold an invalid equation while the
// dialog is open.
void CStatisticsDisplayElementDlg::TakeEdits()
{
    element_.SetName(name_->text().toStdString());
    element_.SetEquation(equation_->GetLexArray());
    element_.SetDescription(description_->text().toStdString());
}

bool CStatisticsDisplayElementDlg::UpdateEquationState()
{
    // After a click on a button or in the list the focus is elsewhere; bringing it back lets the
    // user go on typing in the equation.
    equation_->activateWindow();
    equation_->setFocus();
    // Must come before the check, because CheckEquation looks at element_ and not at the edit
    // control.
    TakeEdits();
    std::string error;
    int position = 0;
    // The error position is not used here, so the caret stays where the user is working; only
    // accept() moves it.
    const bool valid = element_.CheckEquation(error, position);
    if (valid) {
        note_->clear();
        equation_->setPalette(normal_);
    } else {
        note_->setText(QString::fromStdString(plat::Format("Note: %s", error.c_str())));
        // Starts from the saved palette and changes the text colour alone, so the other colours
        // stay and normal_ can undo the marking.
        QPalette red = normal_;
        red.setColor(QPalette::Text, QColor(255, 0, 0));
        equation_->setPalette(red);
    }
    return valid;
}

// All buttons and list entries that add a token come through here, so none can skip the check. The
// last argument is the list index for a counter and 0 for operators and numbers.
void CStatisticsDisplayElementDlg::InsertToken(std::uint32_t type, const std::string& text, std::uint32_t position)
{
    equation_->InsertLex(type, text, position);
    UpdateEquationState();
}

void CStatisticsDisplayElementDlg::OnAddNumber()
{
    const std::string text = number_->text().toStdString();
    // Refused text never reaches the equation, and the focus goes back to the field for
    // correction. Accepted text is inserted exactly as typed.
    if (!stats::IsNumberText(text)) {
        uikit::MessageBox("Please enter a number.", {}, uikit::MB_OK | uikit::MB_ICONWARNING, this);
        number_->setFocus();
        return;
    }
    InsertToken(CLex::kNumber, text, 0);
}

void CStatisticsDisplayElementDlg::OnCounterDoubleClicked(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return;
    // Double-clicking row 2 inserts the text of entries_[2] as a name token together with the
    // index 2.
    InsertToken(CLex::kName, entries_[static_cast<std::size_t>(index)], static_cast<std::uint32_t>(index));
}

// With no current row Qt passes -1; that, like an index past the definitions, clears the
// description.
void CStatisticsDisplayElementDlg::OnCounterSelected(int index)
{
    const CStatisticsCounterDefinition* def =
        index >= 0 && static_cast<std::size_t>(index) < definitions_.size() ? definitions_[static_cast<std::size_t>(index)]
                                                                              : nullptr;
    counterDescription_->setText(def ? QString::fromStdString(def->GetDescription()) : QString());
}

void CStatisticsDisplayElementDlg::accept()
{
    // The name and description may have changed since the last equation check, so all fields are
    // taken again before deciding.
    TakeEdits();
    std::string error;
    int position = 0;
    if (element_.CheckEquation(error, position)) {
        CResizableDialog::accept();
        return;
    }
    const int answer = uikit::MessageBox(error + "\nDo you want to continue to edit?", "Error",
                                         uikit::MB_YESNO | uikit::MB_ICONERROR, this);
    // Declining to continue ends the dialog as Cancel does. The grid takes the element only after
    // Accepted, so the name and description typed here are dropped as well.
    if (answer != uikit::IDYES) {
        reject();
        return;
    }
    equation_->activateWindow();
    equation_->setFocus();
    // The dialog stays open with the caret at the position the check reported. The focus is set
    // first, so the user can correct the equation there at once.
    equation_->setCursorPosition(position);
}
