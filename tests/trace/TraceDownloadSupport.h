#pragma once
// A scripted instrument for trace downloads: a sender that records the
// trace object's requests, the replies an instrument would send for a trace
// of generated samples, and a recorder of the notifications on a private
// message bus.

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/TimeTag.h"
#include "platform/MessageBus.h"
#include "trace/CQBTrace.h"
#include "trace/ITraceDocument.h"
#include "trace/ITraceSender.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tracetest {

struct Request {
    std::uint16_t command = 0;
    std::uint8_t busType = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t Word(std::size_t i) const
    {
        std::uint32_t v = 0;
        if (payload.size() >= 4 * i + 4)
            std::memcpy(&v, payload.data() + 4 * i, 4);
        return v;
    }
};

class RecordingSender : public ITraceSender {
public:
    bool SendMessage(CMessage** message) override
    {
        std::unique_ptr<CMessage> owned(*message);
        *message = nullptr;
        std::lock_guard<std::mutex> guard(lock_);
        if (refuse_)
            return false;
        Request r;
        r.command = owned->GetCommand();
        r.busType = owned->GetBusType();
        if (owned->GetPayload())
            r.payload.assign(owned->GetPayload(), owned->GetPayload() + owned->GetPayloadLength());
        requests_.push_back(std::move(r));
        return true;
    }
    std::vector<Request> Requests() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }
    std::size_t Count() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_.size();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.clear();
        refuse_ = false;
    }
    void Refuse(bool refuse)
    {
        std::lock_guard<std::mutex> guard(lock_);
        refuse_ = refuse;
    }

private:
    mutable std::mutex lock_;
    std::vector<Request> requests_;
    bool refuse_ = false;
};

struct Note {
    std::uint32_t id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    bool hasText = false;
    std::string text;
    std::uint64_t traceId = 0;
    std::vector<std::uint32_t> results;
};

// Records every trace notification posted on its bus.
class NoteRecorder {
public:
    NoteRecorder()
    {
        bus.AddHandler(0, [this](plat::BusMessage& m) {
            Note n;
            n.id = m.id;
            n.wParam = m.wParam;
            n.lParam = m.lParam;
            if (m.text) {
                n.hasText = true;
                n.text = *m.text;
            }
            const bool tagged = (m.id >= WM_TRACE_READY && m.id <= WM_TRACE_SEARCH_PROGRESS) ||
                                (m.id == plat::WM_COMMAND && m.wParam >= WM_TRACE_SAVE_DONE &&
                                 m.wParam <= WM_TRACE_SAVE_ABORTED);
            if (tagged && m.data) {
                n.traceId = TraceMessageTagOf(m)->traceId;
                if (m.id == WM_TRACE_SEARCH_RESULT)
                    n.results = TraceSearchResultsOf(m)->results;
            }
            notes.push_back(std::move(n));
            return true;
        });
    }
    void Pump() { bus.DispatchPending(); }
    int Count(std::uint32_t id)
    {
        Pump();
        int c = 0;
        for (const Note& n : notes)
            c += n.id == id;
        return c;
    }
    const Note* Last(std::uint32_t id)
    {
        Pump();
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }
    // The ids in order, progress left out.
    std::vector<std::uint32_t> Sequence()
    {
        Pump();
        std::vector<std::uint32_t> ids;
        for (const Note& n : notes)
            if (n.id != WM_TRACE_LOAD_PROGRESS)
                ids.push_back(n.id);
        return ids;
    }

    plat::MessageBus bus;
    std::vector<Note> notes;
};

// Waits (pumping the bus) until the condition holds; false after the time-out.
inline bool WaitFor(NoteRecorder& recorder, const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        recorder.Pump();
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    recorder.Pump();
    return true;
}

class TestDocument : public ITraceDocument {
public:
    bool IsClosePending() const override { return closePending; }
    bool closePending = false;
};

