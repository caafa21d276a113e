/*
 * Fills the page's list, name and location widgets and, on OK, turns them into a new workspace
 * file. OnOK checks the input first, works out the path and asks about an existing file; only then
 * does it touch the current workspace, which is closed, renamed to the new path and saved. A false
 * result brings the sheet back for another try, while true lets it finish, even if nothing was
 * created.
 */
#include "panes/workspace/ui/CFileNewWorkspacesPropPg.h"

#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "panes/workspace/ui/FileTreeImages.h"
#include "platform/Files.h"
#include "setup/ui/CResizableDialog.h"
#include "uikit/MessageBox.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace workspace {

CFileNewWorkspacesPropPg::CFileNewWorkspacesPropPg(CWorkSpace* workSpace, PathRules rules, QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Workspaces"), parent), workSpace_(workSpace), rules_(std::move(rules))
{
    auto* grid = new QGridLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Workspaces"));
    list_->setIconSize(QSize(kImageWidth, kImageHeight));
    grid->addWidget(list_, 0, 0, 5, 1);
    auto* nameLabel = new QLabel(QStringLiteral("File &name:"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("FileName"));
    nameLabel->setBuddy(name_);
    grid->addWidget(nameLabel, 0, 1, 1, 2);
    grid->addWidget(name_, 1, 1, 1, 2);
    auto* locationLabel = new QLabel(QStringLiteral("&Location:"), this);
    location_ = new QLineEdit(this);
    location_->setObjectName(QStringLiteral("Location"));
    locationLabel->setBuddy(location_);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(locationLabel, 2, 1, 1, 2);
    grid->addWidget(location_, 3, 1);
    grid->addWidget(browse_, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    CResizableDialog::AddToolTip(list_, QStringLiteral("Select the kind of workspace to create."));
    CResizableDialog::AddToolTip(name_, QStringLiteral("Type the name of the new workspace file."));
    CResizableDialog::AddToolTip(location_, QStringLiteral("Type or browse for the folder of the new workspace file."));
    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Browse for directory"), location_->text());
        // A cancelled folder dialog returns an empty string, which must not wipe the location
        // already typed.
        if (!folder.isEmpty())
            location_->setText(folder);
    });
    auto* blank = new QListWidgetItem(FileTreeImage(kImageRoot), QStringLiteral("Blank Workspace"), list_);
    list_->setCurrentItem(blank);
}

bool CFileNewWorkspacesPropPg::OnOK()
{
    if (!list_->currentItem())
        return true;
    const std::string name = name_->text().trimmed().toStdString();
    if (name.empty()) {
        // Yes: the sheet comes back for the name; No: nothing happens.
        return uikit::MessageBox("You must give the workspace a file name.\nDo you want to specify the file name?", {},
                                 uikit::MB_YESNO | uikit::MB_ICONQUESTION, this) != uikit::IDYES;
    }
    const std::string location = location_->text().trimmed().toStdString();
    // Both rules are optional std::function members, and calling an empty one would throw, so each
    // is tested before use. The location is judged before a path is built from it.
    if (rules_.refusal)
        if (const std::string refusal = rules_.refusal(location); !refusal.empty()) {
            uikit::MessageBox(refusal, {}, uikit::MB_OK | uikit::MB_ICONWARNING, this);
            return false;
        }
    // The extension goes only to the build rule; the plain join gets the name as typed.
    const std::string path = rules_.build ? rules_.build(location, name, ".wsp") : plat::JoinPath(location, name);
    if (plat::FileExists(path) &&
        uikit::MessageBox("A file with the specified name exists at the specified location.\n"
                          "Do you want to overwrite it with this new file",
                          {}, uikit::MB_YESNO | uikit::MB_ICONQUESTION, this) != uikit::IDYES)
        return false;
    if (workSpace_) {
        // The close fails when the user cancels a save question. The old workspace then stays open
        // and the sheet still finishes, since asking again for a name would not help.
        if (!workSpace_->CloseWorkspaceChecked())
            return true;
        // This has to follow the close, which clears the file name. With a name set,
        // SaveWorkspace(false) writes without asking anything.
        workSpace_->SetFileName(path, true);
        // An empty workspace file at once, so that the name is a file.
        workSpace_->SaveWorkspace(false);
    }
    return true;
}

} // namespace workspace
