/*
 * Keeps one analyzer setup in memory and moves it between new documents, setup and template files,
 * the .ast export and the views. The editing interfaces point at setup_, so each path that brings
 * in another setup assigns into that object and never replaces it. New documents size the view
 * state from the setup just taken, so the setup must come first. Saving either goes through the
 * base document or branches off to the export, which needs a view to build the image. Run status
 * messages are decoded and passed to the host.
 */
#include "setup/ui/CSetupDoc.h"

#include "app/DocumentFileName.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "setup/analyzer/AnalyzerRunStatus.h"
#include "setup/analyzer/DownloadImage.h"
#include "setup/analyzer/SetupBusType.h"
#include "setup/analyzer/SetupFile.h"
#include "setup/analyzer/SetupFileError.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/SetupDocHost.h"
#include "setup/ui/SetupDocumentFile.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/WinApp.h"
#include "uikit/MdiFrame.h"

#include <QApplication>

#include <ctime>

namespace {

// The name the chosen filter gives: the export keeps an .ast name, every
// other filter makes it a setup file.
std::string SetupSavePath(const std::string& chosen, int filter)
{
    // Every filter but the export asks for .stp, "All Files" included.
    const std::string wanted = filter == CSetupDoc::kApiFilter ? ".ast" : ".stp";
    const std::string ext = plat::ExtensionOf(chosen);
    if (plat::EqualsNoCase(ext, wanted))
        return chosen;
    // The export appends and the setup filters replace: "run.txt" becomes "run.txt.ast" for the
    // export but "run.stp" otherwise. A name without an extension just gains one.
    if (filter == CSetupDoc::kApiFilter)
        return chosen + wanted;
    return chosen.substr(0, chosen.size() - ext.size()) + wanted;
}

} // namespace

CSetupDoc::CSetupDoc() = default;

// Gives up the slot while setup_ and the interfaces still exist, since members are destroyed only
// after this body.
CSetupDoc::~CSetupDoc() { setupdoc::ReleaseConsumerSlot(kConsumerSlot, this); }

CSetupView* CSetupDoc::GetSetupView() const
{
    // The first view of the right type wins. The result is null while none is attached, so callers
    // have to test it.
    for (uikit::View* v : Views())
        if (auto* view = dynamic_cast<CSetupView*>(v))
            return view;
    return nullptr;
}

bool CSetupDoc::OnNewDocument()
{
    if (!uikit::Document::OnNewDocument() || !setupdoc::NewSetupForBoard(setup_))
        return false;
    // Made after the setup is filled, because the layout is sized by its count of sub-setups.
    viewState_ = CSetupViewState(setup_.GetSubSetupCount());
    return true;
}

bool CSetupDoc::NewFromSetup(const CSetup& setup)
{
    // The model definition is tested first, so a setup without one is refused before the base
    // class starts a new document.
    if (!setup.GetModelDefinition() || !uikit::Document::OnNewDocument())
        return false;
    setup_ = setup;
    viewState_ = CSetupViewState(setup_.GetSubSetupCount());
    return true;
}

bool CSetupDoc::OnOpenDocument(const std::string& path) { return setupdoc::OpenDocument(*this, path); }

void CSetupDoc::Serialize(plat::Archive& ar)
{
    // A true result marks viewState_ as read from a file; false leaves the flag as it was.
    if (setupdoc::SerializeSetupFile(ar, setup_, viewState_, GetSetupView(), &setup::StoreSetupFile,
                                     &setup::LoadSetupFile))
        viewStateLoaded_ = true;
}

bool CSetupDoc::SerializeTemplate(plat::Archive& ar)
{
    // Only setup_ is handed to the two callbacks, so a template takes no part in the view layout.
    return setupdoc::SerializeTemplateFile(ar, [this](plat::Archive& a) { setup::StoreTemplateFile(a, setup_); },
                                           [this](plat::Archive& a) { setup::LoadTemplateFile(a, setup_); });
}

