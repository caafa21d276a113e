/*
 * Writes large synthetic trace files, parallel or serial, by repeating short generated runs of
 * traffic with times that keep rising from run to run. Both writers stream through StreamFile,
 * which collects the bytes in a temporary file and puts it in place only on Commit, so an early
 * return leaves no partial result. The parallel writer knows its table counts beforehand and
 * writes header, samples, tables and tail in order. The serial writer learns its totals while
 * packets stream out, so it reserves the header, gathers the tables on the side and patches the
 * header in at the end.
 */
#include "tools/simdata/BigTraceFiles.h"

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "model/TimeTag.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFileHeader.h"
#include "trace/CTraceTail.h"
#include "trace/TraceFileFormat.h"
#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/CSerialTraceTail.h"
#include "trace/serial/SerialPacketCounts.h"
#include "trace/serial/SerialPacketKind.h"
#include "trace/serial/SerialTraceFormat.h"
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SampleTraceScript.h"
#include "tools/simdata/SimDataFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace simdata {
namespace {

// Both the fill level at which a StreamFile writes out its buffer and the piece size for copying
// one file into another.
constexpr std::size_t kFlushBytes = 1u << 20;

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// A file written under a temporary name beside its destination, through a
// buffer of about 1 MiB; removed unless Commit renames it over the
// destination.
class StreamFile {
public:
    // A failure is only recorded here, so callers must check Ok before relying on the file. The
    // extra 16384 bytes let the buffer pass the flush mark by a small append without reallocating.
    explicit StreamFile(const std::string& destination) : destination_(destination)
    {
        fd_ = plat::CreateTempBeside(destination, &temp_);
        if (fd_ < 0)
            error_ = "cannot create a file beside " + destination + ": " + std::strerror(errno);
        buffer_.reserve(kFlushBytes + 16384);
    }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;
    ~StreamFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // Covers failed commits and also files that are never committed, such as the serial
        // writer's side tables.
        if (!committed_ && !temp_.empty())
            plat::RemoveFile(temp_);
    }

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // Counts buffered bytes too, so it is the offset at which the next Append will land.
    std::uint64_t Size() const { return written_ + buffer_.size(); }

