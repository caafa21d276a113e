#pragma once
// The analyzer trace document: it embeds the trace object and makes itself
// its document. A ".trc" file opens into it (a file the trace refuses opens
// no window); device replies of a download reach the trace through it; and
// it answers the trace's save results (the commands 33275 to 33277).

#include "comm/DeviceMessageConsumer.h"
#include "platform/MessageBus.h"
#include "trace/CQBTrace.h"
#include "trace/ITraceDocument.h"
#include "uikit/Document.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace uikit {
class DocTemplate;
}
class CCommDispatcher;
class CSetup;
class ITraceSender;

class CTraceDoc : public uikit::Document, public IDeviceMessageConsumer, public ITraceDocument {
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
    // File > Save As of the whole trace: a trace file or (binary false) a text export.
    bool SaveWholeTraceAs(const std::string& path, bool binary);
    // Asks for the name and the kind (".trc" or ".tra") and saves.
    void OnFileSaveAs();
    static constexpr int kTraceFileFilter = 1;
    static constexpr int kTextFileFilter = 2;

private:
    static bool IsNewDownloadAsked();
    bool RegisterRunCommands();
    // Sends the trace's requests through the dispatcher; it outlives the
    // trace's worker (declared before the trace).
    class CDispatcherTraceSender;
    struct CRunLink {
        CCommDispatcher* dispatcher = nullptr;
        IDeviceMessageConsumer* self = nullptr;
        std::unique_ptr<ITraceSender> sender;
        CRunLink();
        ~CRunLink();   // gives slot 0 back when the document holds it
    };
    CRunLink runLink_;
    bool runCommands_ = RegisterRunCommands();
    // ---- end of the run path ----

public:
    CTraceDoc();
    ~CTraceDoc() override;

    // The document template of the analyzer trace (document type 133).
    static std::unique_ptr<uikit::DocTemplate> MakeTemplate();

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
};
