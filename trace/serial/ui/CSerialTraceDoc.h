#pragma once
// The serial trace document: it embeds the serial trace object and makes
// itself its document. A ".str" file opens into it (a file the trace
// refuses opens no window); device replies of an upload reach the trace
// through it; and it answers the trace's save results (the commands 33275
// to 33277).

#include "comm/DeviceMessageConsumer.h"
#include "platform/MessageBus.h"
#include "trace/ITraceDocument.h"
#include "trace/serial/CSerialTrace.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"

#include <memory>
#include <mutex>
#include <string>

class CSerialTraceView;

class CSerialTraceDoc : public uikit::Document, public IDeviceMessageConsumer, public ITraceDocument {
public:
    CSerialTraceDoc();
    ~CSerialTraceDoc() override;

    // The document template of the serial trace (document type 134); frame
    // makes its child frames (the program's own, by default the kit's).
    static std::unique_ptr<uikit::DocTemplate> MakeTemplate(uikit::DocTemplate::FrameFactory frame = {});

    CSerialTrace& GetTrace() { return trace_; }
    // The view that takes the trace's view messages: the only one, else the
    // last (null without a view).
    CSerialTraceView* GetSerialTraceView() const;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    bool OnDeviceMessage(CMessage* message) override;

    bool IsClosePending() const override;
    void SetClosePending(bool pending);

private:
    bool OnTraceCommand(std::uintptr_t command);

    CSerialTrace trace_;
    mutable std::mutex lock_;   // the close-pending flag
    bool closePending_ = false;
    plat::MessageBus::HandlerId busHandler_ = 0;
};
