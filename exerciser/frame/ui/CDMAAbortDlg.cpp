/*
 * Shows two channel check boxes over OK and Cancel and sends nothing itself: the caller presets
 * the boxes, runs the dialog and, once it is accepted, reads them back to build the abort command.
 */
#include "exerciser/frame/ui/CDMAAbortDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CDMAAbortDlg::CDMAAbortDlg(QWidget* parent)
    : QDialog(parent),
      channel1_(new QCheckBox(QStringLiteral("DMA Channel &1"), this)),
      channel2_(new QCheckBox(QStringLiteral("DMA Channel &2"), this)) {
    setWindowTitle(QStringLiteral("DMA Abort"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(channel1_);
    layout->addWidget(channel2_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
