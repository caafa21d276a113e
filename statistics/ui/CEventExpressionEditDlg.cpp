/*
 * Edits one event counter on private copies of its page and of the counter itself. SetCounter must
 * fill these copies before OnInitDialog shows them in the controls. From then on each change of
 * the equation, by key, button or event list, ends in LiveCheck, which writes the fields back into
 * the copies and shows the checker's note. The equation is handled as tokens, and the event filter
 * remembers its selection while the event list has the focus. OK hands everything to EditorOk,
 * whose outcome decides whether the dialog closes, stays open or is cancelled.
 */
#include "statistics/ui/CEventExpressionEditDlg.h"

#include "grid/ErrorBeep.h"
#include "grid/ui/CLexEdit.h"
#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "statistics/model/CounterPageRules.h"
#include "uikit/MessageBox.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The row's index is the Button value, so the two orders must change together. The id becomes the
// button's controlId property, and the text serves as object name and accessible name, not as a
// visible caption.
struct ButtonSpec {
    int id;
    const char* text;
    const char* tip;
};
// In the order of CEventExpressionEditDlg::Button.
constexpr ButtonSpec kButtons[] = {
    {2141, "(", "Add left bracket"},
    {2142, ")", "Add right bracket"},
    {2143, "+", "Add + operator"},
    {2144, "x", "Add * operator"},
    {2150, "!", "Add ! operator"},
    {2149, "<-", "Delete the equation element to the left of the caret"},
    {2151, "Cut", "Cut selected equation elements to clipboard"},
    {2154, "Co", "Copy selected equation elements to clipboard"},
    {2152, "Pa", "Paste equation elements from clipboard"},
    {2153, "De", "Delete selected equation elements"},
};

// The button faces: a glyph of the button's text, or for the clipboard
// buttons a small picture, drawn on a transparent square.
QIcon ButtonGlyph(int button)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 0);
    p.setPen(QPen(ink, 1.6));
    switch (button) {
    case CEventExpressionEditDlg::Open:
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 90 and spanning 180 degrees draws the left half of the ellipse, a "(";
        // starting at -90 draws the right half.
        p.drawArc(QRectF(7, 3, 8, 14), 90 * 16, 180 * 16);
        break;
    case CEventExpressionEditDlg::Close:
        p.drawArc(QRectF(5, 3, 8, 14), -90 * 16, 180 * 16);
        break;
    case CEventExpressionEditDlg::Or:
        p.drawLine(QPointF(10, 4), QPointF(10, 16));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        break;
    case CEventExpressionEditDlg::And:
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    case CEventExpressionEditDlg::Not:
        p.drawLine(QPointF(10, 3), QPointF(10, 12));
        p.setBrush(ink);
        p.drawEllipse(QPointF(10, 16), 1.2, 1.2);
        break;
    case CEventExpressionEditDlg::Back:
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        p.drawLine(QPointF(4, 10), QPointF(8, 6));
        p.drawLine(QPointF(4, 10), QPointF(8, 14));
        break;
    case CEventExpressionEditDlg::Cut:
        p.drawEllipse(QPointF(6, 15), 2.5, 2.5);
        p.drawEllipse(QPointF(14, 15), 2.5, 2.5);
        p.drawLine(QPointF(7, 13), QPointF(14, 3));
        p.drawLine(QPointF(13, 13), QPointF(6, 3));
        break;
    case CEventExpressionEditDlg::Copy:
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(3, 3, 9, 11));
        p.drawRect(QRectF(8, 6, 9, 11));
        break;
    case CEventExpressionEditDlg::Paste:
        p.setBrush(QColor(200, 160, 90));
        p.drawRect(QRectF(4, 4, 11, 13));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(8, 8, 8, 10));
        break;
    case CEventExpressionEditDlg::Delete:
        // The same cross as for And, so the red, thicker pen is what tells the two faces apart.
        p.setPen(QPen(QColor(192, 0, 0), 2.2));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    default: break;
    }
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

} // namespace

