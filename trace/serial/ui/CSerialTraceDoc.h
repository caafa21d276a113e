#pragma once
// The serial trace document: it embeds the serial trace object and makes
// itself its document. A ".str" file opens into it (a file the trace
// refuses opens no window); the main frame opens one empty for the upload
// of a PCI Express capture, whose replies reach the trace through it
// (consumer slot 0 of the dispatcher); File > Save and Save As start the
// trace's save job, and it answers the trace's save results (the commands
// 33275 to 33277: a failed or cancelled save gives back the modified flag).

#include "comm/DeviceMessageConsumer.h"
#include "platform/MessageBus.h"
#include "trace/ITraceDocument.h"
#include "trace/TraceRunLink.h"
#include "trace/TraceSaveRange.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceCloseRules.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"

#include <memory>
#include <mutex>
#include <string>

namespace plat { class Archive; }
class CCommDispatcher;
class CSetup;
class CSerialTraceView;
class QDialog;

class CSerialTraceDoc : public uikit::Document, public IDeviceMessageConsumer, public ITraceDocument {
public:
    CSerialTraceDoc();
    ~CSerialTraceDoc() override;

    // The document template of the serial trace (document type 134); frame
    // makes its child frames (the program's own, by default the kit's).
    static std::unique_ptr<uikit::DocTemplate> MakeTemplate(uikit::DocTemplate::FrameFactory frame = {});

    // The run path: a trace taken from the instrument.
    // A new document of the template for an upload (the document opens
    // empty only this way); null when it could not be made.
    static CSerialTraceDoc* OpenForDownload(uikit::DocTemplate& docTemplate);
    // Gives the trace the run setup with its three run selectors.
    void AttachSetup(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer, std::uint32_t third);
    // Gives the trace the two hardware information texts of the run.
    void SetFileNames(const std::string& text1, const std::string& text2);
    // Opens the trace's cache file for the upload through the dispatcher
    // (its request 301 goes out) and shows "Processing trace data..."; the
    // document holds consumer slot 0 of that dispatcher until it goes.
    bool BeginTraceProcessing(CCommDispatcher* dispatcher);
    // The upload was started and its first reply (301) has not come yet.
    bool IsDownloadWaiting() const { return trace_.IsHeaderPending(); }

    CSerialTrace& GetTrace() { return trace_; }
    // The view that takes the trace's view messages: the only one, else the
    // last (null without a view).
    CSerialTraceView* GetSerialTraceView() const;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    // File > Save (path: the document's own file, whole; a read-only file
    // or none makes it Save As) and File > Save As (path empty: the file
    // dialog with the ".str" and ".tra" types, then the Save Trace Packets
    // range with the payload options, as a trace file or as text of the
    // display in use). True when the save started.
    bool DoSave(const std::string& path, bool replace = true) override;
    static constexpr int kTraceFileFilter = 1;
    static constexpr int kTextFileFilter = 2;
    static constexpr const char* kSaveAsErrorCaption = "Trace Save As Error";
    // The trace file the last Save As started to write ("" after a text export).
    const std::string& SavedAsPath() const { return savedAsPath_; }
    static constexpr const char* kSaveRangeCaption = "Save Trace Packets";
    bool OnDeviceMessage(CMessage* message) override;

    bool IsClosePending() const override;
    void SetClosePending(bool pending);

    // ---- Title, trace information, closing during a save ----
    static constexpr unsigned kTraceInfoCommand = 34213;
    static constexpr unsigned kAddressMnemonicsCommand = 34212;
    // The window title: "Current Trace" or the path cut to 30, with the bus,
    // link width, sampling mode and trigger position of the capture's setup.
    std::string BuildTitle(const std::string& path);
    // The chosen sections of the trace information, joined.
    std::string BuildTraceInfoText(bool fileInfo, bool hardwareInfo, bool stamps);
    // Trace Info (34213): the choice, the setup window and the text window.
    void OnTraceInfo();
    // Address Mnemonics (34212): the trace's list edited in the address
    // mnemonics dialog; on OK the trace takes it and the document is modified.
    void OnAddressMnemonics();
    // Reads or writes a trace template file: the shared framing, then the
    // trace's column template. A refused file shows its message and leaves
    // the columns; false then.
    bool SerializeTemplate(plat::Archive& ar);
    // The trace of the instrument (not a file's).
    bool IsCurrentTrace() const;
    bool SaveModified() override;
    void OnCloseDocument() override;
    CSerialTraceCloseRules& GetCloseRules() { return closeRules_; }

private:
    bool OnTraceCommand(std::uintptr_t command);
    CSerialTraceCloseRules::Facts CloseFacts();
    // Runs one of the document's modal dialogs; false when a close arrived
    // meanwhile (the document is then closed: nothing may follow).
    bool RunModalGuarded(QDialog& dialog, int& result);
    void TellViewSaving(bool saving);
    bool OnTraceFileSave();
    bool PromptSaveFileName(std::string& name, bool replace);
    void OnSaveStarted();

    // Slot 0 and the sender of the upload; it outlives the trace's worker
    // (declared before the trace).
    CTraceRunLink runLink_;
    CSerialTrace trace_;
    // The close-pending flag, the modified flag of the running save, the
    // open modal dialog.
    CSerialTraceCloseRules closeRules_;
    QDialog* openDialog_ = nullptr;
    bool saveBinary_ = true;        // the last Save As chose ".str" (else ".tra")
    std::string savedAsPath_;
    std::uint32_t maxPayloadDwords_ = 1;
    bool wrapPayload_ = true;
    CTraceSaveRange saveRange_;     // the last range of Save Trace Packets (unset: the whole trace)
    plat::MessageBus::HandlerId busHandler_ = 0;
};
