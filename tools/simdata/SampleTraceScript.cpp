#include "tools/simdata/SampleTraceScript.h"

#include "tools/simdata/ScanFiles.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/TimeTag.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/vme/CVMEModelDefinition.h"

#include <memory>
#include <stdexcept>

namespace simdata {
namespace {

// The bus model of a bus mode, for one build.
std::unique_ptr<CModelDefinition> MakeModel(int busMode)
{
    if (busMode == kPcix)
        return std::make_unique<CPCIXModelDefinition>();
    if (busMode == kVme)
        return std::make_unique<CVMEModelDefinition>();
    return std::make_unique<CPCIModelDefinition>();
}

// A small deterministic generator (a linear congruential one).
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    std::uint32_t Next(std::uint32_t bound)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

private:
    std::uint32_t state_;
};

// Sampled levels of one clock, 1 = high (an active-low signal not asserted).
struct ParallelSignals {
    std::uint32_t frame = 1, irdy = 1, devsel = 1, trdy = 1, stop = 1;
    std::uint32_t start = 0, flagA = 0, flagB = 0;
    std::uint64_t ad = 0;       // AD[63:0] of the clock
    std::uint32_t cbe = 0xFF;   // C/BE[7:0]# of the clock (active low; released: all high)
};

struct VmeSignals {
    std::uint32_t as = 1, ds1 = 1, ds0 = 1, dtack = 1, berr = 1, retry = 1, resp = 1, marker = 0;
    // Driven by the master for the whole cycle: no interrupt acknowledge
    // (IACK* high), the address modifier, WRITE* low for a write, 32-bit
    // data (LWORD* low, _D32 set) and the address; by the slave with
    // DTACK*: the data and its valid flag.
    std::uint32_t iack = 1, am = 0, write = 1, lword = 1, d32 = 0, dataValid = 0;
    std::uint32_t address = 0, data = 0;
};

struct Clock {
    Sample sample{};
    SampleTags tags;
};

constexpr std::uint16_t kGapTag = 0xFFFF;   // exponent 15, mantissa 4095: the counter overflowed
constexpr std::uint32_t kConfigRead = 10;   // the configuration read bus command

// The 16-bit time tag for a delta of `clocks` sample clocks (at least 1).
std::uint16_t TagForClocks(std::uint32_t clocks)
{
    if (clocks <= 4096)
        return static_cast<std::uint16_t>(clocks - 1);   // range 0: 1 + m
    // Range 1: 4097 + 2m + 1.
    std::uint32_t m = (clocks - 4098) / 2;
    if (m > 4095)
        m = 4095;
    return static_cast<std::uint16_t>((1u << 12) | m);
}

class TraceBuilder {
public:
    TraceBuilder(TraceScript& script, std::uint32_t samples, bool overflowMarks)
        : s_(script), model_(MakeModel(script.busMode)), wanted_(samples), overflowMarks_(overflowMarks),
          random_(static_cast<std::uint32_t>(script.busMode * 100 + script.samplingMode * 10 + script.triggerClass))
    {
    }

    void Build()
    {
        if (s_.busMode == kVme)
            BuildVme();
        else
            BuildParallel();
        s_.samples.resize(wanted_);
        s_.tags.resize(wanted_);
        clocks_.resize(wanted_);
        PlaceTriggerAndGaps();
        WriteTimes();
        DeriveIndexLists(s_);
    }

private:
    bool Full() const { return s_.samples.size() >= wanted_ + 64; }

    void Field(const char* name, std::uint64_t value, Sample& sample)
    {
        if (!WriteField(*model_, s_.samplingMode, name, value, sample))
            throw std::runtime_error(std::string("the bus model has no trace field ") + name);
    }

    // The same for a field that not every bus or sampling mode records.
    void OptionalField(const char* name, std::uint64_t value, Sample& sample)
    {
        WriteField(*model_, s_.samplingMode, name, value, sample);
    }

    // Keeps or drops one clock as the sampling mode does; dropped clocks
    // are added to the time delta of the next kept sample.
    void Keep(const Clock& c, bool keep)
    {
        ++pendingClocks_;
        if (!keep)
            return;
        s_.samples.push_back(c.sample);
        s_.tags.push_back(c.tags);
        clocks_.push_back(pendingClocks_);
        pendingClocks_ = 0;
    }

