/*
 * Edits the output log's line limit, its logging switch and the log file name. The caller fills
 * the widgets through LoadSettings and collects them through Settings; nothing reaches the output
 * window from here. The check box decides whether the file name and the browse button can be used,
 * while Browse merely puts a chosen path into the field.
 */
#include "exerciser/frame/ui/CExerciserOutputSettingsPropPage.h"

#include "uikit/FileDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CExerciserOutputSettingsPropPage::CExerciserOutputSettingsPropPage(QWidget* parent)
    : CExerciserOptionsPage(QStringLiteral("Output Settings"), parent) {
    lines_ = NumberEdit(this, "NumberOfLines");
    enable_ = Check(QStringLiteral("&Log exerciser output to the following file:"), this, "LogEnable");
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("LogFileName"));
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setObjectName(QStringLiteral("Browse"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Number of lines in output view:"), lines_);
    layout->addLayout(form);
    layout->addWidget(enable_);
    auto* row = new QHBoxLayout;
    row->addWidget(file_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);
    layout->addStretch(1);
    const auto follow = [this] {
        file_->setEnabled(enable_->isChecked());
        browse_->setEnabled(enable_->isChecked());
    };
    connect(enable_, &QCheckBox::toggled, this, follow);
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    // A new, unchecked box has emitted no toggled signal yet, so the first state is set by hand.
    follow();
}

void CExerciserOutputSettingsPropPage::LoadSettings(const CExerciserOutputWnd::Settings& s) {
    SetNumber(lines_, static_cast<std::uint32_t>(s.lines));
    enable_->setChecked(s.logEnable);
    file_->setText(QString::fromStdString(s.logFileName));
    // setChecked signals only a change, so both widgets are set here whatever the box held before.
    file_->setEnabled(s.logEnable);
    browse_->setEnabled(s.logEnable);
}

CExerciserOutputWnd::Settings CExerciserOutputSettingsPropPage::Settings() const {
    CExerciserOutputWnd::Settings s;
    // Capped while still unsigned: 3000000000 becomes 1000000, where a direct cast to int would
    // turn negative. A zero passes here and is raised to 1 by the output window's SetSettings.
    s.lines = static_cast<int>(std::min<std::uint32_t>(Number(lines_), CExerciserOutputWnd::kMaxLineLimit));
    s.logEnable = enable_->isChecked();
    s.logFileName = file_->text().toStdString();
    return s;
}

void CExerciserOutputSettingsPropPage::Browse() {
    uikit::FileDialogRequest r;
    r.title = "Select Exerciser Log File";
    r.filters = {{"Exerciser Log Files (*.log)", "*.log"}, {"All Files (*.*)", "*.*"}};
    const std::string name = CExerciserOutputWnd::DefaultLogFileName();
    const std::size_t slash = name.rfind('/');
    // The dialog starts in the default log's folder: "/data/logs/exerciseroutput.log" gives
    // "/data/logs". A bare file name, or one whose only slash comes first, leaves the folder
    // unset.
    if (slash != std::string::npos && slash > 0) r.folder = name.substr(0, slash);
    r.fileName = file_->text().toStdString();
    r.open = false;
    r.defaultExtension = "log";
    const uikit::FileDialogResult result = uikit::RunFileDialog(r, this);
    if (result.accepted) file_->setText(QString::fromStdString(result.path));
}
