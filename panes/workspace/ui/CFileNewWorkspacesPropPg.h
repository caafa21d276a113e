#pragma once
// The Workspaces page of the File New sheet: "Blank Workspace" with a file
// name and a folder. OK closes the current workspace and names the new
// file; the workspace is written by the next save.

#include "uikit/PropertyPage.h"

#include <functional>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace workspace {

class CWorkSpace;

class CFileNewWorkspacesPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    // The sheet's rules for the new file's path, shared with its Files page:
    // location + name with the extension, and why a location cannot take a
    // new file ("" when it can).
    struct PathRules {
        std::function<std::string(const std::string& location, const std::string& name, const std::string& ext)> build;
        std::function<std::string(const std::string& location)> refusal;
    };
    CFileNewWorkspacesPropPg(CWorkSpace* workSpace, PathRules rules, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QLineEdit* FileNameEdit() const { return name_; }
    QLineEdit* LocationEdit() const { return location_; }

    // Sheet's OK while this page is active: false when the sheet is to come
    // back (the user wants to give another name).
    bool OnOK();

private:
    CWorkSpace* workSpace_;
    PathRules rules_;
    QListWidget* list_;
    QLineEdit* name_;
    QLineEdit* location_;
    QPushButton* browse_;
};

} // namespace workspace
