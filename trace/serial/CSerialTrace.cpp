/*
 * Nearly every call forwards to cache_, and valid_ decides whether it may: the constructor sets it
 * once, and without it calls return an empty, null or false result or do nothing. Requests go out
 * through sender_, and OnDeviceMessage queues the replies for the cache. View settings, times and
 * stamps are edits of the cache's file header, which GetTraceInfo reads back with positions
 * counted from the first saved packet. Saves and searches are built as jobs here and handed to the
 * cache. The destructor closes the read gate before it shuts the cache down.
 */
#include "trace/serial/CSerialTrace.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/MessageBus.h"
#include "platform/Text.h"
#include "model/CAddrMnemonic.h"
#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "trace/ITraceDocument.h"
#include "trace/TraceMessages.h"
#include "trace/TraceObjectSupport.h"
#include "trace/serial/CSerialTraceSave.h"
#include "trace/serial/CSerialTraceSearch.h"

#include <cstring>

// The maker goes into a store picked by its type alone and not into a trace object; StartSaveJob
// names the same type when it asks for a job.
void CSerialTrace::SetSaveJobMaker(SaveJobMaker maker)
{
    traceobject::JobMakers<SaveJobMaker>().Set(std::move(maker));
}

void CSerialTrace::SetSearchJobMaker(SearchJobMaker maker)
{
    traceobject::JobMakers<SearchJobMaker>().Set(std::move(maker));
}

CSerialTrace::CSerialTrace(plat::MessageBus* bus, bool startWorker)
    : bus_(bus ? *bus : plat::MessageBus::Main())
{
    // With startWorker false the cache is never started, so the trace stays invalid for its whole
    // life. A failed Start has the same effect, and callers see it only through the empty results.
    valid_ = startWorker && cache_.Start(this);
}

CSerialTrace::~CSerialTrace()
{
    {
        // A reader of the records (the link time line's worker) finishes its
        // read; later ones fail.
        const std::unique_lock<std::shared_mutex> gate(readGate_->lock);
        // The flag is changed under the exclusive lock, which waits for shared holders to leave.
        // The block then ends so the lock is free again: a reader arriving during the shutdown
        // below can enter, see the closed gate and give up instead of blocking.
        readGate_->open = false;
    }
    mnemonics_.clear();
    // The worker ends (and reports) while everything it uses is still here.
    cache_.Shutdown();
}

CModelDefinition* CSerialTrace::GetModelDefinition() const
{
    return valid_ ? cache_.GetModelDefinition() : nullptr;
}

// ---- Taking a trace --------------------------------------------------------------------

bool CSerialTrace::OpenCacheFile(ITraceSender* sender)
{
    // headerPending_ is handed over together with the new sender; OnDeviceMessage lowers it when
    // HOST_CMD_TRACE_301 arrives.
    return traceobject::OpenCacheFile(valid_, cache_, sender_, sender, headerPending_);
}

bool CSerialTrace::OpenFile(const std::string& path)
{
    return traceobject::OpenTraceFile(valid_, cache_, path, mnemonics_);
}

// True means the message has been taken over and the caller must not use or free it. False, for a
// null message, an invalid trace or another command, leaves it with the caller.
bool CSerialTrace::OnDeviceMessage(CMessage* message)
{
    if (!message || !valid_)
        return false;
    switch (message->GetCommand()) {
    case HOST_CMD_TRACE_301:
        // Lowered before the message is queued, so the wait for the header is already over when
        // the cache gets to the reply. The case then falls through because both commands are
        // queued the same way.
        headerPending_.store(false);
        [[fallthrough]];
    case HOST_CMD_TRACE_305:
        cache_.QueueReply(message);   // owns it from here, queued or not
        return true;
    default:
        return false;
    }
}

bool CSerialTrace::SendDeviceMessage(std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                                     const void* payload)
{
    // Held for the whole request, so requests from several threads go out one after another. The
    // sender is loaded under the lock, at the time of sending.
    std::lock_guard<std::mutex> guard(sendLock_);
    return traceobject::SendRequest(sender_.load(), command, busType, length, payload);
}

void CSerialTrace::PostTraceMessage(CTraceNote note)
{
    // The document is loaded anew for each note, so a note goes with the document set at that
    // moment. The trace id goes along with it, which PostToMainWindow does without.
    traceobject::Route(bus_, document_.load(), GetTraceId(), std::move(note), true);
}

