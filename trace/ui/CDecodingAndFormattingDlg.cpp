#include "trace/ui/CDecodingAndFormattingDlg.h"

#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CDecodingAndFormattingDlg::CDecodingAndFormattingDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Decoding and Formatting"));
    auto* layout = new QVBoxLayout(this);
    globalBox_ = new QCheckBox(QStringLiteral("Enable &Global Decoding and Formatting"), this);
    globalBox_->setObjectName(QStringLiteral("1128"));
    fieldBox_ = new QCheckBox(QStringLiteral("Enable &Decoding and Formatting of selected signals"), this);
    fieldBox_->setObjectName(QStringLiteral("1129"));
    mnemonicsBox_ = new QCheckBox(QStringLiteral("Enable Address &Mnemonics"), this);
    mnemonicsBox_->setObjectName(QStringLiteral("1130"));
    layout->addWidget(globalBox_);
    layout->addWidget(fieldBox_);
    layout->addWidget(mnemonicsBox_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(globalBox_, &QCheckBox::clicked, this, [this] { OnGlobal(); });
}

bool CDecodingAndFormattingDlg::HasMnemonics(const QString& name)
{
    return name == QLatin1String("Address") || name == QLatin1String("ReqID") || name == QLatin1String("CompID") ||
           name == QLatin1String("CplID");
}

int CDecodingAndFormattingDlg::DoModal()
{
    fieldBox_->setText(QStringLiteral("Enable &Decoding and Formatting of %1").arg(fieldName));
    mnemonicsBox_->setVisible(HasMnemonics(fieldName));
    globalBox_->setChecked(global != 0);
    fieldBox_->setChecked(field != 0);
    mnemonicsBox_->setChecked(mnemonics != 0);
    OnGlobal();
    return uikit::RunModal(*this);
}

void CDecodingAndFormattingDlg::OnGlobal()
{
    global = globalBox_->isChecked() ? 1 : 0;
    field = fieldBox_->isChecked() ? 1 : 0;
    mnemonics = mnemonicsBox_->isChecked() ? 1 : 0;
    fieldBox_->setEnabled(global != 0);
    mnemonicsBox_->setEnabled(global != 0);
}

void CDecodingAndFormattingDlg::accept()
{
    global = globalBox_->isChecked() ? 1 : 0;
    field = fieldBox_->isChecked() ? 1 : 0;
    mnemonics = mnemonicsBox_->isChecked() ? 1 : 0;
    QDialog::accept();
}