bool CSetupDoc::DoSave(const std::string& path, bool replace)
{
    // An empty path means the user is asked; a given path is saved to as it stands, with no change
    // of extension.
    std::string target = path;
    int filter = kSetupFilter;
    if (target.empty()) {
        std::string proposed = GetPathName();
        if (proposed.empty())
            proposed = app::ProposeDocumentFileName(GetTitle(), ".stp");
        uikit::FileDialogRequest request;
        request.title = replace ? "Save As" : "Save Copy As";
        // The host's folder is a fallback for a proposal that is a bare name; a document already
        // saved in a folder proposes that one.
        if (ISetupDocHost* host = ISetupDocHost::Get(); host && plat::FolderOf(proposed).empty())
            request.folder = host->GetDocumentsFolder();
        request.fileName = proposed;
        request.filters = {{"Analyzer Setup Files (*.stp)", "*.stp"},
                           {"Analyzer Setup API Files (*.ast)", "*.ast"},
                           {"All Files (*.*)", "*.*"}};
        request.defaultExtension = "stp";
        request.open = false;
        request.pathMustExist = true;
        const uikit::FileDialogResult result = uikit::RunFileDialog(request, setupdoc::BoxParent());
        if (!result.accepted)
            return false;
        filter = result.filterIndex;
        target = SetupSavePath(result.path, filter);
        // Leaves before OnSaveDocument and SetPathName, so an export never becomes the document's
        // own file.
        if (filter == kApiFilter)
            return ExportApiFile(target);
    }
    // Has to be asked before saving, because afterwards a partly written new file looks the same
    // as an older one.
    const bool existed = plat::FileExists(target);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(target);
    QApplication::restoreOverrideCursor();
    if (!saved) {
        // Removes only what this failed attempt created: a file that was there before, or a path
        // given by the caller, is left in place.
        if (path.empty() && !existed)
            plat::RemoveFile(target);
        return false;
    }
    // With replace false the document keeps its former path and the target is merely a copy.
    if (replace)
        SetPathName(target);
    return true;
}

bool CSetupDoc::ExportApiFile(const std::string& path)
{
    std::vector<std::uint8_t> image;
    // Stands as the reason when there is no view; otherwise BuildDownloadImage gets the string to
    // put its own reason in.
    std::string error = "The setup has no view to build its download image.";
    CSetupView* view = GetSetupView();
    if (!view || !view->BuildDownloadImage(image, error)) {
        uikit::MessageBox(plat::Format("No download image can be built, so no API file was written.\n%s",
                                       error.c_str()),
                          {}, uikit::MB_ICONERROR, setupdoc::BoxParent());
        return false;
    }
    const std::string line = setup::AnalyzerApiLine(setup_.GetBusType(), image);
    if (!plat::WriteFileAtomic(path, line)) {
        uikit::MessageBox(plat::Format("Failed to save document %s.", path.c_str()), {}, uikit::MB_ICONERROR,
                          setupdoc::BoxParent());
        return false;
    }
    return true;
}

void CSetupDoc::SetSetup(const CSetup& setup, int tab, int sequencer, int eventRow)
{
    setup_ = setup;
    if (CSetupView* view = GetSetupView()) {
        // The view is refreshed first so that the position is looked up in the new setup and not
        // in the old one.
        view->Refresh();
        view->SelectPosition(tab, sequencer, eventRow);
    }
    UpdateAllViews();
}

bool CSetupDoc::OnDeviceMessage(CMessage* message)
{
    // Each false return leaves the message with the caller; only a true return means it was
    // deleted here.
    if (!message || message->GetCommand() != kRunStatusCommand)
        return false;
    const std::optional<int> state = setup::AnalyzerStateFromPayload(message->GetPayload(), message->GetPayloadLength());
    if (!state)
        return false;
    const setup::AnalyzerRunStatus status = setup::DescribeAnalyzerState(*state);
    if (ISetupDocHost* host = ISetupDocHost::Get()) {
        host->SetAnalyzerState(*state);
        // A state without stamps leaves the host's run times alone.
        if (status.stamps != setup::kStampNone)
            host->StampRun(status.stamps, static_cast<std::int64_t>(std::time(nullptr)));
        host->SetStatusPaneColor(5, status.indicator, 4);
        host->AddStatusLog(status.error ? 2 : 0, status.logText);
        host->SetStatusBitmap(0, status.indicator);
        host->SetCurrentStatus(0, status.error ? 2 : 0, status.shortText);
        if (status.showTrace)
            host->ShowTrace();
        host->SetLinkWatch(false);
    }
    // Reached without a host too: a decoded status counts as taken, and the caller must not touch
    // the message after true.
    delete message;
    return true;
}
