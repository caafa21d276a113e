#include "appbase/ui/QuorbitDocument.h"

#include "appbase/DocumentFileName.h"
#include "appbase/FrameServices.h"
#include "resources/ResourceIds.h"
#include "platform/Files.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiFrame.h"
#include "uikit/WinApp.h"

#include <QApplication>

CQuorbitDocument::CQuorbitDocument()
    : creatorWindow_(uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr) {}

CQuorbitDocument::~CQuorbitDocument() = default;

bool CQuorbitDocument::OnNewDocument() { return uikit::Document::OnNewDocument(); }

bool CQuorbitDocument::OnDeviceMessage(CMessage*) { return false; }

bool CQuorbitDocument::DoSave(const std::string& path, bool replace) {
    std::string newName = path;
    if (newName.empty()) {
        newName = GetPathName();
        if (newName.empty() && replace) {
            const std::string ext =
                GetDocTemplate() ? GetDocTemplate()->GetDocString(res::DocString::FilterExt) : std::string();
            newName = app::ProposeDocumentFileName(GetTitle(), ext);
        }
        constexpr unsigned kHideReadOnly = 0x4;
        constexpr unsigned kPathMustExist = 0x800;
        if (!appbase::FrameServices().PromptFileName(newName, replace ? res::IDS_SAVEFILE : res::IDS_SAVEFILECOPY,
                                                     kHideReadOnly | kPathMustExist, false,
                                                     GetDocTemplate() ? GetDocTemplate()->Id() : 0))
            return false;
    }
    const bool existed = plat::FileExists(newName);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(newName);
    QApplication::restoreOverrideCursor();
    if (!saved) {
        // A file that the failed save left under the new name goes again.
        if (path.empty() && !existed) plat::RemoveFile(newName);
        return false;
    }
    if (replace) SetPathName(newName);
    return true;
}