    // ---- PCI and PCI-X ----

    void Emit(const ParallelSignals& sig, SampleTags tags)
    {
        Clock c;
        Field("FRAME#", sig.frame, c.sample);
        Field("IRDY#", sig.irdy, c.sample);
        Field("DEVSEL#", sig.devsel, c.sample);
        Field("TRDY#", sig.trdy, c.sample);
        Field("STOP#", sig.stop, c.sample);
        // Every transfer of the recorded traffic is 32 bits wide (C/BE[7:4]#
        // high): the 64-bit request and acknowledge stay deasserted.
        OptionalField("REQ64#", 1, c.sample);
        OptionalField("ACK64#", 1, c.sample);
        Field("Start", sig.start, c.sample);
        Field("MAbort", sig.flagB, c.sample);
        if (s_.busMode == kPcix)
            Field("Attrib", sig.flagA, c.sample);
        // The board latches the address and the command of the address
        // phase and records them with every clock of the transaction; AD and
        // C/BE# are recorded as they are on the bus.
        Field("Address", address_, c.sample);
        Field("Command", command_, c.sample);
        Field("AD[63:0]", sig.ad, c.sample);
        Field("C/BE[7:0]#", sig.cbe, c.sample);
        c.tags = tags;
        bool keep = true;
        if (s_.samplingMode == 0) {
            // Transfer sampling: address and data phases and the split response only.
            keep = tags.start || tags.dataPhase || tags.splitResponse;
        } else if (s_.samplingMode == 1) {
            // Standard sampling: a run of idle clocks is stored as one sample.
            keep = !(tags.idle && lastWasIdle_);
        }
        lastWasIdle_ = tags.idle;
        Keep(c, keep);
    }

    void Idle(int clocks)
    {
        for (int i = 0; i < clocks; ++i) {
            SampleTags t;
            t.idle = true;
            Emit(ParallelSignals{}, t);
        }
    }

    void Address(std::uint32_t command, std::uint32_t address, bool splitCompletion = false)
    {
        address_ = address;
        command_ = command;
        nextData_ = address * 2654435761u + 0x9E3779B9u;
        ParallelSignals a;
        a.frame = 0;
        a.start = 1;
        a.ad = address;
        a.cbe = 0xF0u | command;
        SampleTags t;
        t.start = true;
        t.splitCompletionStart = splitCompletion;
        Emit(a, t);
        if (s_.busMode == kPcix) {
            // The attribute phase: not a wait state although nobody is ready.
            ParallelSignals attr;
            attr.frame = 0;
            attr.flagA = 1;
            attr.ad = 0x0000F000u | random_.Next(0x100);   // requester attributes
            attr.cbe = 0xF0u | random_.Next(0x10);
            Emit(attr, SampleTags{});
        }
    }

    void WaitClock(std::uint32_t frame, std::uint32_t devsel)
    {
        ParallelSignals w;
        w.frame = frame;
        w.irdy = 0;
        w.devsel = devsel;
        SampleTags t;
        t.wait = true;   // exactly one of IRDY# and TRDY# asserted
        Emit(w, t);
    }

    // A burst of `phases` data phases with up to `maxWaits` target waits before each.
    void Burst(std::uint32_t command, std::uint32_t address, int phases, int maxWaits, bool splitCompletion = false)
    {
        Address(command, address, splitCompletion);
        WaitClock(0, 1);   // decode: DEVSEL# not yet asserted
        for (int i = 0; i < phases; ++i) {
            const bool last = i + 1 == phases;
            const int waits = maxWaits ? static_cast<int>(random_.Next(static_cast<std::uint32_t>(maxWaits) + 1)) : 0;
            for (int w = 0; w < waits; ++w)
                WaitClock(last ? 1 : 0, 0);
            if (s_.busMode == kPci && i > 0 && random_.Next(4) == 0) {
                // The master is not ready: FRAME# asserted, IRDY# and TRDY# not.
                ParallelSignals m;
                m.frame = 0;
                m.devsel = 0;
                SampleTags t;
                t.wait = true;
                Emit(m, t);
            }
            ParallelSignals d;
            d.frame = last ? 1 : 0;
            d.irdy = 0;
            d.trdy = 0;
            d.devsel = 0;
            d.ad = DataWord();
            if (command == kConfigRead)
                d.ad = ConfigData(address, d.ad);
            d.cbe = 0xF0;   // all four bytes of the 32-bit bus
            SampleTags t;
            t.dataPhase = true;
            Emit(d, t);
        }
        Idle(1);   // turnaround
    }