    void Append(const void* data, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), b, b + n);
        if (buffer_.size() >= kFlushBytes)
            Flush();
    }
    void Append32(std::uint32_t v)
    {
        std::uint8_t b[4];
        tracefile::StoreU32(b, v);
        Append(b, 4);
    }
    void Flush()
    {
        // The first error sticks: once Ok is false nothing more is written and the message is
        // kept. The counter below still advances, so Size matches the file only while Ok holds.
        if (!buffer_.empty() && Ok() && !plat::WriteAll(fd_, buffer_.data(), buffer_.size()))
            error_ = "cannot write " + temp_ + ": " + std::strerror(errno);
        written_ += buffer_.size();
        buffer_.clear();
    }
    // Writes bytes at an offset already written (the header).
    void Patch(std::uint64_t at, const void* data, std::size_t n)
    {
        // The target bytes may still be in the buffer, so they must reach the file first. pwrite
        // does not move the file position, so later appends still go to the end.
        Flush();
        if (Ok() && ::pwrite(fd_, data, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
            error_ = "cannot write " + temp_ + ": " + std::strerror(errno);
    }
    // Appends the whole of another stream file (flushed first).
    void AppendFile(StreamFile& other)
    {
        // The source is read back from disk through its temporary name, so its buffer has to be
        // written out first and the object must still be alive.
        other.Flush();
        Flush();
        if (!other.Ok()) {
            error_ = other.Error();
            return;
        }
        const int in = ::open(other.temp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            error_ = "cannot read " + other.temp_ + ": " + std::strerror(errno);
            return;
        }
        std::vector<std::uint8_t> piece(kFlushBytes);
        for (std::uint64_t at = 0; Ok() && at < other.written_;) {
            // The last piece is cut to what remains: 2.5 MiB are copied as 1, 1 and 0.5 MiB. A
            // short read counts as a failure, since written_ says the bytes are there.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), other.written_ - at));
            if (::pread(in, piece.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
                error_ = "cannot read " + other.temp_ + ": " + std::strerror(errno);
                break;
            }
            Append(piece.data(), n);
            at += n;
        }
        ::close(in);
        Flush();
    }
    // The order matters: data is flushed and synced before the rename, so the destination name
    // does not come to stand for unwritten content. The rename is reached only if every earlier
    // step succeeded; otherwise the destructor removes the temporary file. The descriptor is
    // closed either way, so nothing can be appended afterwards.
    bool Commit()
    {
        Flush();
        if (Ok() && ::fsync(fd_) != 0)
            error_ = "cannot write " + temp_ + ": " + std::strerror(errno);
        if (::close(fd_) != 0 && Ok())
            error_ = "cannot write " + temp_ + ": " + std::strerror(errno);
        // Keeps the destructor from closing the same descriptor again.
        fd_ = -1;
        if (Ok() && !plat::AtomicReplace(temp_, destination_))
            error_ = "cannot rename " + temp_ + " to " + destination_;
        committed_ = Ok();
        return committed_;
    }

private:
    std::string destination_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
    bool committed_ = false;
};

} // namespace

// Repeats three scripts of up to kParallelRun samples until the requested number is reached,
// cutting the last run short if needed. Tables are counted in a first pass and written in a
// second, with the same filter in both, so the header's counts agree with what follows the
// samples.
bool WriteBigParallelTrace(const std::string& path, int busMode, int samplingMode, std::uint32_t samples,
                           std::string* error, const BigTraceProgress& progress)
{
    if (busMode < kPci || busMode > kVme || samplingMode < 0 || samplingMode >= SamplingModeCount(busMode))
        return Fail(error, "no such bus or sampling mode");
    if (samples < kMinSamples || samples > kMaxParallelSamples)
        return Fail(error, "a parallel trace holds " + std::to_string(kMinSamples) + " to " +
                               std::to_string(kMaxParallelSamples) + " samples");
    EnsureBusModels();
    const std::optional<int> modelBus = tracefile::ModelBusType(static_cast<std::uint32_t>(busMode));
    const CModelDefinition* model = modelBus ? model::GetModelDefinition(*modelBus) : nullptr;
    if (!model)
        return Fail(error, "the bus has no model");

    // Runs of recorded traffic, taken in turn. A run's first sample says one
    // clock passed since the sample before it, the last of the run before.
    const std::uint32_t run = std::min(samples, kParallelRun);
    std::vector<TraceScript> runs;
    // Three scripts with different trigger places make neighbouring runs differ; run r uses script
    // r % 3.
    for (int trigger : {kTriggerMiddle, kTriggerStart, kTriggerEnd}) {
        runs.push_back(BuildTraceScript(busMode, samplingMode, trigger, run));
        WriteField(*model, samplingMode, "RelTime", 0, runs.back().samples[0]);
    }
    // The time that passes between the last sample of one run and the start of the next, decoded
    // from the same zero tag that was just put into each first sample.
    const std::uint64_t firstStep = DecodeTimeTag(0, runs[0].timeBase);

    // The tables a capture of the same traffic has: the transactions as the
    // header data list (each group reaching to the next one's start, its
    // value the transaction's length, as the trace takes the board's list),
    // the idle and wait state runs and, for PCI-X, the split runs. They are
    // counted for the header first and written after the samples.
    enum { kGroups, kIdle, kWait, kSplitResp, kSplitCompl, kTables };
    const auto listOf = [](const TraceScript& s, int table) -> const std::vector<IndexEntry>& {
        return table == kGroups ? s.transactions
               : table == kIdle ? s.idles
               : table == kWait ? s.waits
               : table == kSplitResp ? s.splitResponses
                                     : s.splitCompletions;
    };
    // An entry belongs to a run cut to n samples if it starts inside it. Groups are kept even with
    // length 0, other tables drop such entries, and the split tables stay empty on every bus but
    // PCI-X.
    const auto taken = [busMode](int table, const IndexEntry& e, std::uint32_t n) {
        return e.first < n && (table == kGroups || e.length > 0) && (table < kSplitResp || busMode == kPcix);
    };
    // Visits the entries of every run in file order (absolute first, length cut to the run).
    const auto forEachEntry = [&](int table, const std::function<void(std::uint32_t, std::uint32_t)>& visit) {
        for (std::uint32_t done = 0, r = 0; done < samples; ++r) {
            const std::uint32_t n = std::min<std::uint32_t>(run, samples - done);
            // In a run cut to 1000 samples that begins at 5000, an entry at 990 with length 20 is
            // visited as 5990 with length 10.
            for (const IndexEntry& e : listOf(runs[r % runs.size()], table))
                if (taken(table, e, n))
                    visit(done + e.first, std::min(e.length, n - e.first));
            done += n;
        }
    };
    std::array<std::uint32_t, kTables> counts{};
    for (int table = 0; table < kTables; ++table) {
        // Sized for the three scripts above; a further script needs a larger array. Counting a
        // whole run once per script spares walking its lists again for each repetition.
        std::array<std::uint32_t, 3> whole{};   // entries of a whole run, per script
        for (std::size_t k = 0; k < runs.size(); ++k)
            for (const IndexEntry& e : listOf(runs[k], table))
                whole[k] += taken(table, e, run) ? 1 : 0;
        for (std::uint32_t done = 0, r = 0; done < samples; ++r) {
            const std::uint32_t n = std::min<std::uint32_t>(run, samples - done);
            if (n == run) {
                counts[table] += whole[r % runs.size()];
            } else {
                // Only the final run can be shorter, and it needs its own count because entries
                // starting past its end drop out.
                for (const IndexEntry& e : listOf(runs[r % runs.size()], table))
                    counts[table] += taken(table, e, n) ? 1 : 0;
            }
            done += n;
        }
    }

    TraceHeaderReply_T record;
    record.busType = static_cast<std::uint32_t>(busMode);
    record.sampleWidth = kSampleWidth;
    record.traceLength = samples;
    record.triggerPosition = samples / 2;
    record.overflowBefore = -1;
    record.overflowAfter = -1;
    record.clockPeriod = runs[0].timeBase;
    record.samplingMode = static_cast<std::uint32_t>(samplingMode);
    record.samplingTriggered = 1;
    CTraceFileHeader header;
    header.Init(&record);
    // The counts must be in the header before the tail is serialized with it, before its bytes are
    // written and before GetTailOffset is compared with the real size.
    header.SetHeaderDataCount(counts[kGroups]);
    header.SetIdleFilterCount(counts[kIdle]);
    header.SetWaitFilterCount(counts[kWait]);
    header.SetSplitRespFilterCount(counts[kSplitResp]);
    header.SetSplitComplFilterCount(counts[kSplitCompl]);

    // The columns and waveform rows a capture of the mode starts with.
    CTraceTail tail;
    tail.primary.ResetToDefaults(model, CTraceColumnSet::kPrimaryTable, samplingMode);
    tail.secondary.ResetToDefaults(model, CTraceColumnSet::kSecondaryTable, samplingMode);
    tail.setup.InitForBus(*modelBus, 0);
    tail.runValue1 = record.samplingMode;
    tail.runValue2 = 0;
    tail.runValue3 = 1;
    plat::MemoryStream stream;
    {
        // The inner scope ends the archive before the stream's bytes are taken.
        plat::Archive ar(stream, plat::Archive::Mode::Store);
        tail.Serialize(ar, header);
    }
    const std::vector<std::uint8_t> tailBytes = stream.TakeBytes();

    StreamFile out(path);
    if (!out.Ok())
        return Fail(error, out.Error());
    out.Append(header.Bytes().data(), header.GetHeaderSize());
    std::uint64_t base = 0;
    // One sample on disk: its raw bytes followed by a 64-bit absolute time.
    std::uint8_t rec[kSampleWidth + 8];
    for (std::uint32_t done = 0, r = 0; done < samples && out.Ok(); ++r) {
        const TraceScript& s = runs[r % runs.size()];
        const std::uint32_t n = std::min<std::uint32_t>(run, samples - done);
        // base is the time of the previous run's last sample. If that was 900 and the step is 15,
        // the new run's times count from 915. The first run starts from 0 with no step.
        if (done)
            base += firstStep;
        for (std::uint32_t p = 0; p < n; ++p) {
            std::memcpy(rec, s.samples[p].data(), kSampleWidth);
            tracefile::StoreU64(rec + kSampleWidth, base + s.times[p]);
            out.Append(rec, sizeof rec);
        }
        // Uses the last sample actually written, which in a cut run is not the script's last.
        base += s.times[n - 1];
        done += n;
        if (progress)
            progress(done);
    }
    std::uint8_t entry[12];
    bool pending = false;
    std::uint32_t pendingFirst = 0, pendingLength = 0;
    // A group's span is known only when the next group begins, so each one is written a step late.
    // With starts at 10 and 25 in 40 samples, the first spans 25 - 10 = 15 and the last, closed by
    // the sample count, 40 - 25 = 15.
    const auto putGroup = [&](std::uint32_t next) {
        tracefile::StoreU32(entry, pendingFirst);
        tracefile::StoreU32(entry + 4, next - pendingFirst);
        tracefile::StoreU32(entry + 8, pendingLength);
        out.Append(entry, 12);
    };
    forEachEntry(kGroups, [&](std::uint32_t first, std::uint32_t length) {
        if (pending)
            putGroup(first);
        pending = true;
        pendingFirst = first;
        pendingLength = length;
    });
    // The last group has no successor; without this the table would be one entry short of its
    // count.
    if (pending)
        putGroup(samples);
    for (int table = kIdle; table < kTables; ++table)
        forEachEntry(table, [&](std::uint32_t first, std::uint32_t length) {
            tracefile::StoreU32(entry, first);
            tracefile::StoreU32(entry + 4, length);
            out.Append(entry, 8);
        });
    out.Append(tailBytes.data(), tailBytes.size());
    // Compared only while the file is Ok, so that a write error is reported by Commit as itself
    // and not as a layout mismatch.
    if (out.Ok() && out.Size() != header.GetTailOffset() + tailBytes.size())
        return Fail(error, "internal error: the trace's layout does not match its header");
    if (!out.Commit())
        return Fail(error, out.Error());
    return true;
}

// Streams packets run by run while building one table record per packet and one per block of
// packets. Per-packet tables go to side files because they grow with the trace; per-block tables
// stay in memory. Once the packets are out, the header is filled from the totals, the tables and
// tail are appended, and the header replaces the zeros at the start.
bool WriteBigSerialTrace(const std::string& path, std::uint32_t packets, std::string* error,
                         const BigTraceProgress& progress, int flowControlShare)
{
    // A negative share means that the packet count chooses: 0 up to kFullMixPackets,
    // kLightLoadShare up to kLightLoadPackets and 100 beyond that. Values above 100 are cut to 100
    // where the run is built.
    if (flowControlShare < 0)
        flowControlShare = packets <= kFullMixPackets ? 0 : packets <= kLightLoadPackets ? kLightLoadShare : 100;
    if (packets == 0 || packets > kMaxSerialPackets)
        return Fail(error, "a serial trace holds 1 to " + std::to_string(kMaxSerialPackets) + " packets");
    EnsureBusModels();
    constexpr int kWidth = 4;
    constexpr std::uint64_t kRunGap = 64;   // idle symbol times between two runs
    const std::uint32_t triggerPacket = packets / 2;

    StreamFile out(path);
    // The two side files sit beside the destination as well, are copied into out later and vanish
    // with their objects because they are never committed.
    StreamFile packetTable(path);
    StreamFile linkTable(path);
    for (StreamFile* f : {&out, &packetTable, &linkTable})
        if (!f->Ok())
            return Fail(error, f->Error());
    const std::vector<std::uint8_t> zeros(serialfile::kHeaderSize, 0);
    // Holding the header's place now makes the packets' file offsets final from the start.
    out.Append(zeros.data(), zeros.size());   // the header, written last

    std::vector<_SerialTraceIndexAndTime> blocks;
    std::vector<_SerialTraceLaneInfo> lanes;
    SerialCounters counters{};
    std::vector<std::uint32_t> otherTlps;
    _SerialTraceIndexAndTime block;
    std::uint32_t blockPackets = 0, blockOther = 0;
    std::uint64_t laneLine = 0, blockLaneLines = 0;
    // previousE is the latest end time of any packet so far, in either direction, whereas lastE
    // below is kept per direction.
    std::uint64_t previousE = 0, triggerTime = 0;
    bool any = false;
    std::uint64_t lastE[2] = {0, 0};
    bool seen[2] = {false, false};
    std::uint64_t base = 0;
    std::uint32_t n = 0;
    // Closes the block of the blockPackets packets before n. With n = 500 and 200 packets in the
    // block, it covers 300 to 499: LastPacket is 499, while EndPacket is 500, one past the end. It
    // needs at least one packet in the block. blocks, lanes and otherTlps grow together and share
    // one index.
    auto closeBlock = [&] {
        block.LastPacket = n - 1;
        block.LaneLines = static_cast<std::uint32_t>(blockLaneLines);
        _SerialTraceLaneInfo lane;
        lane.FirstLine = static_cast<std::uint32_t>(laneLine);
        lane.EndLine = static_cast<std::uint32_t>(laneLine + blockLaneLines);
        lane.FirstPacket = n - blockPackets;
        lane.EndPacket = n;
        laneLine += blockLaneLines;
        blocks.push_back(block);
        lanes.push_back(lane);
        otherTlps.push_back(blockOther);
        block = {};
        blockPackets = blockOther = 0;
        blockLaneLines = 0;
    };

    for (std::uint32_t r = 0; n < packets && out.Ok(); ++r) {
        PcieTrafficOptions options;
        options.width = kWidth;
        options.trigger = kPcieTriggerMiddle;
        // With 50 packets left the run is still asked for 200, or for kSerialRun if that is
        // smaller; the surplus is dropped by the break below.
        options.packets = std::min<std::uint32_t>(kSerialRun, std::max<std::uint32_t>(packets - n, 200));
        options.seed = r + 1;
        options.flowControlShare = static_cast<std::uint32_t>(std::min(flowControlShare, 100));
        const PcieTrace trace = BuildPcieTrace(options);
        std::uint64_t runEnd = base;
        for (const PciePacket& p : trace.packets) {
            if (n == packets)
                break;
            std::vector<std::uint8_t> record = p.UploadRecord();
            const std::uint64_t s = base + p.start, e = base + p.end;
            // The record's first seven bytes take the packet's end time on the whole trace's
            // scale, low byte first: 0x0102 is stored as 02 01 00 00 00 00 00.
            for (int i = 0; i < 7; ++i)
                record[std::size_t(i)] = std::uint8_t((e & 0x00FFFFFFFFFFFFFFull) >> (8 * i));
            const std::uint64_t at = out.Size() - serialfile::kHeaderSize;
            // Tested before the append, so that the packet's file offset, header included, still
            // fits the 32-bit field it is stored in below. The cast of the total data size further
            // down relies on this too.
            if (at + record.size() > 0xFFFFFFFFull - serialfile::kHeaderSize)
                return Fail(error, "the packets do not fit the 4 GiB of a serial trace's data: " +
                                       std::to_string(n) + " packets fit");
            out.Append(record.data(), record.size());

            _SerialTracePacketInfo info;
            const int direction = p.link & 1;
            info.Kind = serialkind::ClassifyPacketKind(direction, std::uint32_t(record.size()) - serialfile::kPacketRecordHead,
                                                       record.data() + serialfile::kPacketRecordHead, kWidth);
            info.Offset = static_cast<std::uint32_t>(serialfile::kHeaderSize + at);
            // Symbol times strictly between two packets of one direction: an end at 100 and a
            // start at 105 leave 101 to 104, so 4. A direction's first packet and packets that
            // touch or overlap give 0, and larger gaps are capped at 32 bits.
            info.IdleTime = seen[direction] && s > lastE[direction] + 1
                                ? static_cast<std::uint32_t>(std::min<std::uint64_t>(s - lastE[direction] - 1, 0xFFFFFFFFu))
                                : 0;
            seen[direction] = true;
            lastE[direction] = e;
            std::uint8_t bytes[_SerialTracePacketInfo::kSize];
            info.ToBytes(bytes);
            packetTable.Append(bytes, sizeof bytes);
            _SerialFilter_T link{p.linkDistance, p.splitForward, p.splitBackward};
            std::uint8_t linkBytes[_SerialFilter_T::kSize];
            link.ToBytes(linkBytes);
            linkTable.Append(linkBytes, sizeof linkBytes);

            // The lane view's lines: the symbol times the packets cover.
            const std::uint64_t covered = !any ? e - s + 1 : e <= previousE ? 0 : e - std::max(previousE, s - 1);
            // Runs before this packet is added, while n is still its own index, so that the closed
            // block ends with the packet before. The test for a non-empty block lets a packet that
            // alone exceeds the lane limit have a block to itself.
            if (blockPackets && (blockPackets == kSerialBlock || blockLaneLines + covered > serialfile::kLaneBufferLines))
                closeBlock();
            const SerialPacketLines lines = CountSerialPacket(info.Kind, link, counters);
            block.LinkLines += lines.link;
            block.SplitLines += static_cast<std::uint32_t>(lines.split);
            block.DataLines += lines.data;
            // Kept apart because whether these count as data lines is decided from the finished
            // counters, after the loop.
            blockOther += lines.otherTlp;
            // Overwritten by each packet, so a closed block carries the end time of its last one,
            // split into low and high words.
            block.Board1 = static_cast<std::uint32_t>(e);
            block.Board2 = static_cast<std::uint32_t>(e >> 32);
            blockLaneLines += covered;
            previousE = std::max(previousE, e);
            any = true;
            if (n == triggerPacket)
                triggerTime = e;
            ++blockPackets;
            ++n;
            // A maximum, since the packet that comes last need not be the one that ends last.
            runEnd = std::max(runEnd, e);
        }
        base = runEnd + kRunGap;
        if (progress)
            progress(n);
    }
    if (!out.Ok())
        return Fail(error, out.Error());
    // The last block is still open here and holds at least one packet, because a close inside the
    // loop is followed at once by adding one.
    closeBlock();
    // Has to follow the final close, which is what adds the last block's lines to laneLine.
    counters[serialfile::kCounterLaneViewLength] = static_cast<std::uint32_t>(std::min<std::uint64_t>(laneLine, 0xFFFFFFFFu));

    // Taken before the tables are appended, so it covers the packet records alone.
    const std::uint64_t dataSize = out.Size() - serialfile::kHeaderSize;
    std::array<std::uint8_t, serialfile::kTraceHeaderReplySize> reply{};
    // Callers pass offsets within the file; the reply is a piece of the header, so its own start
    // is subtracted.
    auto put = [&reply](std::uint32_t fileOffset, std::uint32_t v) {
        serialfile::StoreU32(reply.data() + (fileOffset - serialfile::kOffTraceHeaderReply), v);
    };
    put(serialfile::kOffBusType, serialfile::kBusTypePcie);
    put(serialfile::kOffOrigTraceLength, static_cast<std::uint32_t>(dataSize));
    put(serialfile::kOffOrigTracePackets, n);
    put(serialfile::kOffTriggerPosition, triggerPacket);
    serialfile::StoreU64(reply.data() + (serialfile::kOffTriggerTimeTicks - serialfile::kOffTraceHeaderReply), triggerTime);
    put(serialfile::kOffSamplingPeriod, kPcieSymbolPeriod);
    put(serialfile::kOffSamplingMode, 0);
    put(serialfile::kOffTriggered, 1);
    put(serialfile::kOffScramblingType, 1);
    put(serialfile::kOffBlockTableSize, static_cast<std::uint32_t>(blocks.size()));
    put(serialfile::kOffLinkWidth, kWidth);
    CSerialTraceFileHeader header;
    header.Init(reply.data());
    header.SetViewPosition(triggerPacket);
    // The run's times (SYSTEMTIME: year, month, weekday, day, hour, minute, second, ms).
    for (std::uint32_t at : {serialfile::kOffRunTime, serialfile::kOffFullTime, serialfile::kOffTriggerTime}) {
        const std::uint16_t fields[8] = {2026, 12, 3, 2, 15, 10, std::uint16_t(at == serialfile::kOffFullTime ? 31 : 30), 0};
        for (int i = 0; i < 8; ++i)
            serialfile::StoreU16(header.Bytes() + at + 2 * i, fields[i]);
    }
    for (std::uint32_t off : {serialfile::kOffRunStamp2, serialfile::kOffFullStamp2, serialfile::kOffTriggerStamp2})
        header.Bytes()[off] = 0xFF;   // no voltage and temperature stamps
    // The other TLPs are data-view lines when the counters list all TLPs.
    for (std::uint32_t i = 0; i < serialfile::kCounterCount; ++i)
        header.SetCounter(i, counters[i]);
    // Needs the counters set just above, and must come before the blocks are written.
    if (CSerialTraceLayers::AllTlpsOf(header))
        for (std::size_t b = 0; b < blocks.size(); ++b)
            blocks[b].DataLines += otherTlps[b];

    auto appendRecords = [&out](const auto& records) {
        using Record = typename std::decay_t<decltype(records)>::value_type;
        std::uint8_t bytes[Record::kSize];
        for (const Record& r : records) {
            r.ToBytes(bytes);
            out.Append(bytes, sizeof bytes);
        }
    };
    // The order of these five tables is part of the layout. The size check further down sees only
    // their total, so it would not notice two of them swapped.
    out.AppendFile(packetTable);
    appendRecords(blocks);
    out.AppendFile(linkTable);
    appendRecords(lanes);
    // One default-constructed element per block fills the last table.
    appendRecords(std::vector<_SerialTraceLineElement>(blocks.size()));

    CSerialTraceTail tail;
    tail.setup.InitForBus(CModelDefinition::kBusPcie, 0);
    // The packet columns a trace uploaded from the board starts with (the
    // model's default fields of view types 1 to 4), as its saved copy holds
    // them: without them the trace's displays open with rows and no cells.
    EnsureBusModels();
    const CModelDefinition* pcie = model::GetModelDefinition(CModelDefinition::kBusPcie);
    if (!pcie)
        return Fail(error, "the PCI Express bus has no model");
    const int samplingMode = static_cast<int>(header.GetSamplingMode());
    // The second condition keeps the view index within the tail's table. Combinations without
    // default fields simply get no columns.
    for (std::uint32_t v = 1; v <= 4 && v < serialfile::kViewTypeCount; ++v)
        for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
            if (const CFieldDefinitionArray* defaults =
                    pcie->GetDefaultTraceFields(static_cast<int>(v), samplingMode, static_cast<int>(t)))
                for (CFieldDefinition* d : *defaults) {
                    auto column = std::make_unique<CTraceField>();
                    column->Init(d, 0);
                    tail.Columns(v, t).Append(std::move(column));
                }
    plat::MemoryStream stream;
    {
        plat::Archive ar(stream, plat::Archive::Mode::Store);
        tail.Serialize(ar, header);
    }
    const std::vector<std::uint8_t> tailBytes = stream.TakeBytes();
    // Checked before the tail goes out, so the size so far must equal the tail's offset exactly.
    if (out.Ok() && out.Size() != header.GetTailOffset())
        return Fail(error, "internal error: the trace's layout does not match its header");
    out.Append(tailBytes.data(), tailBytes.size());
    // The zeros at the start are replaced only now that the counters and table sizes are final; it
    // must happen before Commit closes the file.
    out.Patch(0, header.Bytes(), serialfile::kHeaderSize);
    if (!out.Commit())
        return Fail(error, out.Error());
    return true;
}

} // namespace simdata
