// The serial trace view's field templates: Load, Save and Load Default
// Template, and the default template of a trace from the instrument (read
// when it is first shown, written when its view closes).
#include "trace/serial/ui/CSerialTraceView.h"

#include "appbase/FrameServices.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "trace/TraceTemplateFile.h"
#include "trace/ui/TraceTemplateDialogs.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

// Moves a serial trace's field layout between the grid, the trace and template files. The menu
// handlers get a path from the user, LoadTemplateFile and SaveTemplateFile run the document's
// SerializeTemplate on that file, and RebuildColumnsFromTrace then brings the grid in line with
// the trace. The default template goes through the same two file methods, with a path made from
// the bus and sampling mode names instead of a prompt. Loading a file changes the trace but not
// the grid, so whoever loads while the displays are up has to rebuild the columns afterwards. The
// three commands stay disabled until displaysReady_ is set.
void CSerialTraceView::RegisterTemplateCommands()
{
    OnCommand(res::ID_TRACE_LOAD_TEMPLATE, [this] { OnLoadTemplate(); });
    OnCommand(res::ID_TRACE_SAVE_TEMPLATE, [this] { OnSaveTemplate(); });
    OnCommand(res::ID_TRACE_LOAD_DEFAULT_TEMPLATE, [this] { OnLoadDefaultTemplate(); });
    for (res::Id id : {res::ID_TRACE_LOAD_TEMPLATE, res::ID_TRACE_SAVE_TEMPLATE, res::ID_TRACE_LOAD_DEFAULT_TEMPLATE})
        uikit::CommandTarget::OnUpdate(id, [this](uikit::CmdUI& ui) { ui.Enable(displaysReady_); });
}

bool CSerialTraceView::ChooseTemplateFile(std::string& path, bool open)
{
    return PromptTraceTemplateFile(window(), path, open);
}

bool CSerialTraceView::LoadTemplateFile(const std::string& path)
{
    CSerialTraceDoc* doc = SerialDocument();
    // The same SerializeTemplate serves loading and saving; the archive that RunTraceTemplateFile
    // opens carries the direction, chosen by the true here and the false in SaveTemplateFile.
    return doc && RunTraceTemplateFile(window(), path, true,
                                       [doc](plat::Archive& ar) { return doc->SerializeTemplate(ar); });
}

bool CSerialTraceView::SaveTemplateFile(const std::string& path)
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return false;
    // The file is written from the trace, not from the grid, so the layout on screen has to be
    // stored there first or the file would hold an older one.
    StoreLayoutInTrace();
    return RunTraceTemplateFile(window(), path, false, [doc](plat::Archive& ar) { return doc->SerializeTemplate(ar); });
}

void CSerialTraceView::RebuildColumnsFromTrace()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || !displaysReady_)
        return;
    // Held off while the column sets are empty. The early return stands before this line, so
    // updates are switched on again on every path.
    setUpdatesEnabled(false);
    const SerialTraceInfo_T info = doc->GetTrace().GetTraceInfo();
    grid_->ClearColumnSet(serialgrid::kDataDisplay);
    grid_->ClearColumnSet(serialgrid::kLaneDisplay);
    grid_->LoadColumnsFromTrace(serialgrid::LaneTemplateOfWidth(static_cast<int>(info.linkWidth)));
    // The packet view leaves the grid's mode alone. In the data view column 0 keeps its width and
    // the rest are fitted: with 5 columns, 1 to 4.
    if (viewType_ != kPacketView) {
        grid_->SetMode(viewType_, gridSource_.get());
        if (viewType_ == kDataView && grid_->GetNumberCols() > 1)
            grid_->FitColumnsToTrace(1, grid_->GetNumberCols() - 1);
    }
    setUpdatesEnabled(true);
    grid_->RedrawAll();
}

void CSerialTraceView::OnLoadTemplate()
{
    std::string path;
    if (ChooseTemplateFile(path, true) && LoadTemplateFile(path))
        RebuildColumnsFromTrace();
}

void CSerialTraceView::OnSaveTemplate()
{
    std::string path;
    if (ChooseTemplateFile(path, false))
        SaveTemplateFile(path);
}

void CSerialTraceView::OnLoadDefaultTemplate()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return;
    // Resets the fields in the trace itself; no template file is read or changed here.
    doc->GetTrace().ResetPacketFields();
    RebuildColumnsFromTrace();
}

std::string CSerialTraceView::DefaultTemplatePath() const
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return {};
    CSerialTrace& trace = doc->GetTrace();
    const CModelDefinition* model = trace.GetModelDefinition();
    if (!model)
        return {};
    std::uint32_t subSetup = 0, sequencer = 0, events = 0;
    // The lock covers the run information while it is read; afterwards only the copied numbers and
    // the null test are used.
    trace.Lock();
    const bool hasSetup = trace.GetRunInfo(subSetup, sequencer, events) != nullptr;
    trace.Unlock();
    // Without run information the trace's own sampling mode picks the name.
    if (!hasSetup)
        subSetup = trace.GetTraceInfo().samplingMode;
    return TraceDefaultTemplatePath(appbase::FrameServices().GetTemplatesFolder(true), model->GetBusName(),
                                    model->GetSamplingModeName(static_cast<int>(subSetup)));
}

void CSerialTraceView::ReadDefaultTemplate()
{
    const std::string path = DefaultTemplatePath();
    // A missing file is no error: the trace keeps the fields it has.
    if (!path.empty() && plat::FileExists(path))
        LoadTemplateFile(path);
}

void CSerialTraceView::WriteDefaultTemplate()
{
    CSerialTraceDoc* doc = SerialDocument();
    // Nothing is written unless saving on close is on and the document holds the current trace.
    if (!doc || !saveTemplateOnClose_ || !doc->IsCurrentTrace())
        return;
    const std::string path = DefaultTemplatePath();
    if (!path.empty())
        SaveTemplateFile(path);
}
