/*
 * Makes the inputs of the simulated analyzer tests, works out the results they expect and reads
 * the board's replies. Trace files go below a data folder, while setup images stay in memory as
 * request payloads. PlayedTrace and SetupTrigger compute from the same records and setup words
 * what the board returns, so a test can compare the two. The client pairs requests with replies,
 * and Le32 and its callers decode the payloads. A test writes its files, starts the board, calls
 * WaitReady and only then sends requests.
 */
#include "AnalyzerTestSupport.h"

#include "SimTestSupport.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

namespace simtest {

std::string MakeDataFolder() { return MakeTempFolder() + "/"; }

void WriteBytes(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    // The two parts are simply joined, so folder must end with '/'. The name may hold a subfolder,
    // as in PCI/PCI.pcs, which FolderOf then includes. A failed ASSERT leaves this helper alone;
    // the caller goes on.
    const std::string path = folder + name;
    ASSERT_TRUE(plat::MakeFolders(plat::FolderOf(path)));
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
}

void WriteText(const std::string& folder, const std::string& name, const std::string& text)
{
    WriteBytes(folder, name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

simdata::TraceScript WriteTrace(const std::string& folder, int bus, int mode, int trigger, std::uint32_t samples)
{
    simdata::TraceScript script = simdata::BuildTraceScript(bus, mode, trigger, samples, true);
    WriteBytes(folder, simdata::TraceFileName(bus, mode, trigger), simdata::TraceFileImage(script));
    return script;
}

simdata::TraceScript PlayedTrace(const simdata::TraceScript& recorded, std::uint32_t depth, std::uint32_t trigger)
{
    simdata::TraceScript played;
    played.busMode = recorded.busMode;
    played.samplingMode = recorded.samplingMode;
    played.triggerClass = recorded.triggerClass;
    played.timeBase = recorded.timeBase;
    played.trigger = trigger;
    const std::int64_t n = static_cast<std::int64_t>(recorded.samples.size());
    std::uint64_t time = 0;
    for (std::int64_t p = 0; p < depth; ++p) {
        // The remainder keeps the sign of a negative difference, hence the correction below. With
        // 100 records, recorded trigger 50 and trigger 170, sample 0 gives -120 % 100 = -20 and
        // plays record 80. A depth above 0 needs at least one record.
        std::int64_t r = (p - static_cast<std::int64_t>(trigger) + static_cast<std::int64_t>(recorded.trigger)) % n;
        if (r < 0)
            r += n;
        const auto i = static_cast<std::size_t>(r);
        played.samples.push_back(recorded.samples[i]);
        played.tags.push_back(recorded.tags[i]);
        played.deltas.push_back(recorded.deltas[i]);
        // Sample 0 stands at time 0 and its own delta is not counted; times[p] is the sum of the
        // deltas of samples 1 to p.
        if (p > 0)
            time += recorded.deltas[i];
        played.times.push_back(time);
        // Before the trigger the last gap wins, from the trigger on the first one does. A gap on
        // the trigger sample itself counts as after it.
        if (p > 0 && recorded.tags[i].gap) {
            if (p < trigger)
                played.gapBeforeTrigger = static_cast<std::int32_t>(p);
            else if (played.gapAfterTrigger < 0)
                played.gapAfterTrigger = static_cast<std::int32_t>(p);
        }
    }
    simdata::DeriveIndexLists(played);
    return played;
}

std::uint32_t SetupTrigger(std::uint32_t depth, std::uint32_t triggerWord)
{
    // Added in 64 bits: a trigger word of 0xFFFFFFFF would otherwise wrap to 0 and return the
    // whole depth. Word 499 of depth 1000 gives 500.
    const std::uint64_t after = triggerWord + 1ull;
    return after >= depth ? 0 : static_cast<std::uint32_t>(depth - after);
}

std::vector<std::uint8_t> SetupImage(std::uint32_t samplingMode, std::uint32_t depth, std::uint32_t triggerWord,
                                     std::vector<SeqState> states, std::uint32_t patterns, std::uint32_t extraWords,
                                     bool vme)
{
    // The header takes 40 bytes, a state 44 and each of its targets another 40. The default image,
    // one state without targets, is therefore 84 bytes long.
    std::vector<std::uint8_t> image;
    auto put = [&image](std::uint32_t v) {
        image.resize(image.size() + 4);
        qb::comm::WriteLe32(image.data() + image.size() - 4, v);
    };
    const std::uint32_t header[10] = {samplingMode, 0, depth, triggerWord, 0, 0, 0, patterns, extraWords,
                                      static_cast<std::uint32_t>(states.size())};
    for (std::uint32_t w : header)
        put(w);
    image.resize(image.size() + patterns * 5 * (vme ? 92 : 80), 0xA5);
    for (std::uint32_t i = 0; i < extraWords; ++i)
        put(0x1000 + i);
    for (const SeqState& s : states) {
        put(0x11);
        put(s.kind);
        image.resize(image.size() + 32, 0);
        put(static_cast<std::uint32_t>(s.targets.size()));
        for (std::uint32_t t : s.targets) {
            put(0x22);
            put(t);
            image.resize(image.size() + 32, 0);
        }
    }
    return image;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    // A reply that is too short yields this value instead of a read past its end, so the
    // comparison in the test fails. Where a test expects the same value as data, it has to check
    // the payload size first.
    return offset + 4 <= bytes.size() ? qb::comm::ReadLe32(bytes.data() + offset) : 0xDEADBEEF;
}

std::uint64_t Le64(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return Le32(bytes, offset) | (std::uint64_t(Le32(bytes, offset + 4)) << 32);
}

std::vector<simdata::IndexEntry> Entries(const std::vector<std::uint8_t>& payload)
{
    std::vector<simdata::IndexEntry> out;
    const std::uint32_t n = Le32(payload, 0);
    EXPECT_EQ(payload.size(), 4 + 8ull * n);
    // The count comes from the reply, so the size limits the loop as well: entry i ends at byte 12
    // + 8 * i. A 12-byte payload that announces two entries gives one.
    for (std::uint32_t i = 0; i < n && 12 + 8ull * i <= payload.size(); ++i)
        out.push_back(simdata::IndexEntry{Le32(payload, 4 + 8 * i), Le32(payload, 8 + 8 * i)});
    return out;
}

bool AnalyzerClient::WaitReady()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!SendWords(HOST_CMD_ANALYZER_STATUS, {}))
            return false;
        plughost::ReceivedMessage m;
        if (WaitFor(HOST_CMD_ANALYZER_STATUS, &m, 200)) {
            // Answers to earlier attempts may still follow: take them now.
            while (Receive(&m, 100) == plughost::ReceiveResult::Ok) {
            }
            return true;
        }
    }
    return false;
}

