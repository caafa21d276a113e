/*
 * Puts one validity test in front of the trace's worker: valid_ is set once, in the constructor,
 * and an invalid trace answers with null, false or empty values. Instrument replies enter through
 * OnDeviceMessage and are queued on the worker, whose own requests come back out through
 * SendDeviceMessage under sendLock_. Save and SaveAs both check and fill a request, then meet in
 * StartSaveJob; StartSearch starts its job in the same way. Notifications from other threads leave
 * through the bus, using document_ as it stands at that moment.
 */
#include "trace/CQBTrace.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/MessageBus.h"
#include "platform/Text.h"
#include "model/CAddrMnemonic.h"
#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "trace/CTraceSave.h"
#include "trace/CTraceSearch.h"
#include "trace/ITraceDocument.h"
#include "trace/ITraceSender.h"
#include "trace/TraceMessages.h"
#include "trace/TraceObjectSupport.h"

#include <cstring>

// The maker is not tied to an object: once installed it makes the save jobs of every trace in the
// program.
void CQBTrace::SetSaveJobMaker(SaveJobMaker maker)
{
    traceobject::JobMakers<SaveJobMaker>().Set(std::move(maker));
}

void CQBTrace::SetSearchJobMaker(SearchJobMaker maker)
{
    traceobject::JobMakers<SearchJobMaker>().Set(std::move(maker));
}

// bus_ is a reference, so a bus passed in must outlive the trace.
CQBTrace::CQBTrace(plat::MessageBus* bus) : bus_(bus ? *bus : plat::MessageBus::Main())
{
    // Started in the body, not in the initializer list: the worker calls back into this object,
    // and sendLock_, document_ and sender_ are declared after cache_ and so are built after it.
    valid_ = cache_.Start(this);
}

// Members are destroyed in reverse order of declaration, so document_, sender_ and sendLock_ would
// be gone before the destructor of cache_ could end the worker. The explicit Shutdown ends it
// while they still exist.
CQBTrace::~CQBTrace()
{
    mnemonics_.clear();
    // The worker ends (and reports) while everything it uses is still here.
    cache_.Shutdown();
}

// ---- Taking a trace --------------------------------------------------------------

bool CQBTrace::OpenCacheFile(ITraceSender* sender)
{
    // Apart from the load in SendDeviceMessage, this is the one place in the class that touches
    // sender_; before it has run, requests go out with a null sender.
    return traceobject::OpenCacheFile(valid_, cache_, sender_, sender, downloadPending_);
}

// The result tells who owns the message: true means the worker has it, false leaves it with the
// caller.
bool CQBTrace::OnDeviceMessage(CMessage* message)
{
    if (!message)
        return false;
    switch (message->GetCommand()) {
    // The header reply ends the pending state even when the trace is not valid, since the flag is
    // cleared before valid_ is tested.
    case HOST_CMD_TRACE_301:
        downloadPending_.store(false);
        [[fallthrough]];
    case HOST_CMD_TRACE_302:
    case HOST_CMD_TRACE_303:
    case HOST_CMD_TRACE_304:
    case HOST_CMD_TRACE_305:
    case HOST_CMD_TRACE_309:
    case HOST_CMD_TRACE_310:
        if (!valid_)
            return false;
        cache_.QueueReply(message);   // owns it from here, queued or not
        return true;
    default:
        return false;
    }
}

bool CQBTrace::OpenFile(const std::string& path)
{
    return traceobject::OpenTraceFile(valid_, cache_, path, mnemonics_);
}

bool CQBTrace::SendDeviceMessage(std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                                 const void* payload)
{
    // Keeps requests of different threads apart, so that one is handed to the sender completely
    // before the next begins.
    std::lock_guard<std::mutex> guard(sendLock_);
    return traceobject::SendRequest(sender_.load(), command, busType, length, payload);
}

// ---- Reading ------------------------------------------------------------------------

bool CQBTrace::GetSample(std::uint32_t index, void* buffer)
{
    // False can also mean "not yet": during a download the cache marks the missing sample's block
    // as wanted, and the caller can ask again once the block has arrived.
    return valid_ && buffer && cache_.ReadSample(index, buffer);
}

