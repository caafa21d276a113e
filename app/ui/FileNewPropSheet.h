#pragma once
// The File New sheet ("New"): its Files page creates a document of one of
// the creatable types, optionally saved at once under a name and folder; its
// Workspaces page starts a new, empty workspace file.

#include "uikit/PropertySheet.h"

#include <string>

class CQuorbit2000App;
class CFileNewFilesPropPg;
namespace workspace { class CFileNewWorkspacesPropPg; }

class CFileNewPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    CFileNewPropSheet(CQuorbit2000App& app, int startPage, QWidget* parent = nullptr);
    ~CFileNewPropSheet() override;

    CFileNewFilesPropPg& FilesPage() const { return *files_; }
    workspace::CFileNewWorkspacesPropPg& WorkspacesPage() const { return *workspaces_; }
    int DoModal();
    // false after OK when a page asked for the sheet again.
    bool IsDone() const { return done_; }
    void accept() override;

private:
    CFileNewFilesPropPg* files_;
    workspace::CFileNewWorkspacesPropPg* workspaces_;
    bool done_ = true;
};

// The File New command: shows the sheet again while a page asks for it,
// keeping the name typed before.
void ShowFileNewSheet(CQuorbit2000App& app, int startPage);
