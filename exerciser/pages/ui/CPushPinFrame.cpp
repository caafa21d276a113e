/*
 * Puts a command sheet, a push-pin and a row of buttons into one tool window and connects them. A
 * click travels from OnButton through the event loop to the sheet, which hands it to its active
 * page. In the other direction SetStatus feeds each exerciser record to the status rules and
 * applies the update they return to buttons, tabs and pages. Closing is turned into hiding, so the
 * frame and its sheet live on until their parent or owner deletes them.
 */
#include "exerciser/pages/ui/CPushPinFrame.h"

#include "uikit/PushPinButton.h"

#include <QCloseEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace exer::pages {

CPushPinFrame::CPushPinFrame(std::unique_ptr<CCommandSheet> sheet, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      sheet_(sheet.release()), pin_(new uikit::PushPinButton(this)) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("PushPinFrame"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // The unique_ptr was released above, so from here on the sheet belongs to the frame through
    // Qt's parent and child relation.
    sheet_->setParent(this, Qt::Widget);
    pin_->setObjectName(QStringLiteral("pin"));
    pin_->SetEdgeStyle(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* pinColumn = new QVBoxLayout;
    pinColumn->setContentsMargins(2, 8, 2, 0);
    pinColumn->addWidget(pin_);
    pinColumn->addStretch(1);
    auto* pinHolder = new QWidget(this);
    pinHolder->setFixedWidth(kPinColumn);
    pinHolder->setLayout(pinColumn);
    pin_->setParent(pinHolder);
    top->addWidget(pinHolder);
    top->addWidget(sheet_, 1);
    outer->addLayout(top, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(kPinColumn, 2, 12, 4);
    row->setSpacing(10);
    row->addStretch(1);
    static const struct {
        int command;
        const char* text;
    } kButtons[] = {{2126, "Prev"}, {2125, "Same"}, {2124, "Next"}, {2123, "Quit"}, {2122, "Execute"}, {2121, "Close"}};
    // The table's order is the order on screen, while buttons_ is indexed by command: Prev comes
    // first in the row but is stored in slot 2126 - 2121 = 5.
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QString::fromLatin1(b.text));
        button->setFixedSize(60, 24);
        button->setFont(sheet_->font());
        if (b.command == 2122 || b.command == 2124) button->setDefault(true);
        buttons_[static_cast<std::size_t>(b.command - 2121)] = button;
        row->addWidget(button);
        const int command = b.command;
        connect(button, &QPushButton::clicked, this, [this, command] { OnButton(command); });
    }
    auto* buttonRow = new QWidget(this);
    buttonRow->setFixedHeight(kButtonRow);
    buttonRow->setLayout(row);
    for (QPushButton* b : buttons_) b->setParent(buttonRow);
    outer->addWidget(buttonRow);
    // Needs all six buttons in place, since it uses the pointers from Button() without a test.
    ApplyButtons();
    adjustSize();
}

CPushPinFrame::~CPushPinFrame() = default;

// Gives nullptr for a command outside 2121 to 2126.
QPushButton* CPushPinFrame::Button(int command) const {
    return command >= 2121 && command <= 2126 ? buttons_[static_cast<std::size_t>(command - 2121)] : nullptr;
}

// Close acts at once and never reaches the sheet. The other commands are queued, so the click
// handler has returned before a page runs them.
void CPushPinFrame::OnButton(int command) {
    if (command == 2121) {
        hide();
        return;
    }
    // The QPointer turns null if the sheet is deleted before the queued call runs, and the call
    // then does nothing.
    QPointer<CCommandSheet> sheet = sheet_;
    QTimer::singleShot(0, this, [sheet, command] {
        if (sheet) sheet->SendCommand(command);
    });
    // Queued after the command, so the page is given it before the window hides. The pin is read
    // at the click, not when the timer fires.
    if (!pin_->IsPinned()) QTimer::singleShot(0, this, [this] { close(); });
}

// Ignoring the event keeps Qt from going on with the close; hiding is all that happens.
void CPushPinFrame::closeEvent(QCloseEvent* event) {
    hide();
    event->ignore();
}

// Coming back to the window counts as activating its page, even though the tab has not changed.
void CPushPinFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (CCommandPage* p = sheet_->ActiveCommandPage()) p->OnSetActive();
}

// Sets the buttons from the status object's own state, for the time before the first record
// arrives. Execute and Close are not in the list of hidden buttons and stay visible.
void CPushPinFrame::ApplyButtons() {
    Button(2126)->setEnabled(status_.Prev());
    Button(2125)->setEnabled(status_.Same());
    Button(2124)->setEnabled(status_.Next());
    Button(2123)->setEnabled(status_.Quit());
    Button(2122)->setEnabled(status_.ExecuteFlag());
    for (int c : {2123, 2124, 2125, 2126}) Button(c)->setVisible(answersShown_);
}

void CPushPinFrame::SetStatus(const PushPinRecord& record, bool host) {
    const PushPinUpdate u = status_.SetStatus(record, sheet_->Kind(), GetActiveIndex(), sheet_->PageKinds(), host);
    // An update without a change leaves buttons, tabs and pages as they are.
    if (!u.changed) return;
    answersShown_ = u.answersShown;
    Button(2126)->setEnabled(u.prev);
    Button(2125)->setEnabled(u.same);
    Button(2124)->setEnabled(u.next);
    Button(2123)->setEnabled(u.quit);
    Button(2122)->setEnabled(u.execute);
    for (int c : {2123, 2124, 2125, 2126}) Button(c)->setVisible(answersShown_);
    sheet_->SetTabsEnabled(u.tabs);
    // A negative activate keeps the current page. With activate 3, page 3 is brought up and told
    // its prompts; with -1 while page 2 is active, page 2 is told.
    if (u.activate >= 0) SetActivePage(u.activate);
    if (u.tell) sheet_->Tell(u.activate >= 0 ? u.activate : GetActiveIndex(), u);
}

int CPushPinFrame::GetActiveIndex() const { return sheet_->GetActiveIndex(); }

void CPushPinFrame::SetActivePage(int index) { sheet_->SetActivePage(index); }

} // namespace exer::pages