CModelDefinition* CQBTrace::GetModelDefinition() const
{
    return valid_ ? cache_.GetModelDefinition() : nullptr;
}

bool CQBTrace::GetTraceInfo(CTraceInfo& info)
{
    // Reset first, so a caller that ignores a false result sees defaults and not the values of
    // another trace.
    info = CTraceInfo{};
    if (!valid_)
        return false;
    info = cache_.GetTraceInfo();
    return true;
}

// Gives the live column set inside the cache, not a copy. ClearFields, ResetFields and a loaded
// template change that same object, and the lookup itself takes no lock.
CTraceColumnSet* CQBTrace::GetPrimaryFields()
{
    return valid_ ? cache_.GetFields(0) : nullptr;
}

CTraceColumnSet* CQBTrace::GetSecondaryFields()
{
    return valid_ ? cache_.GetFields(1) : nullptr;
}

CHeaderDataTable CQBTrace::GetHeaderDataList()
{
    return valid_ ? cache_.GetHeaderDataList() : CHeaderDataTable{};
}

CFilterTable CQBTrace::GetIdleFilter()
{
    return valid_ ? cache_.GetIdleFilter() : CFilterTable{};
}

CFilterTable CQBTrace::GetWaitFilter()
{
    return valid_ ? cache_.GetWaitFilter() : CFilterTable{};
}

CFilterTable CQBTrace::GetSplitRespFilter()
{
    return valid_ ? cache_.GetSplitRespFilter() : CFilterTable{};
}

CFilterTable CQBTrace::GetSplitComplFilter()
{
    return valid_ ? cache_.GetSplitComplFilter() : CFilterTable{};
}

// The setup returned is part of the trace and stays its property; SetRunInfo overwrites it in
// place.
CSetup* CQBTrace::GetRunInfo(std::uint32_t& value1, std::uint32_t& value2, std::uint32_t& value3)
{
    value1 = value2 = value3 = 0;
    return valid_ ? cache_.GetRunInfo(value1, value2, value3) : nullptr;
}

bool CQBTrace::GetHardwareInfo(std::string& text1, std::string& text2)
{
    text1.clear();
    text2.clear();
    return valid_ && cache_.GetHardwareInfo(text1, text2);
}

bool CQBTrace::GetBookmarks(std::vector<std::uint32_t>& list, std::map<std::uint32_t, std::string>& texts)
{
    list.clear();
    texts.clear();
    if (!valid_)
        return false;
    cache_.GetBookmarks(list, texts);
    return true;
}

int CQBTrace::GetCacheState() const
{
    return valid_ && cache_.IsTemporary() ? 1 : 0;
}

bool CQBTrace::IsSaving() const
{
    return valid_ && cache_.HasSaveJob() && cache_.IsSaving();
}

std::string CQBTrace::GetPath()
{
    return valid_ ? cache_.GetPath() : std::string();
}

bool CQBTrace::AdoptSavedFile(const std::string& path)
{
    return valid_ && cache_.AdoptSavedFile(path);
}

// valid_ does not change after construction, so a Lock that reached the cache is matched by an
// Unlock that reaches it too.
void CQBTrace::Lock()
{
    if (valid_)
        cache_.Lock();
}

void CQBTrace::Unlock()
{
    if (valid_)
        cache_.Unlock();
}

std::string CQBTrace::ExpandExtFieldName(const std::string& name)
{
    std::uint32_t v1 = 0, v2 = 0, v3 = 0;
    CSetup* setup = GetRunInfo(v1, v2, v3);
    // Without a valid trace there is no setup to ask, and the name comes back unchanged.
    return setup ? setup->ExpandExtFieldName(name) : name;
}

// ---- Columns ------------------------------------------------------------------------

void CQBTrace::ClearFields(int set)
{
    if (valid_)
        cache_.ClearFields(set);
}