    // The data of the next data phase: a fixed sequence per transaction.
    std::uint32_t DataWord()
    {
        nextData_ = nextData_ * 1664525u + 1013904223u;
        return nextData_;
    }

    void Retry(std::uint32_t command, std::uint32_t address)
    {
        Address(command, address);
        WaitClock(0, 1);
        ParallelSignals r;
        r.frame = 1;
        r.irdy = 0;
        r.devsel = 0;
        r.stop = 0;
        SampleTags t;
        t.wait = true;
        Emit(r, t);
        Idle(1);
    }

    void MasterAbort(std::uint32_t command, std::uint32_t address)
    {
        Address(command, address);
        for (int i = 0; i < 4; ++i)
            WaitClock(0, 1);
        // The abort itself: the bus is released with the abort flag set, so
        // the clock is no idle clock.
        ParallelSignals a;
        a.flagB = 1;
        Emit(a, SampleTags{});
        Idle(1);
    }

    void SplitResponse(std::uint32_t command, std::uint32_t address)
    {
        Address(command, address);
        WaitClock(0, 1);
        ParallelSignals r;
        r.frame = 1;
        r.irdy = 0;
        r.devsel = 1;
        r.stop = 1;
        r.trdy = 0;
        SampleTags t;
        t.splitResponse = true;
        Emit(r, t);
        Idle(1);
    }

    // A dword in the memory window of the devices on the bus.
    std::uint32_t MemoryAddress() { return 0xF0100000u + 4 * random_.Next(0x40000); }
    // A dword in the I/O window.
    std::uint32_t IoAddress() { return 0x0000E000u + 4 * random_.Next(0x40); }
    // A type 0 configuration address: IDSEL on AD[16 + device], function 0
    // (the devices on the bus have no other), register.
    std::uint32_t ConfigAddress()
    {
        const std::uint32_t idsel = 1u << (16 + random_.Next(4));
        (void)random_.Next(2);   // the function's draw stays: the rest of the trace stays as it was
        return idsel | (random_.Next(16) << 2);
    }

    // What a configuration read at address returns: the register of the
    // scan files' device on bus 0 (its identifiers named in the PCI ID list).
    static std::uint32_t ConfigData(std::uint32_t address, std::uint32_t otherwise)
    {
        for (std::uint32_t device = 0; device < 16; ++device)
            if (address & (1u << (16 + device)))
                return simdata::ScanFileConfigDword(0, device, (address >> 8) & 7, address & 0xFC).value_or(otherwise);
        return otherwise;
    }

    void BuildParallel()
    {
        Idle(3);
        bool afterSplitCompletion = false;
        while (!Full()) {
            const std::uint32_t pick = random_.Next(s_.busMode == kPcix ? 10 : 8);
            if (afterSplitCompletion && pick >= 8)
                continue;   // two split completions never follow each other
            afterSplitCompletion = false;
            switch (pick) {
            case 0: Burst(6, MemoryAddress(), 1 + static_cast<int>(random_.Next(8)), 2); break;    // memory read
            case 1: Burst(7, MemoryAddress(), 1 + static_cast<int>(random_.Next(8)), 1); break;    // memory write
            case 2: Burst(2, IoAddress(), 1, 3); break;                                           // I/O read
            case 3: Burst(kConfigRead, ConfigAddress(), 1, 2); break;
            case 4: Retry(6, MemoryAddress()); break;
            case 5: MasterAbort(3, 0x0000FF00u + 4 * random_.Next(16)); break;                    // I/O write, no target
            case 6: Idle(2 + static_cast<int>(random_.Next(6))); break;
            case 7: Burst(14, MemoryAddress() & ~0x3Fu, 2 + static_cast<int>(random_.Next(16)), 0); break;  // memory read line
            case 8: SplitResponse(6, MemoryAddress()); break;
            default:
                Burst(12, random_.Next(0x80) & ~0x3u, 1 + static_cast<int>(random_.Next(4)), 1, true);     // split completion
                afterSplitCompletion = true;
                break;
            }
        }
    }

