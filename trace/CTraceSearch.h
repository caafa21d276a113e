#pragma once
// A search job of an analyzer trace, run by the trace's cache worker once
// the whole trace is there: the next or every sample matching a set of
// patterns, the next signal edge, or the first sample whose decoded
// columns differ from a second trace's.
//
// Pattern block: 68 bytes of head (u32 start sample at 0, u32 wrap at 4,
// u32 direction at 8 (0 forward), u32 pattern count at 32), then the
// patterns, each GetPatternPlaneCount planes of GetSampleWordCount u32
// words: plane 0 mask, 1 low value, 2 high value, 3 compare flag. A plane
// covers the first 4 x words bytes of a record as 64-bit words.
//
// Results are record indexes (sample number minus the first saved line).
// The job posts WM_TRACE_SEARCH_RESULT (find next), WM_TRACE_SEARCH_DONE
// (find all), WM_TRACE_EDGE_RESULT or WM_TRACE_COMPARE_RESULT with the
// count in lParam, else WM_TRACE_SEARCH_FAILED with the text or
// WM_TRACE_SEARCH_ABORTED; WM_TRACE_SEARCH_PROGRESS reports the percent.
// After a search that was not aborted the worker posts the result list.

#include "model/CAddrMnemonic.h"
#include "trace/CTraceFileHeader.h"
#include "trace/CTraceJob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CModelDefinition;
class CQBTrace;
class CTraceCache;
class CTraceFile;
struct CTraceSearchRequest;

class CTraceSearch : public CTraceJob {
public:
    enum Kind : int { kFindAll = 0, kFindNext = 1, kEdge = 5, kComparePrimary = 6, kCompareSecondary = 7 };
    static constexpr std::uint32_t kHeadSize = 68;
    static constexpr std::uint32_t kOffStart = 0;
    static constexpr std::uint32_t kOffWrap = 4;
    static constexpr std::uint32_t kOffDirection = 8;
    static constexpr std::uint32_t kOffPatternCount = 32;
    static constexpr std::uint32_t kNoWrap = 0xFFFFFFFFu;
    // Said when the trace compared with cannot be read.
    static constexpr const char* kOtherTraceFailedText = "The trace compared with could not be read";
    // Said for a pattern block shorter than its pattern count needs.
    static constexpr const char* kBadPatternsText = "The search patterns are incomplete";

    // The size of a pattern block of `patterns` patterns for the model.
    static std::size_t PatternBlockSize(const CModelDefinition* model, std::uint32_t patterns);

    CTraceSearch(CTraceCache& cache, const CTraceSearchRequest& request, std::vector<CAddrMnemonic> mnemonics);
    ~CTraceSearch() override;

    // Chooses by kind (cache worker, main lock held) and posts the result.
    void Run() override;
    bool FindPatterns();
    bool FindEdge();
    bool Compare();
    int GetKind() const { return kind_; }
    const std::string& GetErrorText() const { return error_; }

private:
    bool Begin();
    std::uint32_t HeadWord(std::uint32_t offset) const;
    // The patterns of the block made ready for the walk (after Begin).
    void CompilePatterns();
    bool Matches(const std::uint8_t* record, std::uint32_t pattern) const;
    bool ReadCompared(CTraceCache& cache, std::uint32_t index, std::uint8_t* buffer);
    void Count();
    void UpdateProgress();
    void PostEnd(std::uint32_t message);

    CTraceCache& cache_;
    std::string error_;
    int kind_ = kFindNext;
    std::vector<std::uint8_t> block_;
    std::shared_ptr<CQBTrace> other_;   // compare: kept alive while the job lives
    std::int64_t offset_ = 0;
    std::vector<CAddrMnemonic> mnemonics_;
    std::vector<CAddrMnemonic> otherMnemonics_;
    CTraceFileHeader header_;
    CTraceFile* file_ = nullptr;
    std::uint32_t words_ = 0;    // u32 words per plane
    std::uint32_t planes_ = 0;
    std::uint32_t patterns_ = 0;
    std::uint64_t compareWords_ = 0;   // 64-bit words a pattern compares
    // A 64-bit word of a pattern that takes part in the compare: masked
    // sample bits equal to low (or, ranged, between low and high, negated
    // when the flag says so). A word whose mask is 0 compares 0 and is
    // decided when the pattern is made ready.
    struct CompiledWord {
        std::uint32_t word = 0;
        bool ranged = false;
        bool negate = false;
        std::uint64_t mask = 0;
        std::uint64_t low = 0;
        std::uint64_t high = 0;
    };
    struct CompiledPattern {
        bool never = false;   // a word of mask 0 that can never compare
        std::vector<CompiledWord> words;
    };
    std::vector<CompiledPattern> compiled_;
    std::uint64_t progressCount_ = 0;
    std::uint64_t progressTotal_ = 0;
    bool failed_ = false;
};
