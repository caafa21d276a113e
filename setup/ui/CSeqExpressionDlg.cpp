/*
 * Builds the controls of an expression editor and keeps three things in step with its text: the
 * expression, the note below it and the text colour. A derived dialog supplies the events, model
 * and initial text before the first show, which loads them into the controls. From then on edits
 * by button, list or keyboard end in Validate, which reads the edit again. The derived accept does
 * the final check and may use ContinueToEdit to keep the dialog open.
 */
#include "setup/ui/CSeqExpressionDlg.h"

#include "grid/ErrorBeep.h"
#include "grid/ui/CLexEdit.h"
#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "setup/sequencer/SeqDiagramEditRules.h"
#include "uikit/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct ExpressionButtonSpec {
    const char* text;
    const char* name;
    const char* tip;
};
// The rows must stand in the order of the Button enum: the constructor fills buttons_ by table
// position but connects the buttons by enum value. The caption is not the inserted text: "x"
// inserts "*".
constexpr std::array<ExpressionButtonSpec, CSeqExpressionDlg::kButtonCount> kExpressionButtons = {{
    {"(", "Open", "Insert a left bracket."},
    {")", "Close", "Insert a right bracket."},
    {"+", "Or", "Insert the OR operator."},
    {"x", "And", "Insert the AND operator."},
    {"!", "Not", "Insert the NOT operator."},
    {"<-", "Back", "Delete the token before the caret."},
    {"Cut", "Cut", "Cut the selected tokens."},
    {"Co", "Copy", "Copy the selected tokens."},
    {"Pa", "Paste", "Paste tokens."},
    {"De", "Delete", "Delete the selected tokens."},
}};
constexpr std::uint32_t kExpressionEditMode = 1;
} // namespace

// Controls are only built and connected here; the list and the edit stay empty until OnInitDialog.
CSeqExpressionDlg::CSeqExpressionDlg(std::string section, QWidget* parent) : CResizableDialog(std::move(section), parent)
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available &Events:"), this), 0, 0);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Events"));
    layout->addWidget(list_, 1, 0, 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("Event E&xpression:"), this), 0, 1);
    auto* row = new QHBoxLayout;
    for (std::size_t b = 0; b < kExpressionButtons.size(); ++b) {
        buttons_[b] = new QPushButton(QString::fromLatin1(kExpressionButtons[b].text), this);
        buttons_[b]->setObjectName(QString::fromLatin1(kExpressionButtons[b].name));
        // Push buttons in a QDialog are auto-default, so Enter could press one of these instead of
        // OK.
        buttons_[b]->setAutoDefault(false);
        row->addWidget(buttons_[b]);
        AddToolTip(buttons_[b], QString::fromLatin1(kExpressionButtons[b].tip));
    }
    row->addStretch();
    layout->addLayout(row, 1, 1);
    edit_ = new grid::CLexEdit(this);
    edit_->setObjectName(QStringLiteral("Expression"));
    layout->addWidget(edit_, 2, 1);
    noteLabel_ = new QLabel(this);
    noteLabel_->setObjectName(QStringLiteral("Note"));
    noteLabel_->setWordWrap(true);
    layout->addWidget(noteLabel_, 3, 1);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setCenterButtons(true);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(box, &QDialogButtonBox::accepted, this, &CSeqExpressionDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CSeqExpressionDlg::reject);
    layout->addWidget(box, 5, 0, 1, 2);
    AddToolTip(list_, QStringLiteral("Double click an event to insert it at the caret."));
    AddToolTip(edit_, QStringLiteral("The event expression."));

    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { InsertEvent(list_->row(item)); });
    // Makes the click handler of an operator button. The handler outlives this constructor, so it
    // captures by value; the text pointer stays valid because the callers pass string literals.
    const auto op = [this](std::uint32_t type, const char* text) {
        return [this, type, text] {
            edit_->InsertLex(type, text, 0);
            Validate();
        };
    };
    connect(buttons_[kOpen], &QPushButton::clicked, this, op(CLex::kOpen, "("));
    connect(buttons_[kClose], &QPushButton::clicked, this, op(CLex::kClose, ")"));
    connect(buttons_[kOr], &QPushButton::clicked, this, op(CLex::kPlus, "+"));
    connect(buttons_[kAnd], &QPushButton::clicked, this, op(CLex::kTimes, "*"));
    connect(buttons_[kNot], &QPushButton::clicked, this, op(CLex::kNot, "!"));
    connect(buttons_[kBack], &QPushButton::clicked, this, [this] {
        edit_->DeleteBeforeCaret(1);
        Validate();
    });
    connect(buttons_[kCut], &QPushButton::clicked, this, [this] {
        edit_->CopyLex(true);
        Validate();
    });
    // Copy changes no text and so needs no Validate.
    connect(buttons_[kCopy], &QPushButton::clicked, this, [this] { edit_->CopyLex(false); });
    connect(buttons_[kPaste], &QPushButton::clicked, this, [this] {
        if (!edit_->PasteLex())
            grid::ErrorBeep(1);
        Validate();
    });
    connect(buttons_[kDelete], &QPushButton::clicked, this, [this] {
        edit_->DeleteLex(false);
        Validate();
    });
    // Covers typed changes. A button's edit may validate twice, which does no harm as Validate
    // works from the current controls.
    connect(edit_, &QLineEdit::textChanged, this, [this] { Validate(); });
}