void CSerialTrace::PostToMainWindow(CTraceNote note)
{
    traceobject::Post(bus_, std::move(note));
}

// ---- Trace information and view settings ------------------------------------------------

SerialTraceInfo_T CSerialTrace::GetTraceInfo()
{
    SerialTraceInfo_T info;
    if (!valid_)
        return info;
    // All fields below come from this one local copy, so a header edit made meanwhile cannot mix
    // old and new values in the result.
    const CSerialTraceFileHeader h = cache_.GetHeader();
    info.majorVersion = h.GetMajorVersion();
    info.minorVersion = h.GetMinorVersion();
    info.busType = h.GetBusType();
    info.packetCount = h.GetPacketCount();
    info.firstSavedPacket = h.GetFirstSavedPacket();
    // Header positions count from the start of the trace, the reported ones from the first saved
    // packet: trigger position 1500 with first saved packet 1000 gives 500. viewIndex below is
    // derived the same way.
    info.triggerIndex = h.GetTriggerPosition() - h.GetFirstSavedPacket();
    // The 64-bit tick count is split into two halves: 0x100000005 gives low 5 and high 1.
    info.triggerTimeLow = static_cast<std::uint32_t>(h.GetTriggerTimeTicks());
    info.triggerTimeHigh = static_cast<std::uint32_t>(h.GetTriggerTimeTicks() >> 32);
    info.samplingPeriod = h.GetSamplingPeriod();
    info.samplingMode = h.GetSamplingMode();
    info.triggered = h.GetTriggered();
    info.scramblingType = h.GetScramblingType();
    info.decodeFlags = h.GetDecodeFlags();
    info.zoomFactor = h.GetZoomFactor();
    info.viewIndex = h.GetViewPosition() - h.GetFirstSavedPacket();
    info.viewType = h.GetViewType();
    const std::uint8_t* bytes = h.Bytes();
    // Three bytes, lowest first, are put together by hand: 02 01 00 gives 0x000102. SetLayerType
    // fills only the lowest and clears the other two.
    info.layerType = std::uint32_t(bytes[serialfile::kOffLayerType]) |
                     std::uint32_t(bytes[serialfile::kOffLayerType + 1]) << 8 |
                     std::uint32_t(bytes[serialfile::kOffLayerType + 2]) << 16;
    info.linkWidth = h.GetLinkWidth();
    for (std::uint32_t i = 0; i < info.counters.size(); ++i)
        info.counters[i] = h.GetCounter(i);
    // The length comes from the destination array, so the header must hold at least that many
    // bytes from this offset on.
    std::memcpy(info.trailing.data(), bytes + serialfile::kOffBoardTrailer, info.trailing.size());
    return info;
}

// Bits in set are added first and bits in clear removed afterwards, so a bit named in both ends up
// cleared: flags 0101, set 0010 and clear 0011 give 0111 and then 0100.
void CSerialTrace::SetDecodeFlags(std::uint32_t set, std::uint32_t clear)
{
    if (valid_)
        cache_.EditHeader([&](CSerialTraceFileHeader& h) { h.SetDecodeFlags((h.GetDecodeFlags() | set) & ~clear); });
}

void CSerialTrace::SetViewType(std::uint32_t type)
{
    if (valid_)
        cache_.EditHeader([&](CSerialTraceFileHeader& h) { h.SetViewType(static_cast<std::uint8_t>(type)); });
}

void CSerialTrace::SetLayerType(std::uint32_t layer)
{
    // One 32-bit value at the view type: (layer << 8) | view type, the two bytes after it cleared.
    if (valid_)
        cache_.EditHeader([&](CSerialTraceFileHeader& h) {
            // The write covers the view type byte too, so its present value is merged back in.
            // Layer 2 with view type 1 stores 0x00000201; layer bits above the low eight are
            // dropped.
            h.SetU32(serialfile::kOffViewType, ((layer & 0xFFu) << 8) | h.GetViewType());
        });
}

void CSerialTrace::SetZoomFactor(std::uint32_t zoom)
{
    if (valid_)
        cache_.EditHeader([&](CSerialTraceFileHeader& h) { h.SetZoomFactor(zoom); });
}

