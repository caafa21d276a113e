/*
 * Turns what the trace objects ask for or report into device messages, bus messages and save or
 * search jobs. Checks of a save come first and yield a SaveRefusal; StartSaveJob either starts a
 * job on the cache worker or turns that refusal into a box and a failure note. Failure notes go
 * through Route, which decides by message number whether a view hears of them, and through Post,
 * which puts them on the bus. The functions keep no state of their own: the cache, bus, document
 * and mnemonics all come from the caller.
 */
#include "trace/TraceObjectSupport.h"

#include "comm/Message.h"
#include "model/CAddrMnemonic.h"
#include "platform/Files.h"
#include "platform/MessageBus.h"
#include "platform/Text.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "trace/CTraceCacheWorker.h"
#include "trace/ITraceDocument.h"
#include "trace/ITraceSender.h"
#include "trace/TraceMessages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>

namespace traceobject {

bool SendRequest(ITraceSender* sender, std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                 const void* payload)
{
    // A message that cannot be built counts as not sent. With a null payload and a length of 8,
    // eight zero bytes go out.
    if (!sender)
        return false;
    CMessage* message = nullptr;
    try {
        message = new CMessage(command, busType, length, payload, 0);
        if (!payload && length)
            std::memset(message->GetPayload(), 0, length);
    } catch (const std::exception&) {
        return false;
    }
    // Nothing here deletes the message after this call, so disposing of it is left to the sender,
    // also when it returns false; CDispatcherTraceSender without a dispatcher does so.
    return sender->SendMessage(&message);
}

// The note is taken by value and its text and data are moved on, so the caller's note is spent
// once it has been moved in here.
void Post(plat::MessageBus& bus, CTraceNote note)
{
    plat::BusMessage message;
    message.id = note.message;
    message.wParam = note.wParam;
    message.lParam = note.lParam;
    message.text = std::move(note.text);
    message.data = std::move(note.data);
    bus.Post(std::move(message));
}

void Route(plat::MessageBus& bus, ITraceDocument* document, std::uint64_t traceId, CTraceNote note,
           bool loadedToView)
{
    // Makes a second, separate note for the view, since the original is moved away when posted. It
    // carries only the number, wParam and the tag, not the text.
    auto tagged = [traceId](std::uint32_t id, std::uintptr_t wParam) {
        auto tag = std::make_shared<CTraceMessageTag>();
        tag->traceId = traceId;
        CTraceNote copy;
        copy.message = id;
        copy.wParam = wParam;
        copy.data = MakeTraceMessageData(std::move(tag));
        return copy;
    };
    switch (note.message) {
    case WM_TRACE_READY:
    case WM_TRACE_BLOCK_CACHED:
        // Without a document there is no view to tell, so the note is dropped.
        if (document)
            Post(bus, std::move(note));
        return;
    case WM_TRACE_LOADED:
        // One message serves both: the main window takes any, the view its
        // own trace's (by the tag).
        if (loadedToView && document && !note.data) {
            // Data the worker already attached is kept; the tag is added only to a note without
            // any.
            auto tag = std::make_shared<CTraceMessageTag>();
            tag->traceId = traceId;
            note.data = MakeTraceMessageData(std::move(tag));
        }
        Post(bus, std::move(note));
        return;
    case WM_TRACE_SAVE_DONE:
    case WM_TRACE_SAVE_FAILED:
    case WM_TRACE_SAVE_ABORTED: {
        // The flag is or-ed in, so the lower bits of wParam survive: 0 becomes 0x80000000. It must
        // be set before the note is moved into Post.
        if (note.message == WM_TRACE_SAVE_DONE && document && document->IsClosePending())
            note.wParam |= 0x80000000u;
        // Kept apart because the note is moved from before the view's WM_COMMAND is made, whose
        // wParam is this number, such as 33275 for a finished save.
        const std::uint32_t id = note.message;
        Post(bus, std::move(note));
        if (document)
            Post(bus, tagged(plat::WM_COMMAND, id));
        return;
    }
    default:
        Post(bus, std::move(note));
        return;
    }
}

// Goes through Route rather than Post so that an open view also gets its WM_COMMAND. An empty text
// leaves the message's text null.
void PostSaveFailed(plat::MessageBus& bus, ITraceDocument* document, std::uint64_t traceId, const std::string& text)
{
    CTraceNote note;
    note.message = WM_TRACE_SAVE_FAILED;
    if (!text.empty())
        note.text = std::make_unique<std::string>(text);
    Route(bus, document, traceId, std::move(note));
}

// Replaces the whole list: pointers to the earlier mnemonics are invalid afterwards.
void SetMnemonics(OwnedMnemonics& own, const std::vector<CAddrMnemonic>& mnemonics)
{
    own.clear();
    for (const CAddrMnemonic& m : mnemonics)
        own.push_back(std::make_unique<CAddrMnemonic>(m));
}

// Every entry is dereferenced, so the list must hold no null; SetMnemonics adds none.
std::vector<CAddrMnemonic> CopyMnemonics(const OwnedMnemonics& own)
{
    std::vector<CAddrMnemonic> copies;
    copies.reserve(own.size());
    for (const auto& m : own)
        copies.push_back(*m);
    return copies;
}

bool StartSaveJob(CTraceCacheWorker& cache, const SaveRefusal& refusal, const char* caption,
                  const std::function<std::unique_ptr<CTraceJob>()>& make, const NoteRoute& route)
{
    // Starts as the refusal's text and is replaced only when no job could be made. If the cache
    // itself declines the job, this is still empty and the failure goes out without text.
    std::string post = refusal.post;
    bool ok = false;
    // The maker runs only for a save that passed its checks, so a refused save never builds a job.
    if (!refusal.Refused()) {
        std::unique_ptr<CTraceJob> job = make();
        if (!job)
            post = kNoSaveJobText;
        else
            ok = cache.StartSave(std::move(job));
    }
    if (!ok) {
        if (!refusal.box.empty())
            ISequencerPrompt::Show(caption, refusal.box);
        PostSaveFailed(route.bus, route.document, route.traceId, post);
    }
    return ok;
}

// True means the failure is already posted and the caller must stop there, without posting
// another.
bool RefuseCacheOnlySave(const CTraceCacheWorker& cache, const NoteRoute& route)
{
    if (!cache.IsTemporary())
        return false;
    PostSaveFailed(route.bus, route.document, route.traceId, {});
    return true;
}

bool StartSearchJob(CTraceCacheWorker& cache, const std::function<std::unique_ptr<CTraceJob>()>& make,
                    const void* receiver, int kind)
{
    // Asked before the maker runs, so no job is built in vain. Unlike a save, a search that does
    // not start posts nothing; the caller learns it from the result alone.
    if (cache.HasSearchJob())
        return false;
    std::unique_ptr<CTraceJob> job = make();
    return job && cache.StartSearch(std::move(job), receiver, kind);
}

// Only -2 brings up a box; -1 gives false silently.
bool TemplateTaken(int result)
{
    if (result == -2)
        ISequencerPrompt::Show("", kTemplateModeText);
    return result == 0;
}

bool IsFileReadOnly(const std::string& path)
{
    // A file that cannot be examined counts as not read only, which is why the save checks ask for
    // its existence first.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // Mode 0444 is read only by its bits, even for a user whose access check would pass; mode 0644
    // owned by somebody else is caught by the access check.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool IsSameFile(const std::string& a, const std::string& b) { return plat::IsSameFile(a, b); }

// The first reason that applies wins, so a file that is both gone and was opened read only is
// reported as gone.
SaveRefusal CheckSave(const std::string& path, bool saving, bool readOnlyWhenOpened)
{
    SaveRefusal r;
    if (saving) {
        r.box = "Cannot save trace file.\nSave operation currently in progress!";
        r.post = "Save operation currently in progress!";
    } else if (!plat::FileExists(path)) {
        r.box = plat::Format("Cannot save trace file %s\nFile does not exist!", path.c_str());
        r.post = "File does not exist!";
    } else if (readOnlyWhenOpened) {
        r.box = plat::Format("Cannot save trace file %s\nFile was read only when opened!", path.c_str());
        r.post = "File was read only when opened!";
    } else if (IsFileReadOnly(path)) {
        r.box = plat::Format("Cannot save trace file %s\nFile is read only!", path.c_str());
        r.post = "File is read only!";
    }
    return r;
}

SaveRefusal CheckSaveAs(const std::string& source, const std::string& destination, bool saving)
{
    SaveRefusal r;
    if (saving) {
        r.box = "Cannot save trace file.\nSave operation currently in progress!";
        r.post = "Save operation currently in progress!";
    } else if (!plat::FileExists(source)) {
        r.box = plat::Format("Cannot save trace file %s\nFile does not exist!", source.c_str());
        r.post = "Source file does not exist!";
    } else if (destination == source || IsSameFile(destination, source)) {
        r.box = plat::Format("Cannot save trace file as %s\nDestination and source file names are equal!",
                             destination.c_str());
        r.post = "Destination and source file names are equal!";
    } else if (plat::FileExists(destination) && IsFileReadOnly(destination)) {
        r.box = plat::Format("Cannot save trace file as %s\nDestination file is read only!", destination.c_str());
        r.post = "Destination file is read only!";
    }
    return r;
}

std::string OpenFailureText(const std::string& path, const std::string& reason)
{
    std::string text = plat::Format("Cannot open the trace file %s", path.c_str());
    if (!reason.empty())
        text += ":\n" + reason;
    return text;
}

bool LocalSystemTime(std::time_t time, TraceSystemTime& out)
{
    std::tm local {};
    if (!::localtime_r(&time, &local))
        return false;
    // The C calendar counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    // Weekdays start with 0 for Sunday in both. On failure out is left untouched.
    out.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    out.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    out.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    out.day = static_cast<std::uint16_t>(local.tm_mday);
    out.hour = static_cast<std::uint16_t>(local.tm_hour);
    out.minute = static_cast<std::uint16_t>(local.tm_min);
    out.second = static_cast<std::uint16_t>(local.tm_sec);
    out.milliseconds = 0;
    return true;
}

} // namespace traceobject