// Defined here, where CEventPattern is complete: the header only declares it, and the unique_ptr
// members need the full type to delete it.
CSeqExpressionDlg::~CSeqExpressionDlg() = default;

// Must run before the first show, since list rows are used as indexes into available_. The fixed
// patterns are owned by fixed_; the others are borrowed and must outlive the dialog. With two
// fixed names and four events, rows 0 and 1 are the names and rows 2 to 4 the events 1 to 3.
void CSeqExpressionDlg::SetEvents(const std::vector<std::string>& fixed, const std::vector<CEventPattern*>* events)
{
    fixed_.clear();
    available_.clear();
    for (const std::string& name : fixed) {
        fixed_.push_back(std::make_unique<CEventPattern>());
        fixed_.back()->SetName(name);
        // The pattern lives on the heap, so this pointer stays valid when fixed_ grows.
        available_.push_back(fixed_.back().get());
    }
    if (events)
        for (std::size_t i = 1; i < events->size(); ++i)
            available_.push_back((*events)[i]);
}

std::string CSeqExpressionDlg::EditedText() const { return edit_->text().toStdString(); }

void CSeqExpressionDlg::InsertEvent(int row)
{
    // A row outside the list, such as -1 for no row, is ignored.
    if (row < 0 || row >= static_cast<int>(available_.size()))
        return;
    edit_->InsertLex(CLex::kName, available_[static_cast<std::size_t>(row)]->GetName(), 0);
    Validate();
}

void CSeqExpressionDlg::OnInitDialog()
{
    setWindowTitle(Title());
    // Read before the text is loaded: the text change can run Validate, which paints with this
    // colour and may have turned the edit red.
    normalColour_ = edit_->palette().color(QPalette::Text);
    expression_ = initial_;
    list_->clear();
    for (const CEventPattern* p : available_)
        list_->addItem(QString::fromStdString(p->GetName()));
    edit_->SetMode(kExpressionEditMode);
    edit_->SetLexText(QString::fromStdString(expression_));
    edit_->MoveCaretToEnd();
    QPalette notePalette = noteLabel_->palette();
    notePalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    noteLabel_->setPalette(notePalette);
    Validate();
}

// Recomputes everything from the controls, so it can be called at any time after the first show.
// An empty note means a good expression and brings the normal colour back.
void CSeqExpressionDlg::Validate()
{
    expression_ = EditedText();
    note_ = seqrules::ExpressionNote(IsStateDialog(), expression_, edit_->GetLexArray(), available_, model_);
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, note_.empty() ? normalColour_ : QColor(255, 0, 0));
    edit_->setPalette(p);
    noteLabel_->setText(QString::fromStdString(note_));
}

bool CSeqExpressionDlg::ContinueToEdit(const std::string& question, int caret)
{
    const int answer = uikit::MessageBox(question, seqrules::kExpressionErrorTitle,
                                         uikit::MB_YESNO | uikit::MB_ICONERROR, this);
    // Any answer but Yes, closing the box included, cancels the dialog through the virtual reject,
    // so a derived class can restore its text.
    if (answer != uikit::IDYES) {
        reject();
        return false;
    }
    if (caret >= 0)
        edit_->setCursorPosition(caret);
    edit_->setFocus();
    return true;
}
