/*
 * Lets a test act as one more module on the dispatcher, posting requests and then blocking until
 * the reply it wants turns up. Arriving messages are copied into a growing list under a mutex, and
 * a cursor into that list marks how far the waits have read. Waits move the cursor forward only,
 * so replies have to be awaited in the order they arrive. Request payloads are assembled byte by
 * byte, low byte first.
 */
#pragma once
// What the exerciser module tests share: a recording stand-in for a module
// slot (the host link) that sends requests and waits for replies, and the
// request payload builders.

#include "AnalyzerTestSupport.h"

#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MsgThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace exrtest {

using namespace sim;
using simtest::Le32;

struct Got {
    std::uint16_t command = 0;
    std::vector<std::uint8_t> payload;
    // Counts in 32-bit words, not bytes: Word(2) starts at byte 8.
    std::uint32_t Word(std::size_t i) const { return Le32(payload, 4 * i); }
    std::string Text(std::size_t offset) const
    {
        if (offset >= payload.size())
            return {};
        // The length is bounded by what is left of the payload, so text without a terminator ends
        // at the last byte.
        return std::string(reinterpret_cast<const char*>(payload.data() + offset),
                           strnlen(reinterpret_cast<const char*>(payload.data() + offset), payload.size() - offset));
    }
};

// Stands in for a module slot: records what reaches it, sends requests.
class Recorder : public CMsgThread {
public:
    Recorder(IMsgDispatcher* d, int id) : CMsgThread(d, id) {}
    // Quit has to run here, while the mutex and the list that OnMessage uses still exist; they are
    // gone before the base destructor starts.
    ~Recorder() override { Quit(); }
    const char* GetName() const override { return "Recorder"; }
    bool Create() override { return CMsgThread::Create() && AttachToDispatcher(); }
    bool OnMessage(HostMessage* m) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        got_.push_back(Got{m->command, std::vector<std::uint8_t>(m->payload, m->payload + m->length)});
        cv_.notify_all();
        return true;
    }
    void Send(std::uint16_t command, const std::vector<std::uint8_t>& bytes, int target = kModuleExerciser)
    {
        // A failed post ends only this function; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(Post(target, NewHostMessage(command, static_cast<std::uint32_t>(bytes.size()), bytes.data())));
    }
    // The next message not seen yet that satisfies pred.
    Got WaitFor(const std::function<bool(const Got&)>& pred, int ms = simtest::kReplyWait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Got found;
        // pred runs with the mutex held, so it must not call All or Unseen, which lock it again.
        const bool ok = cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (std::size_t i = seen_; i < got_.size(); ++i)
                if (pred(got_[i])) {
                    found = got_[i];
                    // Messages skipped on the way are passed over for good. With commands 5, 7, 9
                    // waiting, Next(7) sets seen_ to 2: a later Next(5) cannot find the first one,
                    // and Unseen returns just 9.
                    seen_ = i + 1;
                    return true;
                }
            return false;
        });
        // On a timeout the test is marked failed but continues with an empty Got, and seen_ stays
        // where it was.
        EXPECT_TRUE(ok) << "nothing arrived";
        return found;
    }
    Got Next(std::uint16_t command) { return WaitFor([command](const Got& g) { return g.command == command; }); }
    // Everything after the last message taken by WaitFor.
    std::vector<Got> Unseen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::vector<Got>(got_.begin() + static_cast<std::ptrdiff_t>(seen_), got_.end());
    }
    std::vector<Got> All()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }
    void Quit()
    {
        PostThread(WM_QUIT);
        Stop(20000);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Got> got_;
    std::size_t seen_ = 0;
};

// Request payloads.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Low half first: 0x0000000100000002 is appended as 02 00 00 00 01 00 00 00.
    Bytes& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
    Bytes& u8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& raw(const std::vector<std::uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

inline std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    Bytes b;
    for (std::uint32_t w : words)
        b.u32(w);
    return b.b;
}


} // namespace exrtest
