#include "appbase/ui/CEventUsageWarningDlg.h"

#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr const char* kDontShowValue = "DontShowAgain";
}

CEventUsageWarningDlg::CEventUsageWarningDlg(const std::string& text, const std::string& section, QWidget* parent)
    : QDialog(parent), section_(section)
{
    setWindowTitle(QStringLiteral("Warning"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QString::fromStdString(text), this);
    text_->setWordWrap(true);
    layout->addWidget(text_);
    dontShow_ = new QCheckBox(QStringLiteral("&Do not show this message again"), this);
    layout->addWidget(dontShow_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::string CEventUsageWarningDlg::SectionKey(const std::string& section)
{
    return "Software\\TRELAX\\Quorbit5\\" + section;
}

bool CEventUsageWarningDlg::IsSuppressed(const std::string& section)
{
    return plat::SettingsStore::User().GetDword(SectionKey(section), kDontShowValue, 0) != 0;
}

int CEventUsageWarningDlg::DoModal()
{
    dontShow_->setChecked(IsSuppressed(section_));
    const int result = uikit::RunModal(*this);
    plat::SettingsStore::User().SetDword(SectionKey(section_), kDontShowValue, dontShow_->isChecked() ? 1 : 0);
    return result;
}
