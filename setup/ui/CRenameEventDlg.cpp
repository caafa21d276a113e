/*
 * Asks for a name in a single line and checks it before closing. The caller sets caption, name and
 * both switches before the first show, because the controls are filled from them once at that
 * point. OK copies the text back to the name and closes if the check has no warning.
 */
#include "setup/ui/CRenameEventDlg.h"

#include "setup/EventNameRules.h"
#include "setup/ui/CEventNameFilter.h"
#include "uikit/MessageBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRenameEventDlg::CRenameEventDlg(QWidget* parent) : CResizableDialog("ReNameDialog", parent)
{
    SetWidenOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name"), this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Name"));
    layout->addWidget(name_);
    filter_ = new CEventNameFilter(name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CRenameEventDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRenameEventDlg::reject);
    layout->addWidget(buttons);
}

void CRenameEventDlg::OnInitDialog()
{
    setWindowTitle(caption_);
    filter_->SetEnabled(eventNameSwitch != 0);
    name_->setText(QString::fromStdString(name));
}

void CRenameEventDlg::accept()
{
    // The name is written before it is checked, so a refused text stays in it even if the user
    // then cancels: callers must use it after OK alone.
    name = name_->text().toStdString();
    const std::string warning = setup::CheckEventName(name, {eventNameSwitch != 0, sequencerSwitch != 0});
    if (!warning.empty()) {
        uikit::MessageBox(warning, setup::kEventNameWarningCaption, uikit::MB_ICONWARNING, this);
        // Returning without the base accept keeps the dialog open with the text as typed.
        return;
    }
    CResizableDialog::accept();
}
