#include "trace/ui/CTraceInfoViewDlg.h"

#include "trace/ui/TraceDialogPlacement.h"

#include "appbase/FrameServices.h"
#include "uikit/ModalDialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kTraceInfoViewSection = "TraceInfoViewDlg";

} // namespace

CTraceInfoViewDlg::CTraceInfoViewDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trace Info"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    window_ = new QPlainTextEdit(this);
    window_->setObjectName(QStringLiteral("2031"));
    window_->setReadOnly(true);
    window_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    window_->setFont(font);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    window_->setPalette(palette);
    layout->addWidget(window_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 420);
}

int CTraceInfoViewDlg::DoModal()
{
    // The text window keeps bare line feeds as line ends.
    window_->setPlainText(QString::fromStdString(text));
    RestoreTraceDialogPlacement(*this, kTraceInfoViewSection);
    return uikit::RunModal(*this);
}

void CTraceInfoViewDlg::EndDialog(int result) { done(result); }

void CTraceInfoViewDlg::done(int result)
{
    SaveTraceDialogPlacement(*this, kTraceInfoViewSection);
    QDialog::done(result);
}
