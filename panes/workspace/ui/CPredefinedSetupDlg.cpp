/*
 * Lists the examples found in one folder and shows the description of the selected one. Each
 * selection change runs OnSelChange, which refreshes the public strings and the label together.
 * The caller reads folder and fileName after the dialog was accepted.
 */
#include "panes/workspace/ui/CPredefinedSetupDlg.h"

#include "panes/workspace/PredefinedSetups.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

namespace workspace {

CPredefinedSetupDlg::CPredefinedSetupDlg(const std::string& programFolder, int busType, QWidget* parent)
    : CResizableDialog("PredefinedSetupDialog", parent), folder(ExampleFolder(programFolder, busType))
{
    setWindowTitle(QStringLiteral("Load Predefined Setup"));
    auto* grid = new QGridLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("&File Name:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("FileName"));
    nameLabel->setBuddy(list_);
    AddToolTip(list_, QStringLiteral("Lists the predefined setups and workspaces for the bus of the connected board."));
    auto* descriptionLabel = new QLabel(QStringLiteral("Description:"), this);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("Description"));
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps characters such as < in a description from being taken as markup.
    description_->setTextFormat(Qt::PlainText);
    description_->setFrameShape(QFrame::StyledPanel);
    description_->setMinimumWidth(240);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(description_);
    scroll->setWidgetResizable(true);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(descriptionLabel, 0, 1);
    grid->addWidget(list_, 1, 0);
    grid->addWidget(scroll, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    for (const std::string& name : ListExamples(folder))
        list_->addItem(QString::fromStdString(name));
    connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
    // Goes through the accept override, so a double click refreshes the strings just as the OK
    // button does.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    // With an empty list no row change is signalled, so this call is what fills in the text for a
    // missing description.
    OnSelChange();
    resize(560, 320);
}

// Folder and name are joined without a separator, so folder must end with one. With nothing
// selected fileName becomes empty, no file is read and the missing text is shown instead.
void CPredefinedSetupDlg::OnSelChange()
{
    QListWidgetItem* item = list_->currentItem();
    fileName = item ? item->text().toStdString() : std::string();
    const std::string path = DescriptionPath(folder + fileName);
    const std::optional<std::string> text = fileName.empty() ? std::nullopt : ReadDescription(path);
    description = text ? *text : MissingDescriptionText(path);
    // The description is kept as raw bytes and converted from the local 8-bit encoding only for
    // display; passing the size avoids relying on a terminating null.
    description_->setText(QString::fromLocal8Bit(description.data(), static_cast<qsizetype>(description.size())));
}

// Takes the strings from the current item once more before closing, so that the caller gets the
// selection as it is at OK.
void CPredefinedSetupDlg::accept()
{
    OnSelChange();
    CResizableDialog::accept();
}

} // namespace workspace