// Takes an index relative to the first saved packet, as GetTraceInfo reports it: 20 with first
// saved packet 1000 stores 1020. The first packet is read inside the edit, from the same header
// that is changed.
void CSerialTrace::SetViewPosition(std::uint32_t index)
{
    if (valid_)
        cache_.EditHeader([&](CSerialTraceFileHeader& h) { h.SetViewPosition(index + h.GetFirstSavedPacket()); });
}

// Writes sixteen bytes at offset. The time is converted before the edit starts, so a failed
// conversion leaves the header untouched.
void CSerialTrace::SetHeaderTime(std::uint32_t offset, std::time_t time)
{
    TraceSystemTime t;
    if (!valid_ || !traceobject::LocalSystemTime(time, t))
        return;
    // The order is the stored layout, with the day of the week before the day of the month; field
    // i lands at offset + 2 * i, so the second is at offset + 12. The last field is zero because a
    // time_t carries no fraction of a second.
    const std::uint16_t fields[8] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, 0};
    cache_.EditHeader([&](CSerialTraceFileHeader& h) {
        for (int i = 0; i < 8; ++i)
            serialfile::StoreU16(h.Bytes() + offset + 2 * i, fields[i]);
    });
}

void CSerialTrace::SetRunTime(std::time_t time)
{
    SetHeaderTime(serialfile::kOffRunTime, time);
}

void CSerialTrace::SetFullTime(std::time_t time)
{
    SetHeaderTime(serialfile::kOffFullTime, time);
}

void CSerialTrace::SetTriggerTime(std::time_t time)
{
    SetHeaderTime(serialfile::kOffTriggerTime, time);
}

// The stamp arrives as one run of bytes but is stored in two separate places. The caller must
// supply kStampPart1Size + kStampPart2Size readable bytes; a null stamp changes nothing.
void CSerialTrace::SetHeaderStamp(std::uint32_t offset1, std::uint32_t offset2, const std::uint8_t* stamp)
{
    if (!valid_ || !stamp)
        return;
    cache_.EditHeader([&](CSerialTraceFileHeader& h) {
        std::memcpy(h.Bytes() + offset1, stamp, serialfile::kStampPart1Size);
        std::memcpy(h.Bytes() + offset2, stamp + serialfile::kStampPart1Size, serialfile::kStampPart2Size);
    });
}

void CSerialTrace::SetRunStamp(const std::uint8_t* stamp)
{
    SetHeaderStamp(serialfile::kOffRunStamp1, serialfile::kOffRunStamp2, stamp);
}

void CSerialTrace::SetFullStamp(const std::uint8_t* stamp)
{
    SetHeaderStamp(serialfile::kOffFullStamp1, serialfile::kOffFullStamp2, stamp);
}

void CSerialTrace::SetTriggerStamp(const std::uint8_t* stamp)
{
    SetHeaderStamp(serialfile::kOffTriggerStamp1, serialfile::kOffTriggerStamp2, stamp);
}

bool CSerialTrace::IsTemporaryFile() const
{
    return valid_ && cache_.IsTemporary();
}

std::string CSerialTrace::GetPath()
{
    return valid_ ? cache_.GetPath() : std::string();
}

// ---- Packets and columns --------------------------------------------------------------------

CTraceColumnSet* CSerialTrace::GetPacketFields(std::uint32_t viewType, std::uint32_t packetType)
{
    return valid_ ? cache_.GetPacketFields(viewType, packetType) : nullptr;
}

bool CSerialTrace::InsertPacketField(std::uint32_t position, CTraceField* field, std::uint32_t viewType,
                                     std::uint32_t packetType)
{
    if (!valid_) {
        // The field is freed here because no cache takes it, so the caller must not touch it after
        // the call even though it returned false.
        delete field;
        return false;
    }
    return cache_.InsertPacketField(position, field, viewType, packetType);
}

void CSerialTrace::ClearPacketFields(std::uint32_t viewType)
{
    if (valid_)
        cache_.ClearPacketFields(viewType);
}

void CSerialTrace::ResetPacketFields()
{
    if (!valid_)
        return;
    std::uint32_t subSetup = 0, sequencer = 0, events = 0;
    // Called for the sub-setup number alone; the returned setup and the other two values are not
    // needed for the reset.
    cache_.GetRunInfo(subSetup, sequencer, events);
    cache_.ResetPacketFields(1, 3, static_cast<int>(subSetup));
}

