#include "trace/ui/TraceTemplateDialogs.h"

#include "appbase/FrameServices.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

bool PromptTraceTemplateFile(QWidget* parent, std::string& path, bool open)
{
    uikit::FileDialogRequest request;
    request.title = open ? "Load Template" : "Save Template";
    request.folder = appbase::FrameServices().GetTemplatesFolder(true);
    request.fileName = path;
    request.filters = {{"Field Template Files (*.tpl)", "*.tpl"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "tpl";
    request.open = open;
    request.fileMustExist = open;
    request.pathMustExist = true;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, parent);
    if (!result.accepted)
        return false;
    path = result.path;
    return true;
}

bool RunTraceTemplateFile(QWidget* parent, const std::string& path, bool load,
                          const TraceTemplateSerializer& serialize)
{
    const CTraceTemplateOutcome outcome =
        load ? LoadTraceTemplateFile(path, serialize) : SaveTraceTemplateFile(path, serialize);
    if (!outcome.error.empty())
        uikit::MessageBox(outcome.error, {}, uikit::MB_ICONERROR, parent);
    return outcome.Ok();
}
