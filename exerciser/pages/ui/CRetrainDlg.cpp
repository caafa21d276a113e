/*
 * Asks for the bus, device and function of a link to retrain, as hexadecimal text, and for the
 * extended sync option. The caller fills the fields with SetValues, runs the dialog and reads them
 * back through the getters; the dialog itself sends no command. In between, an event filter
 * rewrites the device and function texts by the retrain rules.
 */
#include "exerciser/pages/ui/CRetrainDlg.h"

#include "exerciser/pages/RetrainRules.h"
#include "grid/ui/CHexEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QVBoxLayout>

namespace exer::pages {

CRetrainDlg::CRetrainDlg(QWidget* parent)
    : QDialog(parent), bus_(new grid::CHexEdit(this)), device_(new grid::CHexEdit(this)),
      function_(new grid::CHexEdit(this)), sync_(new QCheckBox(QStringLiteral("&Extended Sync"), this)) {
    setWindowTitle(QStringLiteral("Retrain Link"));
    setObjectName(QStringLiteral("RetrainDlg"));
    bus_->setObjectName(QStringLiteral("bus"));
    device_->setObjectName(QStringLiteral("device"));
    function_->setObjectName(QStringLiteral("function"));
    // The limits bound the number of characters, not the value; the value rules for device and
    // function are applied when the field loses focus.
    bus_->setMaxLength(kRetrainBusLimit);
    device_->setMaxLength(kRetrainDeviceLimit);
    function_->setMaxLength(kRetrainFunctionLimit);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Bus No"), bus_);
    form->addRow(QStringLiteral("&Device No"), device_);
    form->addRow(QStringLiteral("&Function No"), function_);
    form->addRow(sync_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The bus field gets no filter, so its text stays as typed.
    device_->installEventFilter(this);
    function_->installEventFilter(this);
}

// The texts go in unchanged; the rules see them only once a field has had the focus and lost it.
void CRetrainDlg::SetValues(const QString& bus, const QString& device, const QString& function, bool extendedSync) {
    bus_->setText(bus);
    device_->setText(device);
    function_->setText(function);
    sync_->setChecked(extendedSync);
}

// Returns the text as it stands in the field, not a number.
QString CRetrainDlg::Bus() const { return bus_->text(); }
QString CRetrainDlg::Device() const { return device_->text(); }
QString CRetrainDlg::Function() const { return function_->text(); }
bool CRetrainDlg::ExtendedSync() const { return sync_->isChecked(); }

// Replaces the text before the field handles the loss of focus itself. The event is then passed to
// the base class rather than swallowed, so the field still gets its normal focus handling.
bool CRetrainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == device_)
            device_->setText(QString::fromStdString(RetrainDeviceText(device_->text().toStdString())));
        else if (watched == function_)
            function_->setText(QString::fromStdString(RetrainFunctionText(function_->text().toStdString())));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace exer::pages
