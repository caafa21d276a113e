#pragma once
// What the application and the main frame need of the workspace pane.

#include <string>

namespace uikit { class MdiChildFrame; }

class IWorkSpace {
public:
    virtual ~IWorkSpace() = default;
    // Sets the workspace file name; with store also writes it to the
    // settings ("WorkSpace", "FileName").
    virtual void SetFileName(const std::string& fileName, bool store) = 0;
    virtual std::string GetFileName() const = 0;
    // Opens the documents of the workspace file; 0 when it opened nothing.
    virtual int LoadWorkspace(bool firstPass, bool connected) = 0;
    // Saves the workspace (asking first when ask is set and it is modified); 0 when not saved or cancelled.
    virtual int SaveWorkspace(bool ask) = 0;
    virtual void CloseWorkspace() = 0;
    virtual void AddWindow(uikit::MdiChildFrame* child) = 0;
    virtual void RemoveWindow(uikit::MdiChildFrame* child) = 0;
    virtual void UpdateItems() = 0;
    virtual bool IsModified() const = 0;
};