bool CSerialTrace::GetPacketData(std::uint32_t index, int indexKind, void* buffer,
                                 CSerialTraceCache::PacketData& out)
{
    if (!valid_) {
        // Resets the result so that a caller reusing it does not see the previous packet; buffer
        // is left as it was.
        out = {};
        return false;
    }
    return cache_.GetPacketData(index, indexKind, buffer, out);
}

bool CSerialTrace::IsPacketAvailable(std::uint32_t index)
{
    return valid_ && cache_.IsPacketAvailable(index);
}

SerialLaneLine_T CSerialTrace::GetLaneLine(std::int64_t line)
{
    return valid_ ? cache_.GetLaneLine(line) : SerialLaneLine_T{};
}

// ---- Bookmarks ----------------------------------------------------------------------------

bool CSerialTrace::GetBookmarks(std::uint32_t set, std::vector<std::uint32_t>& list,
                                std::map<std::uint32_t, std::string>& texts)
{
    if (!valid_) {
        // Both outputs are emptied so that entries from an earlier call cannot pass for this
        // trace's bookmarks.
        list.clear();
        texts.clear();
        return false;
    }
    return cache_.GetBookmarks(set, list, texts);
}

void CSerialTrace::AddBookmark(std::uint32_t set, std::uint32_t index, const std::string* text)
{
    if (valid_)
        cache_.AddBookmark(set, index, text);
}

void CSerialTrace::RemoveBookmark(std::uint32_t set, std::uint32_t index)
{
    if (valid_)
        cache_.RemoveBookmark(set, index);
}

int CSerialTrace::ToggleBookmark(std::uint32_t set, std::uint32_t index, const std::string* text)
{
    return valid_ ? cache_.ToggleBookmark(set, index, text) : 0;
}

void CSerialTrace::SetBookmarks(std::uint32_t set, const std::vector<std::uint32_t>& list,
                                const std::map<std::uint32_t, std::string>& texts)
{
    if (valid_)
        cache_.SetBookmarks(set, list, texts);
}

void CSerialTrace::ClearBookmarks(std::uint32_t set)
{
    if (valid_)
        cache_.ClearBookmarks(set);
}

// ---- Mnemonics, run information, names -------------------------------------------------------

void CSerialTrace::SetAddrMnemonics(const std::vector<CAddrMnemonic>& mnemonics)
{
    // Needs no valid trace, since the list belongs to this object and not to the cache. A save job
    // gets its own copies in MakeSaveJob, so a later change here does not reach a job already
    // made.
    traceobject::SetMnemonics(mnemonics_, mnemonics);
}

void CSerialTrace::SetRunInfo(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer,
                              std::uint32_t eventsValue)
{
    if (valid_)
        cache_.SetRunInfo(setup, subSetup, sequencer, eventsValue);
}

CSetup* CSerialTrace::GetRunInfo(std::uint32_t& subSetup, std::uint32_t& sequencer, std::uint32_t& eventsValue)
{
    if (!valid_) {
        subSetup = sequencer = eventsValue = 0;
        return nullptr;
    }
    return cache_.GetRunInfo(subSetup, sequencer, eventsValue);
}

std::string CSerialTrace::ExpandExtFieldName(const std::string& name)
{
    std::uint32_t a = 0, b = 0, c = 0;
    CSetup* setup = GetRunInfo(a, b, c);
    // The null test also covers an invalid trace, for which GetRunInfo returns null; both cases
    // give an empty string.
    return setup ? setup->ExpandExtFieldName(name) : std::string();
}

void CSerialTrace::SetFileNames(const std::string& first, const std::string& second)
{
    if (valid_)
        cache_.SetFileNames(first, second);
}

bool CSerialTrace::GetFileNames(std::string& first, std::string& second)
{
    // Cleared before the validity check, so the caller never keeps old names. True says only that
    // the trace was asked; the names may still be empty.
    first.clear();
    second.clear();
    if (!valid_)
        return false;
    cache_.GetFileNames(first, second);
    return true;
}

// ---- Saving and searching --------------------------------------------------------------------