CEventExpressionEditDlg::CEventExpressionEditDlg(QWidget* parent) : CResizableDialog(kSection, parent)
{
    setWindowTitle(QStringLiteral("Event Counter Equation"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* eventsLabel = new QLabel(QStringLiteral("Available &Events"), this);
    events_ = new QListWidget(this);
    events_->setObjectName(QStringLiteral("EventList"));
    events_->setProperty("controlId", 2137);
    eventsLabel->setBuddy(events_);
    left->addWidget(eventsLabel);
    left->addWidget(events_, 1);
    layout->addLayout(left, 1);

    auto* right = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("CounterName"));
    name_->setProperty("controlId", 2148);
    nameLabel->setBuddy(name_);
    right->addWidget(nameLabel, 0, 0);
    right->addWidget(name_, 0, 1);
    auto* equationLabel = new QLabel(QStringLiteral("E&quation:"), this);
    equation_ = new grid::CLexEdit(this);
    equation_->setObjectName(QStringLiteral("Equation"));
    equation_->setProperty("controlId", 2139);
    equationLabel->setBuddy(equation_);
    right->addWidget(equationLabel, 1, 0);
    right->addWidget(equation_, 1, 1);
    auto* row = new QHBoxLayout;
    for (int b = 0; b < kButtonCount; ++b) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(kButtons[b].text));
        button->setProperty("controlId", kButtons[b].id);
        button->setIcon(ButtonGlyph(b));
        button->setIconSize(QSize(20, 20));
        button->setAccessibleName(QString::fromLatin1(kButtons[b].text));
        // Keeps Enter from pressing one of these buttons instead of the dialog's OK.
        button->setAutoDefault(false);
        // A click leaves the focus, and with it the selection, in the equation, which Cut, Copy
        // and Delete then work on.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(30, 28);
        // b is captured by value; a reference to the loop variable would dangle by the time of the
        // click.
        connect(button, &QPushButton::clicked, this, [this, b] { OnButton(static_cast<Button>(b)); });
        buttons_[static_cast<std::size_t>(b)] = button;
        row->addWidget(button);
        // The gaps set off three groups: the brackets and operators, the single backward delete,
        // and the four clipboard and delete commands.
        if (b == Not || b == Back)
            row->addSpacing(8);
    }
    row->addStretch(1);
    right->addLayout(row, 2, 1);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setProperty("controlId", 2155);
    note_->setWordWrap(true);
    QPalette red = note_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    note_->setPalette(red);
    right->addWidget(note_, 3, 0, 1, 2);
    auto* descriptionLabel = new QLabel(QStringLiteral("&Description:"), this);
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("Description"));
    description_->setProperty("controlId", 2146);
    descriptionLabel->setBuddy(description_);
    right->addWidget(descriptionLabel, 4, 0);
    right->addWidget(description_, 4, 1);
    right->setRowStretch(5, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CEventExpressionEditDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CEventExpressionEditDlg::reject);
    right->addWidget(box, 6, 0, 1, 2);
    layout->addLayout(right, 2);

    // textEdited reports only the user's typing, so filling the name by setText does not run the
    // filter. The equation uses textChanged instead, which also reports changes made by the
    // program.
    connect(name_, &QLineEdit::textEdited, this, [this] { OnNameEdited(); });
    connect(equation_, &QLineEdit::textChanged, this, [this] { LiveCheck(); });
    connect(events_, &QListWidget::itemDoubleClicked, this, &CEventExpressionEditDlg::OnEventDoubleClicked);
    equation_->installEventFilter(this);
    resize(560, 300);
}

void CEventExpressionEditDlg::SetCounter(const CStatisticsEventCounter& page, int index)
{
    page_ = page;
    // The owner is set explicitly, so the copy has the right one whatever the assignment carries
    // over.
    page_.SetOwner(page.GetOwner());
    index_ = index;
    // For an index without a counter, counter_ keeps its previous contents.
    if (const CStatisticsEventExpression* c = page.GetCounter(index))
        counter_ = *c;
}