    // ---- VME ----

    void Emit(const VmeSignals& sig, SampleTags tags)
    {
        Clock c;
        Field("AS*", sig.as, c.sample);
        Field("DS1*", sig.ds1, c.sample);
        Field("DS0*", sig.ds0, c.sample);
        Field("DTACK*", sig.dtack, c.sample);
        Field("BERR*", sig.berr, c.sample);
        Field("RETRY*", sig.retry, c.sample);
        Field("RESP*", sig.resp, c.sample);
        Field("AddrPh", sig.marker, c.sample);
        Field("IACK*", sig.iack, c.sample);
        Field("AM/XAM", std::uint64_t(sig.am) << 8, c.sample);
        Field("WRITE*", sig.write, c.sample);
        Field("LWORD*", sig.lword, c.sample);
        Field("_D32", sig.d32, c.sample);
        Field("DataValid", sig.dataValid, c.sample);
        // Nobody requests the bus, interrupts or fails: the request, grant,
        // interrupt and fail lines stay released (high).
        OptionalField("BR(3:0)*", 0xF, c.sample);
        OptionalField("BG(3:0)*", 0xF, c.sample);
        OptionalField("IRQ[7:1]*", 0x7F, c.sample);
        OptionalField("ACFAIL*", 1, c.sample);
        OptionalField("SYSFAIL*", 1, c.sample);
        Field("A[31:0]", sig.address, c.sample);
        Field("D[31:0]", sig.data, c.sample);
        c.tags = tags;
        // State sampling stores one clock of an idle run.
        const bool keep = s_.samplingMode != 0 || !(tags.idle && lastWasIdle_);
        lastWasIdle_ = tags.idle;
        Keep(c, keep);
    }

    void VmeIdle(int clocks)
    {
        for (int i = 0; i < clocks; ++i) {
            SampleTags t;
            t.idle = true;
            Emit(VmeSignals{}, t);
        }
    }

    // One cycle: address phase, then `transfers` data strobes, each
    // acknowledged after up to two wait clocks. am: the address modifier
    // (A32 data 0x09, A32 block 0x0B); write: a write cycle. An A32 cycle
    // has one address phase: its marker is the first ("APh"), which state
    // sampling records in its one address-phase bit.
    void VmeCycle(int transfers, bool busError, std::uint32_t am, bool write)
    {
        VmeSignals a;
        a.as = 0;
        a.marker = 1;
        a.am = am;
        a.write = write ? 0 : 1;
        a.lword = 0;
        a.d32 = 1;
        a.address = 0x10000000u + 4 * random_.Next(0x40000);
        std::uint32_t data = a.address * 2654435761u + 0x9E3779B9u;
        SampleTags t;
        t.start = true;
        Emit(a, t);
        if (s_.samplingMode == 1)
            Emit(a, SampleTags{});   // timing sampling: the address phase lasts two clocks
        for (int i = 0; i < transfers; ++i) {
            VmeSignals w = a;
            w.marker = 0;
            w.ds0 = 0;
            w.ds1 = 0;
            if (i > 0)
                w.address = a.address + 4 * static_cast<std::uint32_t>(i);   // a block counts on
            const int waits = static_cast<int>(random_.Next(3));
            for (int k = 0; k < waits; ++k)
                Emit(w, SampleTags{});
            VmeSignals ack = w;
            if (busError && i + 1 == transfers) {
                ack.berr = 0;
                Emit(ack, SampleTags{});
            } else {
                ack.dtack = 0;
                data = data * 1664525u + 1013904223u;
                ack.data = data;
                ack.dataValid = 1;
                SampleTags d;
                d.dataPhase = true;
                Emit(ack, d);
            }
            if (i + 1 < transfers) {
                VmeSignals release = w;   // strobes released, the address strobe held
                release.ds0 = 1;
                release.ds1 = 1;
                Emit(release, SampleTags{});
            }
        }
        VmeIdle(1);   // everything released
    }

