#pragma once
// An analyzer trace file opened for reading: its file, the page cache over
// it, the header, the five tables and the archive tail. Opening checks the
// header, its 64-bit layout against the file's size, and reads the tail;
// it takes time independent of the trace's size: the records and the
// tables stay in the file and are read on demand (a record is one read, a
// table entry a binary search), all through the page cache. CheckTables
// streams once over the tables afterwards and refuses disorder.
//
// The same object serves a trace's cache file during a download (Attach):
// replies are written into the file at their layout offsets, and the file
// then reads like an opened one.
//
// Thread safety: ReadRecord, the tables and the page cache take the file's
// lock; the header, the tail and the table views themselves are the
// owner's to guard.

#include "trace/CTraceFile.h"
#include "trace/CTraceFileHeader.h"
#include "trace/CTracePageCache.h"
#include "trace/CTraceTable.h"
#include "trace/CTraceTail.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CModelDefinition;

class CTraceFileReader {
public:
    CTraceFileReader() = default;
    CTraceFileReader(const CTraceFileReader&) = delete;
    CTraceFileReader& operator=(const CTraceFileReader&) = delete;
    virtual ~CTraceFileReader() = default;

    // Opens a ".trc" file for reading and writing (for reading only when it
    // is read-only), denying writes to others, and checks it. False with
    // the error text:
    //   "File name is empty"; "File <path> does not exist"; the system's
    //   text when it cannot be opened; kEmptyFileText; kShortHeaderFormat
    //   for a file cut inside its header; the id and version texts; an
    //   unknown bus type (kUnknownBusFormat); a header field outside its
    //   range (kBadFieldFormat naming it: header size, sample width, last
    //   saved line, trigger position, sampling mode); tables or
    //   tail beyond the end of the file, a tail cut short or claiming more
    //   than the file holds: kTruncatedText; a setup in the tail that
    //   cannot be taken: the setup's message.
    // The reader is left closed on failure.
    bool Open(const std::string& path);
    // Takes an open file whose header is in GetHeader() (a download's cache
    // file; the file need not hold its tables yet). Tables: RebuildTables.
    void Attach(std::unique_ptr<CTraceFile> file, CModelDefinition* model);
    // Rebuilds the five table views from the header's counts and offsets
    // (the idle and wait state tables empty when skipped, the split tables
    // empty but for PCI-X).
    void RebuildTables();
    // Moves onto another file that holds the same trace (a whole copy);
    // the header image, the tail in memory, the file object and its page
    // cache stay (table views copied out keep reading). False, the reader
    // unchanged, when the file cannot be opened.
    bool MoveTo(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Record index (from the first saved line): W + 8 bytes, raw sample and
    // u64 time stamp. False outside the saved samples or when the read fails.
    bool ReadRecord(std::uint32_t index, void* buffer);

    // Streams over the tables (header data, idle, wait, split response,
    // split completion) checking their order. progress (may be empty) gets
    // entries checked and entries in all and stops the check by returning
    // false (error then empty).
    bool CheckTables(std::string& error,
                     const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress = {});

    CTraceFile* GetFile() const { return file_.get(); }
    CTracePageCache* GetPages() const { return pages_.get(); }
    CTraceFileHeader& GetHeader() { return header_; }
    const CTraceFileHeader& GetHeader() const { return header_; }
    CTraceTail& GetTail() { return tail_; }
    const CTraceTail& GetTail() const { return tail_; }
    CModelDefinition* GetModel() const { return model_; }
    std::uint64_t GetFileLength() const { return fileLength_; }
    const CHeaderDataTable& GetHeaderDataList() const { return headerData_; }
    const CFilterTable& GetIdleFilter() const { return idleFilter_; }
    const CFilterTable& GetWaitFilter() const { return waitFilter_; }
    const CFilterTable& GetSplitRespFilter() const { return splitRespFilter_; }
    const CFilterTable& GetSplitComplFilter() const { return splitComplFilter_; }
    const std::string& GetErrorText() const { return error_; }

private:
    bool Fail(std::string text);

    std::unique_ptr<CTraceFile> file_;
    std::unique_ptr<CTracePageCache> pages_;
    CTraceFileHeader header_;
    CTraceTail tail_;
    CModelDefinition* model_ = nullptr;
    std::uint64_t fileLength_ = 0;
    CHeaderDataTable headerData_;
    CFilterTable idleFilter_;
    CFilterTable waitFilter_;
    CFilterTable splitRespFilter_;
    CFilterTable splitComplFilter_;
    std::string error_;
};
