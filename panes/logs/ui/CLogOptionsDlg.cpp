/*
 * Edits a copy of the log bar's options held in fields_. The caller sets the fields before
 * DoModal, OnInitDialog puts them into the controls, and OK reads them back through ReadControls,
 * which keeps the dialog open while the entry count is invalid. The file name and browse button
 * are enabled only while logging to a file is ticked. Nothing is applied or stored here; the
 * caller reads GetFields after an accepted run.
 */
#include "panes/logs/ui/CLogOptionsDlg.h"

#include "panes/logs/LogFormat.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The position in this table is the timeFormat value and the button's index in formats_, so the
// order carries meaning and there must be as many labels as formats_ has elements. The letter
// after each & is the keyboard shortcut and differs from row to row.
const char* const kFormatLabels[] = {
    "&None",
    "[&HH:MM:SS]",
    "[&YY/DD/MM HH:MM:SS]",
    "[&WeekDay MM/DD HH:MM:SS YYYY]",
    "[HH:&MM:SS AM/PM]",
    "[YY/&DD/MM HH:MM:SS AM/PM]",
    "[W&eekDay MM/DD HH:MM:SS AM/PM YYYY]",
};
}

CLogOptionsDlg::CLogOptionsDlg(const QString& caption, std::string placement, QWidget* parent)
    : CResizableDialog(std::move(placement), parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(tr("Ma&ximum number of entries in log:"), this);
    entries_ = new QLineEdit(this);
    entries_->setMaxLength(10);
    entries_->setFixedWidth(entries_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    label->setBuddy(entries_);
    top->addWidget(label);
    top->addWidget(entries_);
    top->addStretch();
    layout->addLayout(top);

    auto* group = new QGroupBox(tr("Timestamp format"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        formats_[i] = new QRadioButton(tr(kFormatLabels[i]), group);
        buttons->addButton(formats_[i], static_cast<int>(i));
        groupLayout->addWidget(formats_[i]);
    }
    layout->addWidget(group);

    logToFile_ = new QCheckBox(tr("&Log status to the following file:"), this);
    layout->addWidget(logToFile_);
    auto* fileRow = new QHBoxLayout;
    fileName_ = new QLineEdit(this);
    fileName_->setMinimumWidth(fileName_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    browse_ = new QToolButton(this);
    browse_->setText(QStringLiteral("..."));
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(browse_);
    layout->addLayout(fileRow);
    layout->addStretch();

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CLogOptionsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CLogOptionsDlg::reject);
    connect(logToFile_, &QCheckBox::clicked, this, &CLogOptionsDlg::OnLogToFile);
    connect(browse_, &QToolButton::clicked, this, &CLogOptionsDlg::OnBrowse);
}

void CLogOptionsDlg::OnInitDialog()
{
    entries_->setText(QString::number(fields_.entries));
    // An index outside the table selects button 1: both -1 and 7 end up there, while 6 is still
    // accepted.
    const int index = fields_.timeFormat >= 0 && fields_.timeFormat < static_cast<int>(formats_.size()) ? fields_.timeFormat : 1;
    formats_[static_cast<std::size_t>(index)]->setChecked(true);
    logToFile_->setChecked(fields_.logToFile);
    fileName_->setText(QString::fromStdString(fields_.fileName));
    // setChecked does not emit clicked, so OnLogToFile is not run by the lines above and the
    // enabled states are set here as well.
    fileName_->setEnabled(fields_.logToFile);
    browse_->setEnabled(fields_.logToFile);
    entries_->setFocus();
    entries_->selectAll();
}

// Runs on a user's click only. It writes to fields_ before OK, so after Cancel the fields may
// differ from what SetFields gave; they are meant to be read after acceptance only.
void CLogOptionsDlg::OnLogToFile()
{
    fields_.logToFile = logToFile_->isChecked();
    fields_.fileName = fileName_->text().toStdString();
    fileName_->setEnabled(fields_.logToFile);
    browse_->setEnabled(fields_.logToFile);
}

void CLogOptionsDlg::OnBrowse()
{
    uikit::FileDialogRequest request;
    request.title = "Select Log File";
    request.folder = fields_.logFolder;
    request.fileName = fileName_->text().toStdString();
    request.filters = {{"Log Files (*.log)", "*.log"}, {"All Files (*.*)", "*"}};
    request.open = true;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, this);
    // Cancelling the file dialog leaves the typed name alone. A chosen path goes into the edit
    // only and reaches fields_ through ReadControls.
    if (result.accepted) fileName_->setText(QString::fromStdString(result.path));
}

bool CLogOptionsDlg::ReadControls()
{
    bool ok = false;
    // The field takes up to 10 characters, so 9999999999 still parses as a long long and is
    // refused by the range test. Empty text or "12a" fails the conversion and clears ok.
    const long long entries = entries_->text().trimmed().toLongLong(&ok);
    if (!ok || entries < logs::kMinLogEntries || entries > logs::kMaxLogEntries) {
        uikit::MessageBox("Please enter an integer between 1 and 32000.", {}, uikit::MB_ICONWARNING);
        entries_->setFocus();
        entries_->selectAll();
        return false;
    }
    // fields_ is written only after the count has passed, so a refused OK changes none of it.
    fields_.entries = static_cast<unsigned>(entries);
    for (std::size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i]->isChecked()) fields_.timeFormat = static_cast<int>(i);
    fields_.logToFile = logToFile_->isChecked();
    fields_.fileName = fileName_->text().toStdString();
    return true;
}

void CLogOptionsDlg::accept()
{
    if (ReadControls()) CResizableDialog::accept();
}
