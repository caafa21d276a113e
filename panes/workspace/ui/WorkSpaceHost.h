#pragma once
// What the workspace bar needs of the application and the main frame: the
// document types, opening documents, the exerciser's availability, the
// File New sheet, the open-file prompt and the frame's MDI area. The base
// answers as a program without a frame would.

#include <string>

class QMdiArea;
class QPoint;
class QWidget;

namespace uikit {
class DocTemplate;
class Document;
}

namespace workspace {

class IWorkSpaceHost {
public:
    virtual ~IWorkSpaceHost() = default;

    virtual uikit::DocTemplate* GetDocTemplate(unsigned templateId) = 0;
    // The application's open: finds an already open document; its own
    // message when the file cannot be opened.
    virtual uikit::Document* OpenDocumentFile(const std::string& path) = 0;
    // A new untitled document of a template, made visible.
    virtual uikit::Document* NewDocument(unsigned templateId);
    // The connected board offers an exerciser.
    virtual bool IsExerciserEnabled() { return true; }
    // An exerciser document is registered in the exerciser consumer slot.
    virtual bool HasExerciserDocument() { return false; }
    // The connected board's bus type (0 with none).
    virtual int GetBusType() { return 0; }
    virtual void ShowFileNewSheet(int startPage) {}
    virtual void PromptOpenFile(unsigned templateId, unsigned secondTemplateId) {}
    // The frame's Open Workspace command.
    virtual void OpenWorkspaceCommand() {}
    // Every modified document asks to save; false when the user cancelled.
    virtual bool SaveAllModified();
    // The Documents folder the file dialogs start in ("" for none).
    virtual std::string GetDocumentsFolder() { return {}; }
    // Writes "WorkSpace" / "FileName" to the settings.
    virtual void WriteFileNameSetting(const std::string& fileName) {}
    virtual QMdiArea* GetMdiArea() { return nullptr; }
    // The bar's context menu (menu 180) at a global position.
    virtual void ShowContextMenu(const QPoint& globalPos, QWidget* owner) {}
    virtual bool GetDialogToolTips() { return false; }
};

} // namespace workspace
