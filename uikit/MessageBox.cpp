#include "uikit/MessageBox.h"

#include "resources/StringTable.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace uikit {

namespace {
MessageBoxResponder& BoxResponder() {
    static MessageBoxResponder responder;
    return responder;
}
} // namespace

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder) {
    MessageBoxResponder previous = std::move(BoxResponder());
    BoxResponder() = std::move(responder);
    return previous;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned type, QWidget* parent) {
    MessageBoxRequest request{text, caption.empty() ? std::string(res::LoadString(res::IDS_APP_NAME)) : caption, type};
    if (BoxResponder()) return BoxResponder()(request);

    // On the heap, watched: its parent window may be closed and deleted by
    // an event that its loop handles, and the box with it.
    QPointer<QMessageBox> box = new QMessageBox(parent ? parent : QApplication::activeWindow());
    box->setWindowTitle(QString::fromStdString(request.caption));
    box->setText(QString::fromStdString(request.text));
    switch (type & 0xF0) {
    case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box->setStandardButtons(QMessageBox::Ok); break;
    }
    const int result = box->exec();
    const int dismissed = (type & 0x0F) == MB_YESNO ? IDNO : ((type & 0x0F) == MB_OK ? IDOK : IDCANCEL);
    if (!box) return dismissed;   // went with its parent
    delete box.data();
    switch (result) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return dismissed;
    }
}

} // namespace uikit
