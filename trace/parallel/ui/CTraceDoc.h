#pragma once
// The analyzer trace document: it embeds the trace object and makes itself
// its document. A ".trc" file opens into it (a file the trace refuses opens
// no window); device replies of a download reach the trace through it; and
// it answers the trace's save results (the commands 33275 to 33277).

#include "appbase/ui/QuorbitDocument.h"
#include "platform/MessageBus.h"
#include "trace/CQBTrace.h"
#include "trace/ITraceDocument.h"
#include "trace/TraceRunLink.h"
#include "trace/TraceSaveRange.h"
#include "trace/parallel/ui/ITraceDocView.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat { class Archive; }
namespace uikit {
class DocTemplate;
}
class CCommDispatcher;
class CSetup;
class ITraceSender;

class QDialog;

class CTraceDoc : public CQuorbitDocument, public ITraceDocument {
    // ---- The run path: a trace taken from the instrument (CTraceDocRun.cpp) ----
public:
    // A new document of the template for a download (the document opens
    // empty only this way); null when it could not be made.
    static CTraceDoc* OpenForDownload(uikit::DocTemplate& docTemplate);
    // Gives the trace the run setup with its three run selectors.
    void AttachSetup(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer, std::uint32_t third);
    // Gives the trace the two hardware information texts of the run.
    void SetHwInfoTexts(const std::string& text1, const std::string& text2);
    // Opens the trace's cache file for the upload through the dispatcher and
    // shows "Processing trace data..."; the document holds consumer slot 0
    // of that dispatcher until it goes.
    bool BeginTraceDownload(CCommDispatcher* dispatcher);
    // The upload was started and its first reply (301) has not come yet.
    bool IsDownloadWaiting() const { return trace_.IsDownloadPending(); }

private:
    static bool IsNewDownloadAsked();
    // Slot 0 and the sender of the upload; it outlives the trace's worker
    // (declared before the trace).
    CTraceRunLink runLink_;
    // ---- end of the run path ----

public:
    CTraceDoc();
    ~CTraceDoc() override;

    CQBTrace& GetTrace() { return trace_; }

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    bool OnDeviceMessage(CMessage* message) override;

    bool IsClosePending() const override;
    void SetClosePending(bool pending);
    // Remembers the modified flag that a failed or aborted save restores.
    void OnSaveStarted();

private:
    bool OnTraceCommand(std::uintptr_t command);

    CQBTrace trace_;
    mutable std::mutex lock_;   // the close-pending flag
    bool closePending_ = false;
    bool modifiedAtSave_ = false;
    plat::MessageBus::HandlerId busHandler_ = 0;

    // ---- Saving, closing, replies, title, information and templates (CTraceDoc.cpp) ----
public:
    static constexpr unsigned kAddressMnemonicsCommand = 34212;
    static constexpr const char* kAddressMnemonicsCaption = "Address Mnemonics for the Active Trace Document";
    static constexpr unsigned kTraceInfoCommand = 34213;
    static constexpr const char* kSaveAsErrorCaption = "Trace Save As Error";
    static constexpr const char* kCancelSaveQuestion = "Trace is currently being saved.\nDo you really want to cancel saving?";

    // The document's view: the only one, else the main frame's active view
    // when it is one of this document's, else the last; none without views.
    ITraceDocView* GetTraceView() const;
    // Save (with the document's path) or Save As (path empty): the range
    // dialog, then the background save; true when it started.
    bool DoSave(const std::string& path, bool replace = true) override;
    // Command Save: Save As when the file is read-only; remembers the
    // modified flag for a failed save and clears it.
    bool DoTraceFileSave();
    // Command Save As: a trace file or a text export (".trc" or ".tra", by
    // the file dialog's filter) of the lines the range dialog chooses.
    void OnTraceFileSaveAs();
    static constexpr int kTraceFileFilter = 1;
    static constexpr int kTextFileFilter = 2;
    // The trace file the last Save As started to write ("" after a text export).
    const std::string& SavedAsPath() const { return savedAsPath_; }
    // The Save As to path has ended well. A range wrote a copy: the
    // document stays on its trace and the file goes into the recent files.
    // The whole trace: the document goes on in the file with its windows,
    // layout, markers and bookmarks (a capture then leaves its cache file
    // and the upload's consumer slot). false when the document cannot go
    // onto the file; the caller then opens the file anew.
    bool TakeSavedFile(const std::string& path);
    bool SaveModified() override;
    // Closes unless a save runs (the first request marks the close pending,
    // the next asks whether to cancel the save) or a dialog of the document
    // is open (then ended, and the document closes when it returns).
    void OnCloseDocument() override;
    // The window title for the path.
    std::string GetTitleText(const std::string& path);
    // A trace template: its header, then the trace's columns. false (with the
    // message shown) for a refused file; the trace is then unchanged.
    bool SerializeTemplate(plat::Archive& ar);
    // Command Trace Info.
    void OnTraceInfo();
    // Command Address Mnemonics: the trace's list edited in the address
    // mnemonics dialog; on OK the trace takes it and the document is modified.
    void OnAddressMnemonics();
    // The text of the chosen information parts, from the trace file header.
    std::string BuildTraceInfoText(bool fileInfo, bool hardwareInfo, bool stamps);
    // The live upload of the current run, held only in the cache.
    bool IsLiveTrace() const;
    const CTraceSaveRange& GetSaveRange() const { return saveRange_; }
    bool IsDialogOpen() const { return dialogOpen_; }
    // The file dialog of a Save As: a name and the format; true when chosen.
    bool PromptSaveFileName(std::string& name, unsigned titleId);

private:
    void RegisterDocumentCommands();
    // Under the lock: what a close asks for now (OnCloseDocument's steps).
    enum class CloseAction { kClose, kMarkPending, kAskCancel, kEndDialog };
    CloseAction DecideClose();
    // The save-range dialog's answer for Save As; false on Cancel or a close.
    bool RunSaveRangeDialog(std::uint32_t& first, std::uint32_t& last);
    // false when the document went while the dialog ran (nothing may follow)
    bool RunModalGuarded(QDialog& dialog, int& result);
    void CloseAfterSave();

    CTraceSaveRange saveRange_;
    bool binary_ = true;           // the last format chosen: a trace file (else text)
    std::string savedAsPath_;
    bool savedAsWhole_ = false;    // the last Save As covers the whole trace
    bool dialogOpen_ = false;
    QDialog* openDialog_ = nullptr;
    bool closeAfterDialog_ = false;
};