void CEventExpressionEditDlg::OnInitDialog()
{
    name = counter_.GetName();
    equation = counter_.GetEquation();
    description = counter_.GetDescription();
    name_->setText(QString::fromStdString(name));
    description_->setText(QString::fromStdString(description));
    events_->clear();
    // Rows follow the order of GetEvents; OnEventDoubleClicked relies on this when it passes the
    // row as the event's position.
    for (const CEventPattern* e : page_.GetEvents())
        events_->addItem(QString::fromStdString(e->GetName()));
    // Must be read before the first LiveCheck, which may turn the text red; otherwise red would be
    // taken for the normal color.
    normalColor_ = equation_->palette().color(QPalette::Text);
    {
        // Setting the text would otherwise run LiveCheck through textChanged before the mode is
        // set. One check follows explicitly at the end.
        const QSignalBlocker block(equation_);
        equation_->SetLexText(QString::fromStdString(equation));
    }
    equation_->SetMode(1);
    equation_->MoveCaretToEnd();
    for (QWidget* w : {static_cast<QWidget*>(events_), static_cast<QWidget*>(name_),
                       static_cast<QWidget*>(equation_), static_cast<QWidget*>(description_)}) {
        const int id = w->property("controlId").toInt();
        const char* tip = id == 2137   ? "List of all available events. Double click to add it to the equation."
                          : id == 2148 ? "The name of the equation"
                          : id == 2139 ? "The event expression equation"
                                       : "Add a description of the equation here";
        AddToolTip(w, QString::fromLatin1(tip));
    }
    for (int b = 0; b < kButtonCount; ++b)
        AddToolTip(buttons_[static_cast<std::size_t>(b)], QString::fromLatin1(kButtons[b].tip));
    LiveCheck();
    equation_->setFocus();
}

// Copies the raw control texts into the dialog's fields. Nothing is trimmed here; that is left to
// EditorOk.
void CEventExpressionEditDlg::Take()
{
    name = name_->text().toStdString();
    equation = equation_->text().toStdString();
    description = description_->text().toStdString();
}

QColor CEventExpressionEditDlg::EquationColor() const { return equation_->palette().color(QPalette::Text); }

void CEventExpressionEditDlg::SetEquationColor(const QColor& color)
{
    // Changes a copy of the current palette so that the other color roles stay as they are.
    QPalette palette = equation_->palette();
    palette.setColor(QPalette::Text, color);
    equation_->setPalette(palette);
}

void CEventExpressionEditDlg::LiveCheck()
{
    equation_->activateWindow();
    // Each check pulls the focus into the equation. Calling it while the user types a name or
    // description would therefore move the caret out of that field.
    equation_->setFocus();
    Take();
    counter_.SetName(name);
    counter_.SetEquation(equation);
    counter_.SetDescription(description);
    // Keeps the page copy in step with the counter; an index without a counter has no slot to
    // update.
    if (CStatisticsEventExpression* slot = page_.GetCounter(index_))
        *slot = counter_;
    const std::string note = stats::LiveCheckNote(counter_, equation_->GetLexArray(), page_.GetEvents());
    note_->setText(QString::fromStdString(note));
    SetEquationColor(note.empty() ? normalColor_ : QColor(255, 0, 0));
}

void CEventExpressionEditDlg::InsertToken(std::uint32_t type, const std::string& text, std::uint32_t position)
{
    // For an event name the position is its row in the list; the operators pass 0.
    equation_->InsertLex(type, text, position);
    LiveCheck();
}

// A line edit drops its selection when it loses the focus; the event list
// takes the focus on the way to a double click, whose event is to replace
// the selection, so it is kept here.
bool CEventExpressionEditDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == equation_) {
        if (event->type() == QEvent::KeyPress) {
            // Only the operators are typed; a letter or digit would start an
            // event name, and those come from the list: say so.
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            // Control combinations are left out so that shortcuts do not bring up the hint. The
            // key is not swallowed: it still reaches the edit, and if it changes the text,
            // LiveCheck replaces the hint with its own note.
            if (typed.size() == 1 && typed.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier) &&
                !QStringLiteral("()+*! ").contains(typed.at(0)))
                note_->setText(QString::fromLatin1(kTypingHint));
        } else if (event->type() == QEvent::FocusOut) {
            // Without a selection the caret position is saved with length 0, so the later
            // insertion goes there and replaces nothing.
            savedStart_ = equation_->hasSelectedText() ? equation_->selectionStart() : equation_->cursorPosition();
            savedLength_ = equation_->hasSelectedText() ? static_cast<int>(equation_->selectedText().size()) : 0;
        } else if (event->type() == QEvent::FocusIn) {
            // -1 means that nothing is saved: while the edit has the focus, its own caret and
            // selection count.
            savedStart_ = -1;
            if (firstFocus_) {
                firstFocus_ = false;
                // A zero timer runs once control is back in the event loop, after the edit's own
                // focus handling, which may select the whole text. Moving to the end then drops
                // that selection, so the first key does not overwrite the equation. This is done
                // for the first focus only.
                QTimer::singleShot(0, equation_, [this] { equation_->end(false); });
            }
        }
    }
    return CResizableDialog::eventFilter(watched, event);
}