bool CSerialTrace::StartSaveJob(const CSerialTraceSaveRequest& request, const std::string& boxText,
                                const std::string& postText, const char* caption)
{
    const traceobject::SaveRefusal refusal{boxText, postText};
    // The request is captured by reference, and Save and SaveAs build theirs on the stack, so the
    // job has to be made before this call returns.
    auto own = [this, &request] { return MakeSaveJob(request); };
    return traceobject::StartSaveJob(cache_, refusal, caption,
                                     traceobject::JobFor<SaveJobMaker>(*this, request, own),
                                     {bus_, document_.load(), GetTraceId()});
}

// The program's save job: the request with copies of the trace's mnemonics.
std::unique_ptr<CTraceJob> CSerialTrace::MakeSaveJob(const CSerialTraceSaveRequest& request)
{
    return std::make_unique<CSerialTraceSave>(cache_, request, traceobject::CopyMnemonics(mnemonics_));
}

bool CSerialTrace::Save(std::uint32_t firstPacket, std::uint32_t lastPacket)
{
    if (!valid_)
        return false;
    // Checked before any request is built. The bus, document and trace id go along so that the
    // refusal can be reported from there, and the caller just gets false.
    if (traceobject::RefuseCacheOnlySave(cache_, {bus_, document_.load(), GetTraceId()}))
        return false;
    const std::string path = cache_.GetPath();
    // The outcome is not acted on here: its texts travel to StartSaveJob, which passes them on
    // together with the caption.
    const traceobject::SaveRefusal refusal =
        traceobject::CheckSave(path, cache_.HasSaveJob(), cache_.IsReadOnlyFile());
    CSerialTraceSaveRequest request;
    request.source = path;
    // Source and destination are the same path, so this save replaces the trace's own file with
    // the chosen packet range.
    request.destination = path;
    request.first = firstPacket;
    request.last = lastPacket;
    return StartSaveJob(request, refusal.box, refusal.post, traceobject::kSaveErrorCaption);
}

bool CSerialTrace::SaveAs(const std::string& path, std::uint32_t firstPacket, std::uint32_t lastPacket, bool asFile,
                          std::uint32_t maxPayloadDwords, bool wrapPayload, bool collapseLink,
                          const std::map<int, int>& linkMap, bool collapseSplit, const std::map<int, int>& splitMap)
{
    if (!valid_)
        return false;
    const std::string source = cache_.GetPath();
    // Both paths are given to the check, along with whether a save job already exists; as in Save,
    // the resulting texts are passed on to StartSaveJob.
    const traceobject::SaveRefusal refusal = traceobject::CheckSaveAs(source, path, cache_.HasSaveJob());
    CSerialTraceSaveRequest request;
    request.source = source;
    request.destination = path;
    request.first = firstPacket;
    request.last = lastPacket;
    request.asFile = asFile;
    request.saveAs = true;
    request.maxPayloadDwords = maxPayloadDwords;
    request.wrapPayload = wrapPayload;
    request.collapseLink = collapseLink;
    request.linkMap = linkMap;
    request.collapseSplit = collapseSplit;
    request.splitMap = splitMap;
    return StartSaveJob(request, refusal.box, refusal.post, traceobject::kSaveAsErrorCaption);
}

void CSerialTrace::CancelSave()
{
    if (valid_)
        cache_.CancelSave();
}

bool CSerialTrace::IsSaving() const
{
    // The job is tested first, so the cache is asked about its progress only while there is one.
    return valid_ && cache_.HasSaveJob() && cache_.IsSaving();
}

bool CSerialTrace::StartSearch(const CSerialTraceSearchRequest& request)
{
    // The search job works on this trace itself, where a save job is given the cache and copied
    // mnemonics, so the trace must outlive the search. For an invalid trace the && below stops
    // before any job is made.
    auto own = [this, &request] { return std::make_unique<CSerialTraceSearch>(*this, request); };
    return valid_ && traceobject::StartSearchJob(cache_, traceobject::JobFor<SearchJobMaker>(*this, request, own),
                                                 request.receiver, request.kind);
}

void CSerialTrace::CancelSearch()
{
    if (valid_)
        cache_.CancelSearch();
}

bool CSerialTrace::SerializeTemplate(plat::Archive& ar)
{
    if (!valid_)
        return false;
    return traceobject::TemplateTaken(cache_.SerializeTemplate(ar));
}
