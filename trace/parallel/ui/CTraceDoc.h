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

#include <memory>
#include <mutex>
#include <string>

namespace uikit {
class DocTemplate;
}

class CTraceDoc : public uikit::Document, public IDeviceMessageConsumer, public ITraceDocument {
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
