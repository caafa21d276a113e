/*
 * Default host answers passed on to uikit: an unknown template gives no document, and without an
 * application object the save question counts as agreed.
 */
#include "panes/workspace/ui/WorkSpaceHost.h"

#include "uikit/DocTemplate.h"
#include "uikit/Document.h"
#include "uikit/WinApp.h"

namespace workspace {

uikit::Document* IWorkSpaceHost::NewDocument(unsigned templateId)
{
    uikit::DocTemplate* t = GetDocTemplate(templateId);
    return t ? t->OpenDocumentFile({}) : nullptr;
}

bool IWorkSpaceHost::SaveAllModified()
{
    uikit::WinApp* app = uikit::WinApp::Instance();
    return app ? app->SaveAllModified() : true;
}

} // namespace workspace
