#include "panes/busutil/ui/CBusUtilPropSheet.h"

#include "panes/busutil/ui/CBusUtilViewPropPg.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CBusUtilPropSheet::CBusUtilPropSheet(QWidget* parent)
    : QDialog(parent), page_(new CBusUtilViewPropPg),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle("Bus Utilization Meter Options");
    setSizeGripEnabled(true);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(page_, page_->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
