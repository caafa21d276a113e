/*
 * Lets a test play the host's part: Send posts a command to a target on the dispatcher, and
 * OnMessage copies each incoming message into a list guarded by a mutex. WaitFor and Next search
 * that list from a cursor that moves past each match, so answers are taken in order of arrival.
 * Bytes and Words build payloads to send; Got reads those received.
 */
#pragma once
// The host exerciser's module tests: a recording stand-in for the host
// link on a dispatcher of its own, request payloads, and the settings
// that switch bus writes on or off.

#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MsgThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pontalis::test {

constexpr int kReplyWait = 30000;

struct Got {
    std::uint16_t command = 0;
    std::vector<std::uint8_t> payload;
    // Counts in 32-bit words, not bytes: Word(2) reads bytes 8 to 11. A payload too short gives 0,
    // so check its size where 0 is a valid answer.
    std::uint32_t Word(std::size_t i) const
    {
        std::uint32_t v = 0;
        if (payload.size() >= 4 * i + 4)
            std::memcpy(&v, payload.data() + 4 * i, 4);
        return v;
    }
    std::string Text(std::size_t offset) const
    {
        if (offset >= payload.size())
            return {};
        const char* p = reinterpret_cast<const char*>(payload.data() + offset);
        // The length is bounded by the payload's end, so text without a terminator is not read
        // past it.
        return std::string(p, strnlen(p, payload.size() - offset));
    }
};

class Recorder : public sim::CMsgThread {
public:
    Recorder(sim::IMsgDispatcher* d, int id) : sim::CMsgThread(d, id) {}
    ~Recorder() override { Quit(); }
    const char* GetName() const override { return "Recorder"; }
    bool Create() override { return sim::CMsgThread::Create() && AttachToDispatcher(); }
    bool OnMessage(sim::HostMessage* m) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        got_.push_back(Got{m->command, std::vector<std::uint8_t>(m->payload, m->payload + m->length)});
        cv_.notify_all();
        return true;
    }
    void Send(std::uint16_t command, const std::vector<std::uint8_t>& bytes, int target)
    {
        ASSERT_TRUE(Post(target, sim::NewHostMessage(command, static_cast<std::uint32_t>(bytes.size()), bytes.data())));
    }
    // A match also drops the unmatched messages before it: with commands 5, 7, 8 waiting, Next(7)
    // sets seen_ to 2 and 5 can't be found later. On a timeout the test is marked failed but goes
    // on with an empty Got, and seen_ stays put.
    Got WaitFor(const std::function<bool(const Got&)>& pred, int ms = kReplyWait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Got found;
        const bool ok = cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (std::size_t i = seen_; i < got_.size(); ++i)
                if (pred(got_[i])) {
                    found = got_[i];
                    seen_ = i + 1;
                    return true;
                }
            return false;
        });
        EXPECT_TRUE(ok) << "nothing arrived";
        return found;
    }
    Got Next(std::uint16_t command) { return WaitFor([command](const Got& g) { return g.command == command; }); }
    // Leaves seen_ alone, so a later WaitFor still finds these messages.
    std::vector<Got> Unseen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::vector<Got>(got_.begin() + static_cast<std::ptrdiff_t>(seen_), got_.end());
    }
    void Quit()
    {
        PostThread(sim::WM_QUIT);
        Stop(20000);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Got> got_;
    std::size_t seen_ = 0;
};

struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& u32(std::uint32_t v)
    {
        // Low byte first: 0x1234 becomes 34 12 00 00.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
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

// Bus writes on or off in a private settings store.
void AllowBusWrites(bool allow);

} // namespace pontalis::test