std::vector<plughost::ReceivedMessage> AnalyzerClient::Sync()
{
    std::vector<plughost::ReceivedMessage> before;
    const std::vector<std::uint8_t> token{0x5A, 0xA5};
    EXPECT_TRUE(Send(HOST_CMD_ECHO, token));
    for (;;) {
        plughost::ReceivedMessage m;
        if (Receive(&m, kReplyWait) != plughost::ReceiveResult::Ok) {
            ADD_FAILURE() << "no echo answer";
            return before;
        }
        // The payload is compared too, so an echo answer with other bytes is kept as an ordinary
        // message.
        if (m.command == HOST_CMD_ECHO && m.payload == token)
            return before;
        before.push_back(std::move(m));
    }
}

plughost::ReceivedMessage AnalyzerClient::Request(std::uint16_t command, const std::vector<std::uint32_t>& words)
{
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a timeout
    // the caller still gets m.
    EXPECT_TRUE(SendWords(command, words));
    plughost::ReceivedMessage m;
    EXPECT_TRUE(WaitFor(command, &m, kReplyWait)) << "no reply to " << command;
    return m;
}

plughost::ReceivedMessage AnalyzerClient::RequestBytes(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    EXPECT_TRUE(Send(command, payload));
    plughost::ReceivedMessage m;
    EXPECT_TRUE(WaitFor(command, &m, kReplyWait)) << "no reply to " << command;
    return m;
}

std::vector<plughost::ReceivedMessage> AnalyzerClient::Only(const std::vector<plughost::ReceivedMessage>& all,
                                                            std::uint16_t command)
{
    std::vector<plughost::ReceivedMessage> out;
    for (const auto& m : all)
        if (m.command == command)
            out.push_back(m);
    return out;
}

} // namespace simtest