// Takes ownership of the column whatever the result: it is deleted here for an invalid trace, and
// otherwise the cache wraps it in a unique_ptr at once. The caller must not use or delete it after
// a false result.
bool CQBTrace::InsertField(std::uint32_t index, CTraceField* column, int set)
{
    if (!valid_) {
        delete column;
        return false;
    }
    return cache_.InsertField(index, column, set);
}

void CQBTrace::ResetFields()
{
    if (valid_)
        cache_.ResetFields();
}

bool CQBTrace::SerializeTemplate(plat::Archive& ar)
{
    if (!valid_)
        return false;
    // The cache answers 0 for a template it stored or loaded, -1 for a version outside 1 to 3 and
    // -2 for another sampling mode.
    return traceobject::TemplateTaken(cache_.SerializeTemplate(ar));
}

// ---- Run information and view state -----------------------------------------------

void CQBTrace::SetRunInfo(const CSetup* setup, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3)
{
    if (valid_)
        cache_.SetRunInfo(setup, value1, value2, value3);
}

void CQBTrace::SetHardwareInfo(const std::string& text1, const std::string& text2)
{
    if (valid_)
        cache_.SetHardwareInfo(text1, text2);
}

void CQBTrace::SetRunTime(std::time_t time)
{
    TraceSystemTime t;
    // A time that cannot be converted leaves the header's previous time in place. SetFullTime and
    // SetTriggerTime work alike and differ only in the offset.
    if (valid_ && traceobject::LocalSystemTime(time, t))
        cache_.SetHeaderTime(tracefile::kOffRunTime, t);
}

void CQBTrace::SetFullTime(std::time_t time)
{
    TraceSystemTime t;
    if (valid_ && traceobject::LocalSystemTime(time, t))
        cache_.SetHeaderTime(tracefile::kOffFullTime, t);
}

void CQBTrace::SetTriggerTime(std::time_t time)
{
    TraceSystemTime t;
    if (valid_ && traceobject::LocalSystemTime(time, t))
        cache_.SetHeaderTime(tracefile::kOffTriggerTime, t);
}

// No length is passed, so the array must hold tracefile::kStampSize bytes. Null is ignored.
void CQBTrace::SetRunStamp(const std::uint8_t* stamp)
{
    if (valid_ && stamp)
        cache_.SetHeaderStamp(tracefile::kOffRunStamp, stamp);
}

void CQBTrace::SetFullStamp(const std::uint8_t* stamp)
{
    if (valid_ && stamp)
        cache_.SetHeaderStamp(tracefile::kOffFullStamp, stamp);
}

void CQBTrace::SetTriggerStamp(const std::uint8_t* stamp)
{
    if (valid_ && stamp)
        cache_.SetHeaderStamp(tracefile::kOffTriggerStamp, stamp);
}

void CQBTrace::SetDecodeFlags(std::uint32_t set, std::uint32_t clear)
{
    if (valid_)
        cache_.SetDecodeFlags(set, clear);
}

void CQBTrace::SetZoomFactor(std::uint32_t zoom)
{
    if (valid_)
        cache_.SetZoomFactor(zoom);
}

void CQBTrace::SetViewType(std::uint32_t type)
{
    // Only 0, 1 and 2 are accepted; a larger value is dropped and the old view type stays.
    if (valid_ && type <= 2)
        cache_.SetViewType(type);
}

void CQBTrace::SetViewPosition(std::uint32_t relative)
{
    if (valid_)
        cache_.SetViewPosition(relative);
}

// ---- Mnemonics and bookmarks -------------------------------------------------------

void CQBTrace::SetAddrMnemonics(const std::vector<CAddrMnemonic>& mnemonics)
{
    traceobject::SetMnemonics(mnemonics_, mnemonics);
}

bool CQBTrace::ToggleBookmark(std::uint32_t sample, const std::string* text)
{
    return valid_ && cache_.ToggleBookmark(sample, text);
}

void CQBTrace::SetBookmarks(const std::vector<std::uint32_t>& list, const std::map<std::uint32_t, std::string>& texts)
{
    if (valid_)
        cache_.SetBookmarks(list, texts);
}

