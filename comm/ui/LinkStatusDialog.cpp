/*
 * Shows a link status report, marks the lines that changed since the last one, and can request a
 * new one or save the text. A first reply has to come in through SetReply before DoModal. After
 * that Refresh only sends a command; the answer arrives in OnDeviceMessage, which parses it and
 * calls Rebuild. For this the dialog occupies a consumer slot in the dispatcher from construction
 * to destruction.
 */
#include "comm/ui/LinkStatusDialog.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/LinkStatusFile.h"
#include "comm/Message.h"
#include "platform/Text.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

CLinkStatusDialog::CLinkStatusDialog(DeviceDialogContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("LinkStatusDialog"));
    setWindowTitle(QStringLiteral("Link Status"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    text_ = new QTextEdit(this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    text_->setFont(font);
    layout->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    close_ = new QPushButton(QStringLiteral("Close"), this);
    refresh_ = new QPushButton(QStringLiteral("Refresh"), this);
    save_ = new QPushButton(QStringLiteral("Save"), this);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(refresh_, &QPushButton::clicked, this, &CLinkStatusDialog::Refresh);
    connect(save_, &QPushButton::clicked, this, &CLinkStatusDialog::Save);
    buttons->addWidget(refresh_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    resize(900, 600);
    if (context_.dispatcher) context_.dispatcher->SetConsumer(kConsumerSlot, this);
}

CLinkStatusDialog::~CLinkStatusDialog() {
    // The slot is cleared only while it still points here, so another consumer that has taken it
    // over is not thrown out.
    if (context_.dispatcher && context_.dispatcher->GetConsumer(kConsumerSlot) == this)
        context_.dispatcher->SetConsumer(kConsumerSlot, nullptr);
}

void CLinkStatusDialog::SetReply(const std::uint8_t* payload, std::uint32_t length) {
    // A payload that cannot be read leaves the previous reply in place.
    if (auto r = linkstatus::ReadReply(payload, length)) {
        reply_ = std::move(*r);
        hasReply_ = true;
    }
}

int CLinkStatusDialog::DoModal() {
    // Without a readable reply there is nothing to show, so the dialog does not open and the
    // caller gets Rejected.
    if (!hasReply_) return QDialog::Rejected;
    Rebuild();
    return uikit::RunModal(*this);
}

bool CLinkStatusDialog::OnDeviceMessage(CMessage* message) {
    // Returning false leaves the message with the caller; once true is returned it has been
    // deleted here. The payload has to be parsed before the delete.
    if (!message || message->GetCommand() != HOST_CMD_READ_LINK_STATUS) return false;
    SetReply(message->GetPayload(), message->GetPayloadLength());
    delete message;
    Rebuild();
    return true;
}

void CLinkStatusDialog::Rebuild() {
    close_->setEnabled(false);
    refresh_->setEnabled(false);
    save_->setEnabled(false);
    // The report on screen becomes the one to compare with. On the first run there is none, and
    // previous_ stays as it is.
    if (!lines_.empty()) previous_ = std::move(lines_);
    lines_ = linkstatus::BuildReport(reply_, lanes_, linkstatus::Options::Dialog(showAll_));
    changed_ = linkstatus::ChangedLines(previous_, lines_);
    QString all;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) all += QStringLiteral("\n");
        all += QString::fromStdString(lines_[i].text);
    }
    text_->setPlainText(all);
    QTextBlock block = text_->document()->begin();
    // Each report line became one text block through the "\n" joins, so lines and blocks advance
    // together. A line containing a line break of its own would shift the formats of all that
    // follow.
    for (std::size_t i = 0; i < lines_.size() && block.isValid(); ++i, block = block.next()) {
        const linkstatus::Line& l = lines_[i];
        QTextCursor c(block);
        c.select(QTextCursor::LineUnderCursor);
        QTextCharFormat f;
        if (l.bold) f.setFontWeight(QFont::Bold);
        if (l.underline) f.setFontUnderline(true);
        if (l.headerBackground) f.setBackground(QColor(220, 220, 220));
        else if (l.rowBackground) f.setBackground(QColor(255, 255, 150));
        // changed_ is indexed like lines_, so ChangedLines has to return an entry for every new
        // line.
        if (changed_[i]) f.setForeground(QColor(255, 0, 0));
        c.mergeCharFormat(f);
        // Strikes out ten characters, columns 2 to 11; a line of fewer than 12 characters is left
        // alone, as the cursor would run past its end. Merging keeps the formats set above.
        if (l.strikeAddress && l.text.size() >= 12) {
            QTextCursor s(block);
            s.setPosition(block.position() + 2);
            s.setPosition(block.position() + 12, QTextCursor::KeepAnchor);
            QTextCharFormat strike;
            strike.setFontStrikeOut(true);
            s.mergeCharFormat(strike);
        }
    }
    text_->moveCursor(QTextCursor::Start);
    close_->setEnabled(true);
    refresh_->setEnabled(true);
    save_->setEnabled(true);
    close_->setDefault(true);
    // A disabled button loses the keyboard focus, so it is given back to Close after the rebuild.
    close_->setFocus();
}

void CLinkStatusDialog::Refresh() {
    // Takes the slot back if another consumer has it, or the reply would not reach this dialog.
    if (context_.dispatcher && context_.dispatcher->GetConsumer(kConsumerSlot) != this)
        context_.dispatcher->SetConsumer(kConsumerSlot, this);
    CMessage* message = new CMessage(HOST_CMD_READ_LINK_STATUS, static_cast<std::uint8_t>(context_.record.busType), 0,
                                     nullptr);
    // The message is deleted here only when there is no dispatcher or SendMessage reports failure;
    // a send function in the context takes over responsibility for it.
    if (context_.send) context_.send(&message);
    else if (!context_.dispatcher || !context_.dispatcher->SendMessage(&message)) delete message;
}

void CLinkStatusDialog::Save() {
    if (lines_.empty()) return;
    uikit::FileDialogRequest request;
    request.title = "Save Link Status";
    request.filters = {{"Text File (*.txt)", "*.txt"}, {"All Files (*.*)", "*.*"}};
    request.open = false;
    const uikit::FileDialogResult chosen = uikit::RunFileDialog(request, this);
    if (!chosen.accepted || chosen.path.empty()) return;
    // The path with its extension settled is the one written and the one named in the error text.
    const std::string path = linkstatus::WithTextExtension(chosen.path);
    std::string error;
    switch (linkstatus::SaveReport(lines_, path, error)) {
    // A read-only file gets a text of its own; for other failures SaveReport supplies the text in
    // error. Success closes silently, without a message.
    case linkstatus::SaveResult::ReadOnly:
        uikit::MessageBox(plat::Format("Unable to save read only file %s", path.c_str()), {}, uikit::MB_ICONERROR, this);
        break;
    case linkstatus::SaveResult::Failed: uikit::MessageBox(error, {}, uikit::MB_ICONERROR, this); break;
    default: break;
    }
}