    void BuildVme()
    {
        VmeIdle(3);
        while (!Full()) {
            switch (random_.Next(7)) {
            case 0: VmeCycle(1, false, 0x09, false); break;                                      // single read
            case 1: VmeCycle(1, false, 0x09, true); break;                                       // single write
            case 2: VmeCycle(2 + static_cast<int>(random_.Next(8)), false, 0x0B, false); break;  // block read
            case 3: VmeCycle(1, random_.Next(8) == 0, 0x09, false); break;   // a single read; one in eight ends in a bus error
            case 4: {
                // RETRY* and RESP* both low: no idle clock although nothing else is asserted.
                VmeSignals r;
                r.retry = 0;
                r.resp = 0;
                Emit(r, SampleTags{});
                break;
            }
            case 5: {
                // Only RETRY* low: still idle.
                VmeSignals r;
                r.retry = 0;
                SampleTags t;
                t.idle = true;
                Emit(r, t);
                break;
            }
            default: VmeIdle(2 + static_cast<int>(random_.Next(5))); break;
            }
        }
    }

    // ---- trigger, gaps, times and lists ----

    void PlaceTriggerAndGaps()
    {
        const std::uint32_t n = wanted_;
        const std::uint32_t percent = s_.triggerClass == kTriggerStart ? 10 : s_.triggerClass == kTriggerMiddle ? 50 : 90;
        s_.trigger = n * percent / 100;
        if (!overflowMarks_)
            return;
        // Two overflow marks on each side of the trigger: the board reports
        // the last one before and the first one from the trigger on.
        for (std::int64_t offset : {-7, -3, 2, 6}) {
            const std::int64_t p = static_cast<std::int64_t>(s_.trigger) + offset;
            if (p >= 1 && p < static_cast<std::int64_t>(n))
                s_.tags[static_cast<std::size_t>(p)].gap = true;
        }
        for (std::uint32_t p = 1; p < n; ++p) {
            if (!s_.tags[p].gap)
                continue;
            if (p < s_.trigger)
                s_.gapBeforeTrigger = static_cast<std::int32_t>(p);
            else if (s_.gapAfterTrigger < 0)
                s_.gapAfterTrigger = static_cast<std::int32_t>(p);
        }
    }

    void WriteTimes()
    {
        const char* timeField = "RelTime";
        std::uint64_t time = 0;
        s_.times.assign(wanted_, 0);
        s_.deltas.assign(wanted_, 0);
        for (std::uint32_t p = 0; p < wanted_; ++p) {
            const std::uint16_t tag = s_.tags[p].gap ? kGapTag : TagForClocks(clocks_[p] ? clocks_[p] : 1);
            Field(timeField, tag, s_.samples[p]);
            if (tag != kGapTag)
                s_.deltas[p] = DecodeTimeTag(tag, s_.timeBase);
            if (p > 0)
                time += s_.deltas[p];
            s_.times[p] = time;
        }
    }

    TraceScript& s_;
    std::unique_ptr<CModelDefinition> model_;
    std::uint32_t wanted_;
    bool overflowMarks_;
    Random random_;
    std::uint32_t address_ = 0, command_ = 0, nextData_ = 0;
    std::vector<std::uint32_t> clocks_;
    std::uint32_t pendingClocks_ = 0;
    bool lastWasIdle_ = false;
};

void StoreRun(std::vector<IndexEntry>& list, IndexEntry& run, bool& open)
{
    if (open)
        list.push_back(run);
    open = false;
}

void Runs(const std::vector<SampleTags>& tags, bool SampleTags::*flag, std::vector<IndexEntry>& out)
{
    IndexEntry run;
    bool open = false;
    for (std::uint32_t p = 0; p < tags.size(); ++p) {
        if (tags[p].*flag) {
            if (!open)
                run = IndexEntry{p, 0};
            open = true;
            ++run.length;
        } else {
            StoreRun(out, run, open);
        }
    }
    StoreRun(out, run, open);
}

} // namespace

