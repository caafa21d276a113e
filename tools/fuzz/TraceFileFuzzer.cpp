// Analyzer trace files (.trc): the input is the file. Opening either fails
// with the reader closed and a text that says why, or gives a header whose
// layout lies inside the file and whose trigger and sampling mode lie inside
// their ranges; then every record the header counts at the ends and in the middle
// reads, the tables search and check without reading outside the file, and
// the header and tail written back into a copy open again with the same
// items.

#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"

#include "model/CModelDefinition.h"
#include "trace/CTraceFileReader.h"

#include <algorithm>

#include <cstdlib>
#include <vector>

namespace {

void SearchTable(const CFilterTable& table)
{
    for (std::uint32_t sample : {0u, 1u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        const std::int64_t i = table.Find(sample);
        FilterReply_T e;
        if (i >= 0 && !table.GetAt(static_cast<std::uint32_t>(i), e))
            std::abort();
        table.Covers(sample);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    static qbfuzz::SequencerOwner models(0);   // registers the bus models, silences prompts
    const std::string path = qbfuzz::WriteTempFile("fuzz.trc", data, size);
    CTraceFileReader reader;
    if (!reader.Open(path)) {
        // Every refusal says why.
        if (reader.IsOpen() || reader.GetErrorText().empty())
            std::abort();
        return 0;
    }
    const CTraceFileHeader& header = reader.GetHeader();
    if (header.GetTailOffset() > size || header.GetSampleWidth() != tracefile::kSampleWidth)
        std::abort();
    // The fields the views number and decode by lie inside their ranges.
    const std::uint64_t length = std::max<std::uint64_t>(header.GetRecordU32(tracefile::kRecTraceLength),
                                                         std::uint64_t(header.GetLastSavedLine()) + 1);
    if (header.GetRecordU32(tracefile::kRecTriggerPosition) >= length ||
        int(header.GetRecordU32(tracefile::kRecSamplingMode)) >= reader.GetModel()->GetSamplingModeCount() ||
        int(header.GetRecordU32(tracefile::kRecSamplingMode)) < 0)
        std::abort();
    const std::uint32_t count = header.GetSampleCount();
    std::uint8_t record[tracefile::kRecordSize];
    for (std::uint32_t i : {0u, count / 2, count - 1})
        if (i < count && !reader.ReadRecord(i, record))
            std::abort();
    if (reader.ReadRecord(count, record))
        std::abort();

    SearchTable(reader.GetIdleFilter());
    SearchTable(reader.GetWaitFilter());
    SearchTable(reader.GetSplitRespFilter());
    SearchTable(reader.GetSplitComplFilter());
    reader.GetHeaderDataList().Find(header.GetFirstSavedLine());
    std::string error;
    reader.CheckTables(error);   // in order or not: it never reads outside the file

    // Header and tail written back into a copy of the body open again.
    const std::string copyPath = qbfuzz::TempFolder() + "copy.trc";
    {
        CTraceFile copy;
        if (!copy.Open(copyPath, CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kTruncate))
            std::abort();
        CTraceFileHeader written = header;
        std::vector<std::uint8_t> body(static_cast<std::size_t>(header.GetTailOffset()));
        if (!reader.GetPages()->Read(0, body.data(), body.size()) || !copy.WriteAt(0, body.data(), body.size()) ||
            !written.Write(&copy))
            std::abort();
        if (!reader.GetTail().Write(copy, header, error))
            std::abort();
    }
    CTraceFileReader again;
    if (!again.Open(copyPath))
        std::abort();
    const CTraceTail& a = reader.GetTail();
    const CTraceTail& b = again.GetTail();
    if (a.primary.GetCount() != b.primary.GetCount() || a.secondary.GetCount() != b.secondary.GetCount() ||
        a.mnemonics.size() != b.mnemonics.size() || a.bookmarks != b.bookmarks ||
        a.bookmarkTexts != b.bookmarkTexts || a.hardwareInfo1 != b.hardwareInfo1 ||
        a.hardwareInfo2 != b.hardwareInfo2 || a.runValue1 != b.runValue1 || a.runValue2 != b.runValue2 ||
        a.runValue3 != b.runValue3)
        std::abort();
    return 0;
}
