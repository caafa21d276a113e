#include "appbase/ui/CEventUsageWarningDlg.h"

#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr const char* kCtrlDownValue = "CtrlDown";
std::optional<bool> controlForTesting;
} // namespace

const char* const CEventUsageWarningDlg::kDefaultText =
    "Using 5 or more events in the sequencer may result in packets not satisfying the store condition to be stored. "
    "This occurs when you have valid packets at the same time in both directions, and only one of the packets match "
    "the store qualifier.";
const char* const CEventUsageWarningDlg::kDefaultSection = "EventUsageWarningDlg";

CEventUsageWarningDlg::CEventUsageWarningDlg(QWidget* parent) : QDialog(parent)
{
    Build(kDefaultText);
    LoadDontShowAgain(kDefaultSection);
}

CEventUsageWarningDlg::CEventUsageWarningDlg(const std::string& text, const std::string& section, QWidget* parent)
    : QDialog(parent)
{
    Build(text);
    LoadDontShowAgain(section);
}

CEventUsageWarningDlg::~CEventUsageWarningDlg()
{
    plat::SettingsStore::User().SetDword(SectionKey(section_), kCtrlDownValue, ctrlDown_ ? 1 : 0);
}

void CEventUsageWarningDlg::Build(const std::string& text)
{
    setWindowTitle(QStringLiteral("Warning"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QString::fromStdString(text), this);
    text_->setObjectName(QStringLiteral("2169"));
    text_->setWordWrap(true);
    text_->setMinimumWidth(300);
    layout->addWidget(text_);
    ctrlBox_ = new QCheckBox(QStringLiteral("Only show this dialog when CONTROL key is down"), this);
    ctrlBox_->setObjectName(QStringLiteral("2168"));
    layout->addWidget(ctrlBox_);
    auto* row = new QHBoxLayout;
    auto* button = new QPushButton(QStringLiteral("Continue"), this);
    button->setObjectName(QStringLiteral("1"));
    button->setDefault(true);
    row->addStretch(1);
    row->addWidget(button);
    layout->addLayout(row);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
}

std::string CEventUsageWarningDlg::SectionKey(const std::string& section)
{
    return "Software\\TRELAX\\Quorbit5\\" + section;
}

void CEventUsageWarningDlg::LoadDontShowAgain(const std::string& section)
{
    section_ = section;
    ctrlDown_ = IsSuppressed(section) ? 1 : 0;
}

bool CEventUsageWarningDlg::IsSuppressed(const std::string& section)
{
    return plat::SettingsStore::User().GetDword(SectionKey(section), kCtrlDownValue, 0) != 0;
}

bool CEventUsageWarningDlg::ControlKeyDown()
{
    if (controlForTesting) return *controlForTesting;
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void CEventUsageWarningDlg::SetControlKeyForTesting(std::optional<bool> down) { controlForTesting = down; }

int CEventUsageWarningDlg::DoModal()
{
    ctrlBox_->setChecked(ctrlDown_ != 0);
    const int result = uikit::RunModal(*this);
    if (result == QDialog::Accepted) ctrlDown_ = ctrlBox_->isChecked() ? 1 : 0;   // "Continue"
    return result;
}
