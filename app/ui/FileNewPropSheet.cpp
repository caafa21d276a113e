/*
 * Runs the New dialog again and again until a page has finished its work or the user cancels.
 * ShowFileNewSheet builds a fresh sheet for each round, fills in both pages and reads the typed
 * names back after OK. In between, accept hands control to the active page and keeps its answer in
 * done_, which the loop reads through IsDone.
 */
#include "app/ui/FileNewPropSheet.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "panes/workspace/ui/CFileNewWorkspacesPropPg.h"
#include "platform/SettingsStore.h"
#include "uikit/MdiFrame.h"
#include "uikit/ModalDialog.h"

#include <QLineEdit>

// A negative start page opens the first one. The Workspaces page is given the Files page's path
// functions, so both pages build and refuse paths by the same rules; without a main frame it gets
// a null workspace bar.
CFileNewPropSheet::CFileNewPropSheet(CQuorbit2000App& app, int startPage, QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("New"), parent, startPage < 0 ? 0 : startPage),
      files_(new CFileNewFilesPropPg(app, this)),
      workspaces_(new workspace::CFileNewWorkspacesPropPg(
          app.GetMainFrame() ? app.GetMainFrame()->GetWorkSpaceBar() : nullptr,
          {&CFileNewFilesPropPg::BuildPath, &CFileNewFilesPropPg::LocationRefusal}, this))
{
    AddPage(files_);
    AddPage(workspaces_);
    SetStateKey(plat::SettingsStore::User(), "Software\\TRELAX\\Quorbit5\\FileNewPropSheet");
}

CFileNewPropSheet::~CFileNewPropSheet() = default;

int CFileNewPropSheet::DoModal() { return uikit::RunModal(*this); }

void CFileNewPropSheet::accept()
{
    // Only the page shown acts on OK.
    if (GetActivePage() == files_)
        done_ = files_->OnOK();
    else if (GetActivePage() == workspaces_)
        done_ = workspaces_->OnOK();
    // The sheet closes as accepted even when done_ is false, so DoModal alone does not tell the
    // caller whether to show it again.
    uikit::PropertySheet::accept();
}

void ShowFileNewSheet(CQuorbit2000App& app, int startPage)
{
    std::string typedName, typedWorkspace;
    for (;;) {
        CFileNewPropSheet sheet(app, startPage, app.MainWindow());
        // Both names come back from the round before, while the locations are asked from
        // DefaultLocation afresh, so an edited folder is not kept here.
        sheet.FilesPage().FileNameEdit()->setText(QString::fromStdString(typedName));
        sheet.FilesPage().LocationEdit()->setText(QString::fromStdString(CFileNewFilesPropPg::DefaultLocation(app)));
        sheet.WorkspacesPage().FileNameEdit()->setText(QString::fromStdString(typedWorkspace));
        sheet.WorkspacesPage().LocationEdit()->setText(QString::fromStdString(CFileNewFilesPropPg::DefaultLocation(app)));
        if (sheet.DoModal() != QDialog::Accepted)
            return;
        typedName = sheet.FilesPage().FileNameEdit()->text().toStdString();
        typedWorkspace = sheet.WorkspacesPage().FileNameEdit()->text().toStdString();
        if (sheet.IsDone())
            return;
    }
}