// The trace an instrument holds: samples made from their number.
struct ScriptedTrace {
    std::uint32_t busType = 0;   // 0 PCI, 1 PCI-X, 2 VME
    std::uint32_t length = 5000;
    std::uint32_t trigger = 3000;
    std::uint32_t triggered = 1;
    std::int32_t overflowBefore = -1;
    std::int32_t overflowAfter = -1;
    std::uint32_t clockPeriod = 30;
    std::uint32_t samplingMode = 0;
    std::uint32_t waitSkipped = 0;
    std::uint32_t idleSkipped = 0;
    std::uint32_t width = 32;
    int tagBit = 228;   // the models' relative-time bit

    std::vector<std::uint8_t> Header() const
    {
        std::vector<std::uint8_t> b(64);
        const std::uint32_t words[] = {0, 0, busType, width, length, trigger,
                                       static_cast<std::uint32_t>(overflowBefore),
                                       static_cast<std::uint32_t>(overflowAfter), clockPeriod, samplingMode,
                                       triggered, waitSkipped, idleSkipped, 0, 0, 0};
        std::memcpy(b.data(), words, 64);
        return b;
    }
    static std::uint16_t Tag(std::uint32_t u) { return static_cast<std::uint16_t>(u % 5 + (u % 3) * 0x1000); }
    std::vector<std::uint8_t> Sample(std::uint32_t u) const
    {
        std::vector<std::uint8_t> s(width);
        for (std::uint32_t i = 0; i < 28 && i < width; ++i)
            s[i] = static_cast<std::uint8_t>(u * 7 + i * 13 + (u >> 8));
        // The tag's word, as far as it lies inside the sample (VME's ends
        // with its last two bytes).
        const std::uint32_t word = static_cast<std::uint32_t>(Tag(u)) << (tagBit % 8);
        for (std::uint32_t i = 0; i < 4 && tagBit / 8 + i < width; ++i)
            s[tagBit / 8 + i] = static_cast<std::uint8_t>(word >> (8 * i));
        return s;
    }
    static std::uint64_t BlockStamp(std::uint32_t first) { return 1000000ull + first * 10ull; }
    std::vector<std::uint8_t> Block(std::uint32_t first, std::uint32_t last) const
    {
        std::vector<std::uint8_t> b(16);
        const std::uint64_t stamp = BlockStamp(first);
        std::memcpy(b.data(), &stamp, 8);
        std::memcpy(b.data() + 8, &first, 4);
        std::memcpy(b.data() + 12, &last, 4);
        for (std::uint32_t u = first; u <= last; ++u) {
            const auto s = Sample(u);
            b.insert(b.end(), s.begin(), s.end());
        }
        return b;
    }
    // The time stamp the cache must store for sample u.
    std::uint64_t ExpectedStamp(std::uint32_t u) const
    {
        const std::uint32_t first = u / 1024 * 1024;
        std::uint64_t t = BlockStamp(first);
        for (std::uint32_t v = first; v <= u; ++v)
            if (v != 0)
                t += DecodeTimeTag(Tag(v), clockPeriod);
        return t;
    }
    static std::vector<std::uint8_t> Table(const std::vector<std::array<std::uint32_t, 2>>& entries)
    {
        std::vector<std::uint8_t> b(4 + 8 * entries.size());
        const std::uint32_t n = static_cast<std::uint32_t>(entries.size());
        std::memcpy(b.data(), &n, 4);
        for (std::size_t i = 0; i < entries.size(); ++i)
            std::memcpy(b.data() + 4 + 8 * i, entries[i].data(), 8);
        return b;
    }
};

inline CMessage* Reply(std::uint16_t command, const std::vector<std::uint8_t>& payload, std::uint8_t busType = 0)
{
    return new CMessage(command, busType, static_cast<std::uint32_t>(payload.size()),
                        payload.empty() ? nullptr : payload.data());
}

// A private folder for the cache files of one test.
struct TempFolder {
    TempFolder()
    {
        char pattern[] = "/tmp/qb-tracecache-XXXXXX";
        path = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
        tracefiles::SetTempFolder(path);
    }
    ~TempFolder()
    {
        tracefiles::SetTempFolder({});
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::string path;
};

} // namespace tracetest
