#pragma once
// What the application and the main frame need of the workspace pane.

#include <string>

namespace uikit { class MdiChildFrame; }

class IWorkSpace {
public:
    virtual ~IWorkSpace() = default;
    // Sets the workspace file name; with store also writes it to the
    // settings ("WorkSpace", "FileName"), shows it and clears the modified flag.
    virtual void SetFileName(const std::string& fileName, bool store) = 0;
    virtual std::string GetFileName() const = 0;
    // Reads the workspace file: openFiles reopens the saved documents,
    // newFiles recreates the never saved ones. 0 when no file is named.
    virtual int LoadWorkspace(bool openFiles, bool newFiles) = 0;
    // Saves the workspace (asking first when ask is set and it is modified); 0 when cancelled.
    virtual int SaveWorkspace(bool ask) = 0;
    virtual void CloseWorkspace() = 0;
    virtual void AddWindow(uikit::MdiChildFrame* child) = 0;
    virtual void RemoveWindow(uikit::MdiChildFrame* child) = 0;
    virtual void UpdateItems() = 0;
    virtual bool IsModified() const = 0;
};