std::vector<CAddrMnemonic> CQBTrace::MnemonicCopies() const
{
    // Jobs work on these copies, so a later SetAddrMnemonics does not change the list under a
    // running save or search.
    return traceobject::CopyMnemonics(mnemonics_);
}

void CQBTrace::ClearBookmarks()
{
    if (valid_)
        cache_.ClearBookmarks();
}

// ---- Saving and searching ------------------------------------------------------------

bool CQBTrace::StartSaveJob(const CTraceSaveRequest& request, const std::string& boxText,
                            const std::string& postText, const char* caption)
{
    const traceobject::SaveRefusal refusal{boxText, postText};
    // Holds request, a local of Save or SaveAs, by reference: the job has to be made before this
    // call returns.
    auto own = [this, &request] { return std::make_unique<CTraceSave>(cache_, request, MnemonicCopies()); };
    return traceobject::StartSaveJob(cache_, refusal, caption,
                                     traceobject::JobFor<SaveJobMaker>(*this, request, own),
                                     {bus_, document_.load(), GetTraceId()});
}

bool CQBTrace::Save(std::uint32_t first, std::uint32_t last)
{
    if (!valid_)
        return false;
    if (traceobject::RefuseCacheOnlySave(cache_, {bus_, document_.load(), GetTraceId()}))
        return false;
    const std::string path = cache_.GetPath();
    // Null while no file is open, hence the test before IsReadOnly.
    CTraceFile* file = cache_.GetFile();
    // The answer is not acted on here: both texts go on to StartSaveJob together with the request.
    const traceobject::SaveRefusal refusal =
        traceobject::CheckSave(path, cache_.HasSaveJob(), file && file->IsReadOnly());
    CTraceSaveRequest request;
    request.source = path;
    request.destination = path;
    request.first = first;
    request.last = last;
    return StartSaveJob(request, refusal.box, refusal.post, traceobject::kSaveErrorCaption);
}

bool CQBTrace::SaveAs(const std::string& destination, std::uint32_t first, std::uint32_t last, bool binary,
                      int collapseMode, const std::map<int, int>* groupMap)
{
    if (!valid_)
        return false;
    const std::string path = cache_.GetPath();
    const traceobject::SaveRefusal refusal = traceobject::CheckSaveAs(path, destination, cache_.HasSaveJob());
    CTraceSaveRequest request;
    request.source = path;
    request.destination = destination;
    request.first = first;
    request.last = last;
    request.binary = binary;
    request.saveAs = true;
    request.collapseMode = collapseMode;
    request.hasGroupMap = groupMap != nullptr;
    // Copied, so the caller's map need not outlive the call although the job runs later.
    if (groupMap)
        request.groupMap = *groupMap;
    return StartSaveJob(request, refusal.box, refusal.post, traceobject::kSaveAsErrorCaption);
}

void CQBTrace::CancelSave()
{
    if (valid_)
        cache_.CancelSave();
}

void CQBTrace::CancelSearch()
{
    if (valid_)
        cache_.CancelSearch();
}

bool CQBTrace::StartSearch(const CTraceSearchRequest& request)
{
    auto own = [this, &request] { return std::make_unique<CTraceSearch>(cache_, request, MnemonicCopies()); };
    // The && keeps an invalid trace from reaching the job code; building the lambda above has
    // touched nothing yet.
    return valid_ && traceobject::StartSearchJob(cache_, traceobject::JobFor<SearchJobMaker>(*this, request, own),
                                                 request.receiver, request.kind);
}

// ---- Notifications -------------------------------------------------------------------

void CQBTrace::Post(CTraceNote note)
{
    traceobject::Post(bus_, std::move(note));
}

void CQBTrace::PostTraceMessage(CTraceNote note)
{
    // Any thread may come here while the document is attached or detached, so the atomic pointer
    // is read once and passed on with the trace id.
    traceobject::Route(bus_, document_.load(), GetTraceId(), std::move(note));
}

void CQBTrace::PostToMainWindow(CTraceNote note)
{
    Post(std::move(note));
}