void DeriveIndexLists(TraceScript& s)
{
    s.transactions.clear();
    s.waits.clear();
    s.idles.clear();
    s.splitResponses.clear();
    s.splitCompletions.clear();
    std::vector<SampleTags> tags = s.tags;
    // The idle rule of the VME board starts at sample 1.
    if (s.busMode == kVme && !tags.empty())
        tags[0].idle = false;
    // Transactions (VME: cycles): the entry before the first start begins at 0.
    IndexEntry open{0, 0};
    for (std::uint32_t p = 0; p < tags.size(); ++p) {
        if (tags[p].start) {
            if (p != 0)
                s.transactions.push_back(open);
            open = IndexEntry{p, s.busMode != kVme && s.samplingMode == 0 ? 1u : 0u};
        } else if (tags[p].dataPhase) {
            ++open.length;
        }
    }
    s.transactions.push_back(open);
    Runs(tags, &SampleTags::idle, s.idles);
    if (s.busMode == kVme)
        return;
    Runs(tags, &SampleTags::wait, s.waits);
    if (s.busMode != kPcix)
        return;
    // Split completions run from their start to the next start; split
    // responses from their request's start to the next start.
    IndexEntry completion, response;
    bool completionOpen = false, responseOpen = false;
    std::uint32_t lastStart = 0;
    for (std::uint32_t p = 0; p < tags.size(); ++p) {
        if (tags[p].start) {
            const bool closed = completionOpen;
            StoreRun(s.splitCompletions, completion, completionOpen);
            if (!closed && tags[p].splitCompletionStart) {
                completion = IndexEntry{p, 1};
                completionOpen = true;
            }
            StoreRun(s.splitResponses, response, responseOpen);
            lastStart = p;
            continue;
        }
        if (completionOpen)
            ++completion.length;
        if (responseOpen) {
            ++response.length;
        } else if (tags[p].splitResponse) {
            response = IndexEntry{lastStart, p - lastStart + 1};
            responseOpen = true;
        }
    }
    StoreRun(s.splitCompletions, completion, completionOpen);
    StoreRun(s.splitResponses, response, responseOpen);
}

namespace {

const char* const kBusFolder[3] = {"PCI", "PCIX", "VME"};
const char* const kBusPrefix[3] = {"pci", "pcix", "vme"};
const char* const kParallelModes[3] = {"transfer", "standard", "clock"};
const char* const kVmeModes[2] = {"state", "timing"};

} // namespace

std::uint32_t SampleClockPeriod(int busMode) { return busMode == kVme ? 10000 : 15000; }

int SamplingModeCount(int busMode) { return busMode == kVme ? 2 : 3; }

std::string TraceFileName(int busMode, int samplingMode, int triggerClass)
{
    if (busMode < kPci || busMode > kVme || samplingMode < 0 || samplingMode >= SamplingModeCount(busMode))
        return {};
    const char* mode = busMode == kVme ? kVmeModes[samplingMode] : kParallelModes[samplingMode];
    return std::string(kBusFolder[busMode]) + "/" + kBusPrefix[busMode] + "_" + mode + "_" +
           std::to_string(triggerClass) + ".trc";
}

bool WriteField(const CModelDefinition& model, int samplingMode, const char* name, std::uint64_t value,
                Sample& sample)
{
    // The trace list and waveform tables of the mode first, then those of
    // the other modes: a signal that one mode does not show lies at the
    // same bits in every mode.
    const CFieldDefinition* definition = nullptr;
    for (int pass = 0; pass < 2 && !definition; ++pass)
        for (int mode = 0; mode < model.GetSamplingModeCount() && !definition; ++mode) {
            if ((pass == 0) != (mode == samplingMode))
                continue;
            for (int table = 1; table <= 2 && !definition; ++table) {
                const CFieldDefinition* d = model.FindFieldDefinition(table, mode, name, 0);
                if (!d || d->GetBitPositions().empty())
                    continue;
                bool inSample = true;
                for (std::uint16_t bit : d->GetBitPositions())
                    inSample = inSample && bit < kSampleWidth * 8;
                if (inSample)
                    definition = d;
            }
        }
    if (!definition)
        return false;
    const auto& bits = definition->GetBitPositions();
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::uint16_t pos = bits[i];
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (pos % 8));
        if (i < 64 && ((value >> i) & 1u))
            sample[pos / 8] |= mask;
        else
            sample[pos / 8] &= static_cast<std::uint8_t>(~mask);
    }
    return true;
}

TraceScript BuildTraceScript(int busMode, int samplingMode, int triggerClass, std::uint32_t samples,
                             bool overflowMarks)
{
    TraceScript script;
    script.busMode = busMode;
    script.samplingMode = samplingMode;
    script.triggerClass = triggerClass;
    script.timeBase = SampleClockPeriod(busMode);
    TraceBuilder(script, samples < kMinSamples ? kMinSamples : samples, overflowMarks).Build();
    return script;
}

} // namespace simdata
