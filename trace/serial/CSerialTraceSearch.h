#pragma once
// A search job of a serial-link trace, run by the trace's cache worker once
// the whole trace is there: a kind search (packet classes and codes and the
// direction, from the packet table alone), a pattern search (up to 8
// patterns of header bits, each with a payload data pattern), or a compare
// with a second serial trace, packet for packet by the packet view's
// columns. The request is laid out as SerialSearchRequest.h says.
//
// Kinds: 1 find next, 6 and above compare, any other find all. Results are
// packet indexes (packet number minus the first saved packet) in the order
// found; the wrap index tells how many came before the pass from the other
// end of the trace. The job posts WM_TRACE_SEARCH_RESULT (find next) or
// WM_TRACE_SEARCH_DONE with the count, WM_TRACE_COMPARE_RESULT with the
// number of differences (0 or 1), WM_TRACE_SEARCH_FAILED with the text (a
// request that cannot be taken, a failed read, a second trace that cannot
// be read) or WM_TRACE_SEARCH_ABORTED; WM_TRACE_SEARCH_PROGRESS with the
// percent while it runs. The worker then posts the result list, also after
// an abort (the results found until then).
//
// The compare holds the second trace for as long as it lives; a packet of
// it that is not there yet is read again while that trace is loading, and
// a second trace that failed, ended or cannot give a packet ends the
// compare with WM_TRACE_SEARCH_FAILED.

#include "model/FieldTypes.h"
#include "model/CAddrMnemonic.h"
#include "trace/CTraceJob.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialSearchRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSerialTraceSearch : public CTraceJob {
public:
    enum Kind : int { kFindAll = 0, kFindNext = 1, kCompare = 6 };
    static constexpr std::uint32_t kNoWrap = 0xFFFFFFFFu;
    // Said when the second trace of a compare cannot be read.
    static constexpr const char* kOtherTraceFailedText = "The trace compared with could not be read";

    CSerialTraceSearch(CSerialTrace& trace, const CSerialTraceSearchRequest& request);
    ~CSerialTraceSearch() override;

    // Search for kinds below 6, Compare for the others (cache worker).
    void Run() override;
    bool Search();
    bool Compare();
    bool PostsResultsWhenAborted() const override { return true; }
    int GetKind() const { return kind_; }
    const std::string& GetErrorText() const { return error_; }

    struct PacketBuffer;

private:
    bool Begin();
    // withInfo: its packet table entry too (the record's Kind comes always).
    bool ReadPacket(CSerialTraceCache& cache, std::uint32_t index, PacketBuffer& buffer, bool other,
                    bool withInfo = true);
    // After `packets` more packets of the walk.
    void CountProgress(std::uint64_t packets = 1);
    // Packets until the next progress report is due (at least 1).
    std::uint64_t PacketsUntilProgress() const;
    void ReportProgress();
    void PostEnd(std::uint32_t message);

    CSerialTraceCache& cache_;
    int kind_ = kFindNext;
    std::vector<std::uint8_t> bytes_;   // the request as given
    serialsearch::Request request_;
    serialsearch::KindRanges ranges_;
    std::shared_ptr<CSerialTrace> other_;   // compare: kept alive while the job lives
    std::int64_t offset_ = 0;
    CAddrMnemonicArray mnemonics_;
    CAddrMnemonicArray otherMnemonics_;
    std::string error_;
    bool failed_ = false;
    std::uint64_t progressCount_ = 0;
    std::uint64_t progressTotal_ = 0;
    std::uint64_t nextProgressCheck_ = 0;
};
