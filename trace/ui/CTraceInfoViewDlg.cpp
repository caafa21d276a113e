#include "trace/ui/CTraceInfoViewDlg.h"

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
    appbase::IFrameServices& services = appbase::FrameServices();
    const int w = static_cast<int>(services.GetProfileInt(kTraceInfoViewSection, "Width", 0));
    const int h = static_cast<int>(services.GetProfileInt(kTraceInfoViewSection, "Height", 0));
    if (w > 100 && h > 100 && w < 20000 && h < 20000)
        resize(w, h);
    const int x = static_cast<int>(services.GetProfileInt(kTraceInfoViewSection, "Left", 0x7FFFFFFF));
    const int y = static_cast<int>(services.GetProfileInt(kTraceInfoViewSection, "Top", 0x7FFFFFFF));
    if (x != 0x7FFFFFFF && y != 0x7FFFFFFF)
        move(x, y);
    return uikit::RunModal(*this);
}

void CTraceInfoViewDlg::EndDialog(int result) { done(result); }

void CTraceInfoViewDlg::done(int result)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    services.WriteProfileInt(kTraceInfoViewSection, "Width", std::uint32_t(width()));
    services.WriteProfileInt(kTraceInfoViewSection, "Height", std::uint32_t(height()));
    services.WriteProfileInt(kTraceInfoViewSection, "Left", std::uint32_t(x()));
    services.WriteProfileInt(kTraceInfoViewSection, "Top", std::uint32_t(y()));
    QDialog::done(result);
}
