/*
 * Edits the logging switch and the log file name as one page of the options sheet. Load copies
 * both settings into the widgets, clicks run OnLogToFile and OnBrowse, and Save writes the widgets
 * back. No log file is opened or created here.
 */
#include "panes/meters/ui/CTempVoltLogPropPg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CTempVoltLogPropPg::CTempVoltLogPropPg(std::string logFolder, QWidget* parent)
    : uikit::PropertyPage("Log", parent), logFolder_(std::move(logFolder)) {
    auto* layout = new QVBoxLayout(this);
    log_ = new QCheckBox("&Log temparature and voltage to the following file", this);
    log_->setObjectName("1939");
    layout->addWidget(log_);
    auto* row = new QHBoxLayout;
    file_ = new QLineEdit(this);
    file_->setObjectName("1940");
    browse_ = new QToolButton(this);
    browse_->setText("...");
    row->addWidget(file_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(log_, &QCheckBox::clicked, this, [this] { OnLogToFile(); });
    connect(browse_, &QToolButton::clicked, this, [this] { OnBrowse(); });
}

void CTempVoltLogPropPg::Load(const meters::TempVoltSettings& s) {
    log_->setChecked(s.logToFile);
    file_->setText(QString::fromStdString(s.logFileName));
    // setChecked does not emit clicked, so the handler is called by hand to match the enabled
    // state to the loaded switch.
    OnLogToFile();
}

// The name is saved even while logging is off and the field is disabled, so it is not lost.
void CTempVoltLogPropPg::Save(meters::TempVoltSettings& s) const {
    s.logToFile = log_->isChecked();
    s.logFileName = file_->text().toStdString();
}

void CTempVoltLogPropPg::OnLogToFile() {
    file_->setEnabled(log_->isChecked());
    browse_->setEnabled(log_->isChecked());
}

void CTempVoltLogPropPg::OnBrowse() {
    QFileDialog dialog(this, "Select Log File", QString::fromStdString(logFolder_));
    dialog.setNameFilters({"Temparature and Voltage Files (*.tvf)", "All Files (*)"});
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    // Save mode accepts a name that does not exist yet, and the default suffix turns a typed
    // "run1" into "run1.tvf".
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("tvf");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file_->setText(dialog.selectedFiles().front());
}
