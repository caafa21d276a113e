#pragma once
// A capture's upload as the program takes it: the trace object (CQBTrace
// for the 25x analyzer, CSerialTrace for the XMC board) makes its cache file
// and asks for the trace header; every request it sends goes out on the
// loopback host link to the running board, and every reply that comes back
// is handed to the trace object's OnDeviceMessage (which queues it for its
// cache worker), until the trace posts "loaded". The cache worker writes
// every block into the cache file as the program does.
//
// The peer from the same run is the RawLoopbackRate of the replies received.

#include "RawLoopbackRate.h"

#include "comm/Message.h"
#include "platform/MessageBus.h"
#include "tools/plughost/HostLinkClient.h"
#include "trace/ITraceDocument.h"
#include "trace/ITraceSender.h"
#include "trace/TraceMessages.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace simbench {

// The trace's requests go out on the link (from the GUI thread for the
// header, from the cache worker for the blocks).
class LinkTraceSender : public ITraceSender {
public:
    explicit LinkTraceSender(plughost::HostLinkClient& client) : client_(client) {}
    bool SendMessage(CMessage** message) override
    {
        std::unique_ptr<CMessage> owned(*message);
        *message = nullptr;
        const std::uint8_t* payload = owned->GetPayload();
        std::vector<std::uint8_t> bytes;
        if (payload)
            bytes.assign(payload, payload + owned->GetPayloadLength());
        std::lock_guard<std::mutex> guard(lock_);
        ++sent_;
        return client_.Send(owned->GetCommand(), bytes, owned->GetBusType());
    }
    std::uint64_t Sent() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return sent_;
    }

private:
    plughost::HostLinkClient& client_;
    mutable std::mutex lock_;
    std::uint64_t sent_ = 0;
};

class UploadDocument : public ITraceDocument {
public:
    bool IsClosePending() const override { return false; }
};

struct UploadResult {
    bool ok = false;
    std::string error;
    double seconds = 0;           // from the header request to "loaded"
    double firstScreen = 0;       // from the header request to "ready"
    std::uint64_t replies = 0;
    std::uint64_t requests = 0;
    int progressNotes = 0;        // progress notifications the window got
};

// One upload through a new trace object of type Trace; raw (when given)
// records the replies' sizes for the peer.
template <class Trace>
UploadResult UploadTrace(plughost::HostLinkClient& client, RawLoopbackRate* raw, int timeoutMs = 120000)
{
    UploadResult result;
    plat::MessageBus bus;
    bool loaded = false, failed = false, ready = false;
    const auto start = std::chrono::steady_clock::now();
    bus.AddHandler(0, [&](plat::BusMessage& m) {
        if (m.id == WM_TRACE_LOADED)
            loaded = true;
        else if (m.id == WM_TRACE_READY && !ready) {
            ready = true;
            result.firstScreen = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else if (m.id == WM_TRACE_LOAD_PROGRESS)
            ++result.progressNotes;
        else if (m.id == WM_TRACE_LOAD_FAILED || m.id == WM_TRACE_LOAD_ABORTED || m.id == WM_TRACE_EMPTY)
            failed = true;
        return true;
    });
    UploadDocument document;
    LinkTraceSender sender(client);
    {
        Trace trace(&bus);
        trace.SetDocument(&document);
        if (raw)
            raw->Begin();
        if (!trace.OpenCacheFile(&sender)) {
            result.error = "the cache file cannot be made";
            return result;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        plughost::ReceivedMessage m;
        while (!loaded && !failed) {
            if (std::chrono::steady_clock::now() > end) {
                result.error = "the upload did not end in time";
                return result;
            }
            const plughost::ReceiveResult r = client.Receive(&m, 2);
            if (r == plughost::ReceiveResult::Ok) {
                ++result.replies;
                if (raw)
                    raw->Add(m.payload.size());
                auto* message = new CMessage(m.command, m.busType, static_cast<std::uint32_t>(m.payload.size()),
                                             m.payload.empty() ? nullptr : m.payload.data(), m.dataType);
                if (!trace.OnDeviceMessage(message))
                    delete message;
            } else if (r != plughost::ReceiveResult::Timeout) {
                result.error = "the link closed";
                return result;
            }
            bus.DispatchPending();
        }
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failed) {
            result.error = "the upload failed: " + trace.GetErrorText();
            return result;
        }
    }
    result.requests = sender.Sent();
    result.ok = true;
    return result;
}

// The benchmark loop of an upload: one upload a pass, its peer streamed
// after it; counters "requests", "progress_notes" (what the window was told
// along the way) and "first_screen_ms" (the fastest time to "ready") beside
// the peer's.
template <class Trace>
void RunUploadBenchmark(benchmark::State& state, plughost::HostLinkClient& client, int timeoutMs)
{
    RawLoopbackRate raw;
    double firstScreen = 0;
    std::uint64_t requests = 0;
    int progress = 0;
    for (auto _ : state) {
        const UploadResult r = UploadTrace<Trace>(client, &raw, timeoutMs);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        firstScreen = firstScreen == 0 ? r.firstScreen : std::min(firstScreen, r.firstScreen);
        requests = r.requests;
        progress = r.progressNotes;
        if (!raw.End(state))
            return;
    }
    raw.Report(state);
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["progress_notes"] = progress;
    state.counters["first_screen_ms"] = firstScreen * 1000;
}

} // namespace simbench
