/*
 * Shows a prepared text report in a read-only field and remembers the window's size and position
 * between uses. The caller fills the public text first; showEvent turns it into the field's
 * content, so later changes to it are not seen until the next show. The placement is read back in
 * showEvent and written by the destructor under the same settings key.
 */
#include "comm/ui/HwInfoDialog.h"

#include "comm/ui/DialogSettings.h"
#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QPalette>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
constexpr const char* kPlacement = "Placement";
}

CHwInfoDialog::CHwInfoDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HwInfoDialog"));
    setWindowTitle(QStringLiteral("Hardware Info"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("InfoText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QTextEdit::NoWrap);
    layout->addWidget(text_, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
    // The size used when no placement is stored; showEvent restores a stored one over it.
    resize(560, 480);
}

CHwInfoDialog::~CHwInfoDialog() {
    const QByteArray g = saveGeometry();
    plat::SettingsStore::User().SetBinary(commui::DialogSettingsKey(kSettingsSection), kPlacement, g.constData(),
                                          static_cast<std::size_t>(g.size()));
}

int CHwInfoDialog::DoModal() { return uikit::RunModal(*this); }

void CHwInfoDialog::showEvent(QShowEvent* event) {
    shown_.clear();
    shown_.reserve(text.size());
    for (char c : text) {
        // Text "a\nb" becomes "a\r\nb" in shown_, which ShownText hands out; the field itself gets
        // the "\n" form again below.
        if (c == '\n') shown_ += '\r';
        shown_ += c;
    }
    if (const auto g = plat::SettingsStore::User().GetBinary(commui::DialogSettingsKey(kSettingsSection), kPlacement))
        restoreGeometry(QByteArray(reinterpret_cast<const char*>(g->data()), static_cast<qsizetype>(g->size())));
    QFont font(QStringLiteral("Courier New"), 9, QFont::Normal);
    // If Courier New is not installed, the hint asks for another typewriter font, so that columns
    // still line up.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    text_->setFont(font);
    QPalette p = text_->palette();
    // The button colour as background marks the field as not editable.
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    text_->setPalette(p);
    // The field breaks lines at the pairs; the plain text keeps one break each.
    QString shown = QString::fromStdString(shown_);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(shown);
    QDialog::showEvent(event);
}