void CEventExpressionEditDlg::OnEventDoubleClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    // Copied first, because the setFocus below raises FocusIn, whose handler resets savedStart_ to
    // -1.
    const int start = savedStart_, length = savedLength_;
    equation_->setFocus();
    // With "a+b" and the "b" selected, start is 2 and length 1; the selection is restored and the
    // new event takes its place. A negative start leaves the caret where it is.
    if (start >= 0) {
        if (length > 0)
            equation_->setSelection(start, length);
        else
            equation_->setCursorPosition(start);
    }
    InsertToken(CLex::kName, item->text().toStdString(), static_cast<std::uint32_t>(events_->row(item)));
}

void CEventExpressionEditDlg::OnButton(Button b)
{
    switch (b) {
    // The token cases return at once because InsertToken has already run LiveCheck. The editing
    // commands break out of the switch to reach the check at the end.
    case Open: InsertToken(CLex::kOpen, "(", 0); return;
    case Close: InsertToken(CLex::kClose, ")", 0); return;
    case Or: InsertToken(CLex::kPlus, "+", 0); return;
    // The button is labelled "x", but the token's text is "*", the character that can also be
    // typed.
    case And: InsertToken(CLex::kTimes, "*", 0); return;
    case Not: InsertToken(CLex::kNot, "!", 0); return;
    case Back: equation_->DeleteBeforeCaret(1); break;
    case Cut: equation_->CopyLex(true); break;
    case Copy: equation_->CopyLex(false); break;
    case Paste: equation_->PasteLex(); break;
    case Delete: equation_->DeleteLex(false); break;
    default: return;
    }
    LiveCheck();
}

void CEventExpressionEditDlg::OnNameEdited()
{
    if (filtering_)
        return;
    const stats::FilteredName filtered = stats::FilterCounterName(name_->text().toStdString(), name_->cursorPosition());
    // Leaving a valid name alone matters, since setText would move the caret and clear the undo
    // history.
    if (filtered.removed == 0)
        return;
    filtering_ = true;
    name_->setText(QString::fromStdString(filtered.text));
    // setText puts the caret at the end, so the filter's position is restored: "a b" with the
    // caret at 3 becomes "ab" with the caret at 2.
    name_->setCursorPosition(filtered.caret);
    filtering_ = false;
    grid::ErrorBeep(0);
}

void CEventExpressionEditDlg::accept()
{
    Take();
    const stats::OkOutcome outcome =
        stats::EditorOk(page_, index_, counter_, name, equation, description, equation_->GetLexArray());
    // EditorOk stores the trimmed name in the counter, so the field is read back to match. The
    // caller can then use it after the dialog closes.
    name = counter_.GetName();
    if (outcome.kind == stats::OkOutcome::Accept) {
        CResizableDialog::accept();
        return;
    }
    const int answer = uikit::MessageBox(outcome.question, "Error", uikit::MB_YESNO | uikit::MB_ICONERROR, this);
    // Any answer but Yes, including closing the box, cancels the whole dialog rather than
    // accepting the faulty entry.
    if (answer != uikit::IDYES) {
        reject();
        return;
    }
    switch (outcome.kind) {
    case stats::OkOutcome::AskName: name_->setFocus(); break;
    case stats::OkOutcome::AskEquation: equation_->setFocus(); break;
    // Accept has returned above, so only AskCheck gets here. The focus is set first and the caret
    // then goes to the position from the outcome.
    default:
        equation_->setFocus();
        equation_->setCursorPosition(outcome.position);
        break;
    }
}
