#include "trace/CTraceFileReader.h"

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "trace/TraceObjectSupport.h"

#include <unistd.h>

bool CTraceFileReader::Fail(std::string text)
{
    Close();
    error_ = std::move(text);
    return false;
}

bool CTraceFileReader::Open(const std::string& path)
{
    Close();
    error_.clear();
    if (path.empty())
        return Fail(tracefile::kFileNameEmptyText);
    if (!plat::PathExists(path))
        return Fail(plat::Format(tracefile::kFileMissingFormat, path.c_str()));
    // A file without write permission opens read-only, also for root.
    const bool writable = !traceobject::IsFileReadOnly(path);
    auto file = std::make_unique<CTraceFile>();
    if (!file->Open(path, (writable ? CTraceFile::kReadWrite : CTraceFile::kRead) | CTraceFile::kDenyWrite))
        return Fail(file->GetErrorText());

    std::uint64_t length = 0;
    if (!file->GetLength(length))
        return Fail(file->GetErrorText());
    if (length == 0)
        return Fail(tracefile::kEmptyFileText);
    const std::string shortText = plat::Format(tracefile::kShortHeaderFormat, static_cast<unsigned long long>(length),
                                               tracefile::kHeaderSize);
    std::uint8_t id[18] = {};
    if (!file->ReadAt(0, id, sizeof id))
        return Fail(file->GetErrorText().empty() ? shortText : file->GetErrorText());
    std::string text;
    if (!CTraceFileHeader::CheckFileId(id, text))
        return Fail(text);
    CTraceFileHeader header;
    if (!header.Read(file.get()))
        return Fail(header.GetErrorText().empty() ? shortText : header.GetErrorText());
    if (!header.CheckLayout(length, text))
        return Fail(text);
    CModelDefinition* model = model::GetModelDefinition(*tracefile::ModelBusType(header.GetBusType()));
    if (!model)
        return Fail(plat::Format(tracefile::kUnknownBusFormat, header.GetBusType()));
    if (!header.CheckSamplingMode(model->GetSamplingModeCount(), text))
        return Fail(text);

    CTraceTail tail;
    if (!tail.Read(*file, header, length, model, text))
        return Fail(text);

    header_ = header;
    tail_ = std::move(tail);
    fileLength_ = length;
    Attach(std::move(file), model);
    return true;
}

bool CTraceFileReader::MoveTo(const std::string& path)
{
    const bool writable = !traceobject::IsFileReadOnly(path);
    const unsigned flags = (writable ? CTraceFile::kReadWrite : CTraceFile::kRead) | CTraceFile::kDenyWrite;
    if (!file_) {
        auto file = std::make_unique<CTraceFile>();
        if (!file->Open(path, flags)) {
            error_ = file->GetErrorText();
            return false;
        }
        Attach(std::move(file), model_);
        return true;
    }
    // The file object and its page cache stay: the tables copied out of this
    // reader point at that cache.
    {
        CTraceFile probe;
        if (!probe.Open(path, flags)) {
            error_ = probe.GetErrorText();
            return false;
        }
    }
    std::lock_guard<std::recursive_mutex> guard(file_->Mutex());
    if (!file_->Open(path, flags)) {
        error_ = file_->GetErrorText();
        return false;
    }
    if (pages_)
        pages_->Invalidate();
    if (!file_->GetLength(fileLength_))
        fileLength_ = 0;
    return true;
}

void CTraceFileReader::Attach(std::unique_ptr<CTraceFile> file, CModelDefinition* model)
{
    pages_.reset();
    file_ = std::move(file);
    model_ = model;
    if (file_) {
        pages_ = std::make_unique<CTracePageCache>(file_.get());
        if (!file_->GetLength(fileLength_))
            fileLength_ = 0;
    }
    RebuildTables();
}

void CTraceFileReader::RebuildTables()
{
    CTracePageCache* pages = pages_.get();
    const bool pcix = header_.GetBusType() == tracefile::kTraceBusPcix;
    headerData_ = CHeaderDataTable(pages, header_.GetHeaderDataOffset(), header_.GetHeaderDataCount());
    idleFilter_ = CFilterTable(pages, header_.GetIdleFilterOffset(),
                               header_.GetIdleSkipped() ? 0 : header_.GetIdleFilterCount());
    waitFilter_ = CFilterTable(pages, header_.GetWaitFilterOffset(),
                               header_.GetWaitStatesSkipped() ? 0 : header_.GetWaitFilterCount());
    splitRespFilter_ = CFilterTable(pages, header_.GetSplitRespFilterOffset(),
                                    pcix ? header_.GetSplitRespFilterCount() : 0);
    splitComplFilter_ = CFilterTable(pages, header_.GetSplitComplFilterOffset(),
                                     pcix ? header_.GetSplitComplFilterCount() : 0);
}

void CTraceFileReader::Close()
{
    headerData_ = {};
    idleFilter_ = {};
    waitFilter_ = {};
    splitRespFilter_ = {};
    splitComplFilter_ = {};
    pages_.reset();
    file_.reset();
    model_ = nullptr;
    fileLength_ = 0;
}

bool CTraceFileReader::ReadRecord(std::uint32_t index, void* buffer)
{
    if (!pages_ || index >= header_.GetSampleCount())
        return false;
    return pages_->Read(header_.GetRecordOffset(index), buffer, static_cast<std::size_t>(header_.GetRecordSize()));
}

bool CTraceFileReader::CheckTables(std::string& error,
                                   const std::function<bool(std::uint64_t, std::uint64_t)>& progress)
{
    error.clear();
    const CHeaderDataTable* data = &headerData_;
    const CFilterTable* filters[] = {&idleFilter_, &waitFilter_, &splitRespFilter_, &splitComplFilter_};
    std::uint64_t total = data->GetCount();
    for (const CFilterTable* f : filters)
        total += f->GetCount();
    std::uint64_t before = 0;
    auto step = [&](std::uint32_t done) { return !progress || progress(before + done, total); };
    if (!data->CheckOrder(error, step))
        return false;
    before += data->GetCount();
    for (const CFilterTable* f : filters) {
        if (!f->CheckOrder(error, step))
            return false;
        before += f->GetCount();
    }
    return true;
}
