/*
 * Asks what to do after a failure and ends with the id of the chosen button. The constructor
 * builds the icon, text and five buttons from its arguments and restores the last window
 * placement; the destructor stores the placement under the same settings key. Escape and the
 * window's close button arrive at reject, which ends with kCancel, so dismissing the box counts as
 * pressing Cancel.
 */
#include "comm/ui/SelftestMesageBox.h"

#include "comm/ui/DialogSettings.h"
#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CSelftestMesageBox::CSelftestMesageBox(const std::string& text, const std::string& caption, unsigned flags,
                                       QWidget* parent)
    : QDialog(parent), text_(text) {
    setObjectName(QStringLiteral("SelftestMesageBox"));
    setWindowTitle(QString::fromStdString(caption));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // The error flag wins when both are set: flags 0x30 give 1, 0x20 alone gives 2, and with
    // neither bit the value stays 0 and no icon label is made.
    icon_ = (flags & kIconError) ? 1 : (flags & kIconQuestion) ? 2 : 0;
    if (icon_) {
        auto* icon = new QLabel(this);
        icon->setPixmap(style()
                            ->standardIcon(icon_ == 1 ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxQuestion)
                            .pixmap(32, 32));
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* label = new QLabel(QString::fromStdString(text), this);
    label->setObjectName(QStringLiteral("Text"));
    row->addWidget(label, 1);
    layout->addLayout(row, 1);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, int> defs[] = {{"&Continue", kContinue},
                                                {"Continue On &All Errors", kContinueAll},
                                                {"&Skip To Next", kSkip},
                                                {"Skip To &Next On All Errors", kSkipAll},
                                                {"Cancel", kCancel}};
    for (const auto& [title, id] : defs) {
        auto* b = new QPushButton(QString::fromUtf8(title), this);
        b->setObjectName(QStringLiteral("Answer%1").arg(id));
        // The lambda keeps its own copy of id, because the click comes long after the loop has
        // ended.
        connect(b, &QPushButton::clicked, this, [this, id = id] { done(id); });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // With nothing stored yet, the box keeps its default size and position.
    if (const auto g = plat::SettingsStore::User().GetBinary(commui::DialogSettingsKey(kSettingsSection), "Placement"))
        restoreGeometry(QByteArray(reinterpret_cast<const char*>(g->data()), static_cast<qsizetype>(g->size())));
}

CSelftestMesageBox::~CSelftestMesageBox() {
    const QByteArray g = saveGeometry();
    plat::SettingsStore::User().SetBinary(commui::DialogSettingsKey(kSettingsSection), "Placement", g.constData(),
                                          static_cast<std::size_t>(g.size()));
}

int CSelftestMesageBox::DoModal() { return uikit::RunModal(*this); }
