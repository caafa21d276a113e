#pragma once
// What both trace objects (the analyzer trace and the serial-link trace)
// do alike on their way out: requests to the instrument, the routing of
// their notifications on the message bus, and the checks of a save.

#include "trace/ITraceCacheOwner.h"
#include "trace/TraceFileFormat.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAddrMnemonic;
class CTraceCacheWorker;
class CTraceJob;
class ITraceDocument;
class ITraceSender;

namespace plat {
class MessageBus;
}

namespace traceobject {

// Builds a device message (data type 0; a payload of null reads as zeros)
// and hands it to the sender; true when it went out.
bool SendRequest(ITraceSender* sender, std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                 const void* payload);

// Posts a note on the bus as it is.
void Post(plat::MessageBus& bus, CTraceNote note);

// Routes a worker's note: WM_TRACE_READY and WM_TRACE_BLOCK_CACHED only
// with a document (they carry the trace's tag); the save results to the
// main window (bit 31 of WM_TRACE_SAVE_DONE's wParam when the document's
// close is pending) and, with a document, as WM_COMMAND to its view; with
// loadedToView, WM_TRACE_LOADED carries the trace's tag for the view too;
// the rest to the main window.
void Route(plat::MessageBus& bus, ITraceDocument* document, std::uint64_t traceId, CTraceNote note,
           bool loadedToView = false);

// Posts WM_TRACE_SAVE_FAILED with the text (none when empty).
void PostSaveFailed(plat::MessageBus& bus, ITraceDocument* document, std::uint64_t traceId, const std::string& text);

// Nobody may write the file (its mode or our access): a read-only file.
bool IsFileReadOnly(const std::string& path);

// Two names of one file (the same device and inode: a hard or symbolic link).
bool IsSameFile(const std::string& a, const std::string& b);

// Why a save cannot start: the box shown (with its caption) and the text
// posted with WM_TRACE_SAVE_FAILED; both empty when it can.
struct SaveRefusal {
    std::string box;
    std::string post;
    bool Refused() const { return !box.empty() || !post.empty(); }
};
// Save over the trace's own file path: a save running, the file gone, read
// only when it was opened, read only now.
SaveRefusal CheckSave(const std::string& path, bool saving, bool readOnlyWhenOpened);
// Save As from source to destination: a save running, the source gone, the
// destination the source itself (by any name), a read-only destination.
SaveRefusal CheckSaveAs(const std::string& source, const std::string& destination, bool saving);

// The job maker of one kind of a trace object's jobs: one per program, set
// by whoever supplies the jobs (tests put their own in).
template <class Maker>
class JobMakerSlot {
public:
    void Set(Maker maker)
    {
        std::lock_guard<std::mutex> guard(lock_);
        maker_ = std::move(maker);
    }
    Maker Get() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return maker_;
    }

private:
    mutable std::mutex lock_;
    Maker maker_;
};

// A trace object's own mnemonics, made from copies; and copies of them
// (what a job takes along).
using OwnedMnemonics = std::vector<std::unique_ptr<CAddrMnemonic>>;
void SetMnemonics(OwnedMnemonics& own, const std::vector<CAddrMnemonic>& mnemonics);
std::vector<CAddrMnemonic> CopyMnemonics(const OwnedMnemonics& own);

// The program-wide slot of one kind of job maker (one per maker type).
template <class Maker>
JobMakerSlot<Maker>& JobMakers()
{
    static JobMakerSlot<Maker> slot;
    return slot;
}

// Where a trace object's notes go: its bus, its document and its tag.
struct NoteRoute {
    plat::MessageBus& bus;
    ITraceDocument* document;
    std::uint64_t traceId;
};

// The job of a trace object's request: the installed maker's when there is
// one, else the program's own (own()).
template <class Maker, class Trace, class Request, class Own>
std::function<std::unique_ptr<CTraceJob>()> JobFor(Trace& trace, const Request& request, Own own)
{
    return [&trace, &request, own]() -> std::unique_ptr<CTraceJob> {
        if (const Maker maker = JobMakers<Maker>().Get())
            return maker(trace, request);
        return own();
    };
}

// A trace object's start of a download: the sender kept, the cache file
// made and the header asked for; then pending is set.
template <class Cache>
bool OpenCacheFile(bool valid, Cache& cache, std::atomic<ITraceSender*>& keptSender, ITraceSender* sender,
                   std::atomic<bool>& pending)
{
    if (!valid || !sender)
        return false;
    keptSender.store(sender);
    if (!cache.CreateTemporaryCache())
        return false;
    pending.store(true);
    return true;
}

// A trace object's opening of a file: the cache opens it, the file's
// mnemonics become the trace's.
template <class Cache>
bool OpenTraceFile(bool valid, Cache& cache, const std::string& path, OwnedMnemonics& mnemonics)
{
    if (!valid || path.empty() || !cache.OpenFile(path))
        return false;
    SetMnemonics(mnemonics, cache.GetFileMnemonics());
    return true;
}

// A save over the trace's own file while the trace lives only in its
// cache file: refused without a box or a text (Save As is the way), true.
bool RefuseCacheOnlySave(const CTraceCacheWorker& cache, const NoteRoute& route);

// The texts of both trace objects' saves and templates.
inline constexpr const char* kSaveErrorCaption = "Trace Save Error";
inline constexpr const char* kSaveAsErrorCaption = "Trace Save As Error";
inline constexpr const char* kNoSaveJobText = "Saving traces is not available in this version of the program";
inline constexpr const char* kTemplateModeText = "The trace template file is not for current sampling mode!";

// Starts the save job that make gives (null when there is none) unless the
// save was refused; otherwise shows the refusal's box (with the caption)
// and posts WM_TRACE_SAVE_FAILED with its text (kNoSaveJobText without a job).
bool StartSaveJob(CTraceCacheWorker& cache, const SaveRefusal& refusal, const char* caption,
                  const std::function<std::unique_ptr<CTraceJob>()>& make, const NoteRoute& route);
// Starts the search job that make gives, unless a search runs; false when none started.
bool StartSearchJob(CTraceCacheWorker& cache, const std::function<std::unique_ptr<CTraceJob>()>& make,
                    const void* receiver, int kind);
// A cache's template result (0 taken, -1 unknown version, -2 another mode:
// the user is told): true when taken.
bool TemplateTaken(int result);

// The box text of a trace file that did not open, with the trace's reason when it gave one.
std::string OpenFailureText(const std::string& path, const std::string& reason);

// A host time as the local calendar's fields (milliseconds 0).
bool LocalSystemTime(std::time_t time, TraceSystemTime& out);

} // namespace traceobject
