/*
 * Runs the command line: text changes lead to Validate, which asks the pane and sets the colour,
 * while the prompt is painted into a left margin so that it never becomes part of text(). The
 * prompt is built from the hardware record, the connection and the dispatcher, and may be rebuilt
 * later when a host name arrives. Executed lines go into the history, which feeds both the arrow
 * keys and the button's menu. Input is read-only when the prompt is "Undefined" or the input is
 * switched off.
 */
#include "exerciser/ui/CExeriserCommandInputEdit.h"

#include "appbase/FrameServices.h"
#include "comm/CommDispatcher.h"
#include "comm/HwInfo.h"
#include "comm/ScanInfo.h"
#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "exerciser/ui/HostNameCache.h"
#include "grid/ErrorBeep.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

// The button is a child of the parent widget, so it can stand beside the edit, while the menu
// belongs to the edit. The button stays hidden until the history has a line.
CExeriserCommandInputEdit::CExeriserCommandInputEdit(QWidget* parent)
    : QLineEdit(parent), button_(new QToolButton(parent)), menu_(new QMenu(this)) {
    button_->setObjectName(QStringLiteral("HistoryButton"));
    button_->setToolTip(QStringLiteral("Command history"));
    button_->setArrowType(Qt::DownArrow);
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setMenu(menu_);
    button_->hide();
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { Validate(t); });
}

void CExeriserCommandInputEdit::SetOwnerPane(CExerciserCommandInputFormView* pane) {
    pane_ = pane;
    setMaxLength(kMaxLength);
    setToolTip(QStringLiteral("Exerciser command line"));
    UpdatePrompt();
}

void CExeriserCommandInputEdit::UpdatePrompt() {
    appbase::IFrameServices& f = appbase::FrameServices();
    const HwInfo_T record = f.GetHwInfo();
    exer::PromptInput in;
    in.busType = record.busType;
    in.host = (record.capabilityFlags & kHwCapHostExerciser) != 0;
    in.connected = f.GetConnectionState() == 1;
    if (CCommDispatcher* d = f.GetCommDispatcher()) {
        in.interfaceType = d->GetInterfaceType();
        in.address = d->GetCurrentIdentity().GetIpAddress();
        // Without an IP interface the identity's address is not used, except for interface type 2,
        // which keeps it.
        if (d->GetCurrentIdentity().GetInterface() != CScanInfo::kInterfaceIp && in.interfaceType != 2)
            in.address = CScanInfo::kNoAddress;
    }
    if (exer::PromptNeedsLookup(in)) {
        // The answer may arrive after this edit is destroyed; the QPointer is null then and the
        // callback does nothing. Otherwise UpdatePrompt runs again and finds the name in the
        // cache.
        QPointer<CExeriserCommandInputEdit> self(this);
        in.resolvedName = CHostNameCache::Lookup(in.address, [self] {
            if (self) self->UpdatePrompt();
        });
    }
    SetPromptText(QString::fromStdString(exer::PromptText(in)));
}

void CExeriserCommandInputEdit::SetPromptText(const QString& prompt) {
    prompt_ = prompt;
    // Both conditions are tested here and in EnableInput, so neither call can unlock what the
    // other one locked.
    setReadOnly(prompt_ == QStringLiteral("Undefined") || !inputEnabled_);
    ApplyPromptMargin();
    update();
}

void CExeriserCommandInputEdit::ApplyPromptMargin() {
    // The typed text starts two pixels behind the prompt. The width depends on the font, so
    // changeEvent computes it again after a font change.
    const int w = fontMetrics().horizontalAdvance(prompt_) + 2;
    setTextMargins(w, 0, 0, 0);
}

void CExeriserCommandInputEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) ApplyPromptMargin();
}

void CExeriserCommandInputEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The contents rectangle leaves out the text margins: the prompt sits
    // in the left margin, before the typed text.
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r.setLeft(r.left() + 1);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, prompt_);
}

void CExeriserCommandInputEdit::EnableInput(bool on) {
    inputEnabled_ = on;
    setReadOnly(!on || prompt_ == QStringLiteral("Undefined"));
    if (on) {
        Validate(text());
        setCursorPosition(text().size());
        setFocus();
    }
}

void CExeriserCommandInputEdit::Validate(const QString& text) {
    // With no pane attached, every line counts as valid.
    valid_ = pane_ ? pane_->CheckCommandLine(text) : true;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, valid_ ? Qt::black : QColor(255, 0, 0));
    setPalette(pal);
}

void CExeriserCommandInputEdit::AddToHistory(const QString& text) {
    history_.Add(text.toStdString());
    RebuildMenu();
}

void CExeriserCommandInputEdit::AddCurrentLineToHistory() {
    // An invalid line stays in the edit for correction and does not enter the history.
    if (!valid_) return;
    AddToHistory(text());
    clear();
    UpdatePrompt();
}

void CExeriserCommandInputEdit::RebuildMenu() {
    menu_->clear();
    const std::vector<std::string> lines = history_.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QAction* a = menu_->addAction(QString::fromStdString(lines[i]));
        a->setData(kFirstHistoryId + static_cast<unsigned>(i));
        // The index refers to the history as it was when the menu was built, so AddToHistory
        // rebuilds the menu after each addition.
        connect(a, &QAction::triggered, this, [this, i] { ShowHistoryText(history_.Choose(i)); });
    }
    button_->setVisible(!lines.empty());
}

void CExeriserCommandInputEdit::ShowHistoryText(const std::string& text) {
    setText(QString::fromStdString(text));
    setCursorPosition(this->text().size());
    // setText emits no textChanged when the text is the same, so the check is made here as well.
    Validate(this->text());
}

void CExeriserCommandInputEdit::PasteFirstLine() {
    if (isReadOnly()) return;
    QString clip = QApplication::clipboard()->text();
    // Cuts at the first CR or LF: "abc\r\ndef" pastes "abc". A clipboard that starts with a line
    // break inserts nothing but still removes the selection.
    const int cut = clip.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (cut >= 0) clip.truncate(cut);
    insert(clip);   // replaces the selection; the caret ends behind the text
}

void CExeriserCommandInputEdit::keyPressEvent(QKeyEvent* event) {
    // Caught before the base class, which would insert more than the first line.
    if (event->matches(QKeySequence::Paste)) {
        PasteFirstLine();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        ShowHistoryText(history_.Up());
        return;
    case Qt::Key_Down:
        ShowHistoryText(history_.Down());
        return;
    case Qt::Key_Insert:
        if (event->modifiers() == Qt::NoModifier) {
            ToggleOverwrite();
            return;
        }
        break;
    default: break;
    }
    const QString typed = event->text();
    // Only a single printable character without Ctrl or Alt counts as typing; shortcuts and
    // editing keys go straight to the base class.
    if (!isReadOnly() && typed.size() == 1 && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString current = text();
        if (typed == QStringLiteral(" ") && !hasSelectedText() &&
            exer::IsRefusedBlank(current.toStdString(), static_cast<std::size_t>(cursorPosition()), U' ')) {
            grid::ErrorBeep(0);
            event->accept();
            return;
        }
        // Selecting the next character makes the base class replace it: X typed at position 1 of
        // "abcd" gives "aXcd". An existing selection is simply replaced.
        if (overwrite_ && !hasSelectedText() && cursorPosition() < current.size())
            setSelection(cursorPosition(), 1);   // typed over; at the end it is inserted
    }
    QLineEdit::keyPressEvent(event);
}
