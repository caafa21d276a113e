#pragma once
// The debug monitor on test doubles: a console that keeps its text and
// input, and a frame whose device answers commands 13 and 41 from a byte
// memory and a raw trace, the replies queued and delivered by Pump() as the
// message loop does.

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserDebugMonitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbgtest {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class FakeConsole final : public exer::IDebugMonitorConsole {
public:
    std::string text;     // everything before the input start
    std::string input;    // set by the monitor (history, script lines); printing moves it into the text
    int beeps = 0;
    std::optional<std::string> openAnswer, saveAnswer;
    std::vector<std::string> dialogTitles;
    void Print(const std::string& t) override { Flush(); text += t; }
    void ShowPrompt(const std::string& prompt) override { Flush(); text += "\r\n" + prompt; }
    void Flush() { text += input; input.clear(); }
    void SetInput(const std::string& t) override { input = t; }
    void Beep() override { ++beeps; }
    std::optional<std::string> OpenFile(const std::string& title, const std::string&) override {
        dialogTitles.push_back(title);
        return openAnswer;
    }
    std::optional<std::string> SaveFile(const std::string& title, const std::string&) override {
        dialogTitles.push_back(title);
        return saveAnswer;
    }
};

// One request as sent: command and the payload's words.
struct Request {
    std::uint16_t command;
    std::uint8_t busType;
    Bytes payload;
    std::uint32_t Word(int i) const { return Le32(payload.data() + 4 * i); }
};

class FakeDevice final : public appbase::IFrameServices {
public:
    HwInfo_T record = MakeInitialHwInfo();
    int connection = 1;
    std::vector<Request> sent;
    std::deque<std::unique_ptr<CMessage>> inbound;
    std::map<std::uint32_t, std::uint8_t> memory;   // unset bytes read as 0
    std::uint32_t replyElementSize = 4;
    bool failAccess = false;                      // status 0, no data (the 25x)
    Bytes rawHeader;                              // the reply to 41 with -1
    std::vector<Bytes> rawBlocks;

    // All ten of the dispatcher's slots (the base keeps only the first eight).
    IDeviceMessageConsumer* consumers[10] = {};
    IDeviceMessageConsumer* GetDataConsumer(int slot) override {
        return slot >= 0 && slot < 10 ? consumers[slot] : nullptr;
    }
    void SetDataConsumer(int slot, IDeviceMessageConsumer* consumer) override {
        if (slot >= 0 && slot < 10) consumers[slot] = consumer;
    }
    int GetConnectionState() override { return connection; }
    HwInfo_T GetHwInfo() override { return record; }
    std::string GetDocumentsFolder(bool keepSlash) override { return keepSlash ? folder + "/" : folder; }
    std::string folder = "/nonexistent";
    bool SendDeviceMessage(CMessage** message) override {
        std::unique_ptr<CMessage> m(*message);
        *message = nullptr;
        if (connection != 1) return false;
        Request r{m->GetCommand(), m->GetBusType(),
                  Bytes(m->GetPayload(), m->GetPayload() + m->GetPayloadLength())};
        sent.push_back(r);
        Answer(r);
        return true;
    }
    void Answer(const Request& r) {
        if (r.command == HOST_CMD_READ_RAW_TRACE) {
            const std::uint32_t index = r.Word(0);
            Bytes reply = index == 0xFFFFFFFF ? rawHeader : index < rawBlocks.size() ? rawBlocks[index] : Bytes{};
            inbound.push_back(std::make_unique<CMessage>(HOST_CMD_READ_RAW_TRACE, 0,
                                                         static_cast<std::uint32_t>(reply.size()),
                                                         reply.empty() ? nullptr : reply.data()));
            return;
        }
        Bytes reply(r.payload.begin(), r.payload.begin() + 24);
        const std::uint32_t op = r.Word(2), address = r.Word(3), count = r.Word(4);
        Put32(reply, 0, op == 5 ? 0 : failAccess ? 0 : 6);
        Put32(reply, 4, replyElementSize);
        if (op == 1 && !failAccess) {
            for (std::uint32_t i = 0; i < count; ++i) reply.push_back(memory.count(address + i) ? memory[address + i] : 0);
        } else if (op == 2 && !failAccess) {
            const std::uint32_t carried = static_cast<std::uint32_t>(r.payload.size() - 24);
            for (std::uint32_t i = 0; i < std::min(count, carried); ++i) memory[address + i] = r.payload[24 + i];
            Put32(reply, 16, std::min(count, carried));
        } else if (op == 3 && !failAccess) {
            for (std::uint32_t i = 0; i < count; ++i) memory[address + i] = r.payload[24 + i % 4];
            Put32(reply, 16, 0);
        } else {
            Put32(reply, 16, 0);
        }
        inbound.push_back(std::make_unique<CMessage>(HOST_CMD_DEBUG_MEMORY_ACCESS, 0,
                                                     static_cast<std::uint32_t>(reply.size()), reply.data()));
    }
    // The requests of command 13 other than prompt requests.
    std::vector<Request> Accesses() const {
        std::vector<Request> out;
        for (const Request& r : sent)
            if (r.command == HOST_CMD_DEBUG_MEMORY_ACCESS && r.Word(2) != 5) out.push_back(r);
        return out;
    }
};

class MonitorHarness {
public:
    FakeConsole console;
    FakeDevice device;
    std::unique_ptr<exer::CExerciserDebugMonitor> monitor;

    // pumped false: the start's replies are left queued.
    explicit MonitorHarness(int busType = 0, bool pumped = true) {
        device.record.busType = busType;
        monitor = std::make_unique<exer::CExerciserDebugMonitor>(console, &device);
        monitor->Start();
        if (pumped) Pump();
    }
    // Delivers the first queued reply only.
    void DeliverOne() {
        std::unique_ptr<CMessage> m = std::move(device.inbound.front());
        device.inbound.pop_front();
        monitor->OnReply(*m);
    }
    void Pump(int limit = 100000) {
        for (int i = 0; i < limit && !device.inbound.empty(); ++i) {
            std::unique_ptr<CMessage> m = std::move(device.inbound.front());
            device.inbound.pop_front();
            monitor->OnReply(*m);
        }
    }
    // Types a line at the prompt and presses Enter.
    void Type(const std::string& line) {
        monitor->Enter(monitor->Prompt() + line, line);
        Pump();
    }
    // Enter while a command waits, with the typed input.
    void Continue(const std::string& input = {}) {
        monitor->Enter({}, input);
        Pump();
    }
    // The text printed since the last Clear.
    void Clear() { console.text.clear(); device.sent.clear(); }
};

} // namespace dbgtest
