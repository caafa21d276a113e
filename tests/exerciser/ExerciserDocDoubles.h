#pragma once
// Test doubles of the exerciser document's seams (no test framework, so the
// fuzz targets and benchmarks use them too): a frame that records what is
// sent and queues a fake device's answers, writers that record every line,
// the pane, the boxes and dialogs, the file system with a settable free
// space, and the posts and timer of the windows.

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserDoc.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace exertest {


// Little-endian payload builder, independent of the code under test.
struct Le {
    std::vector<std::uint8_t> b;
    Le& u8(std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); return *this; }
    Le& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
    Le& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
    Le& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
    Le& raw(std::vector<std::uint8_t> v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    Le& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
    Le& text(const std::string& t) { b.insert(b.end(), t.begin(), t.end()); return *this; }
    // status byte and the three unread bytes
    static Le Status(std::uint8_t s) { Le l; l.u8(s).u8(0).u8(0).u8(0); return l; }
};

inline std::uint32_t RdU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24));
}
inline std::uint64_t RdU64(const std::vector<std::uint8_t>& b, std::size_t at) {
    return RdU32(b, at) | (static_cast<std::uint64_t>(RdU32(b, at + 4)) << 32);
}

struct Sent {
    std::uint16_t code;
    std::uint8_t bus;
    std::vector<std::uint8_t> payload;
};

struct Reply {
    std::uint16_t code;
    std::vector<std::uint8_t> payload;
};

class CFakeFrame final : public appbase::IFrameServices {
public:
    HwInfo_T record = MakeInitialHwInfo();
    bool sendOk = true;
    std::vector<Sent> sent;
    std::vector<std::pair<int, std::string>> statusLog;
    std::vector<std::string> currentStatus;
    std::vector<std::string> progress;   // "show N text" or "hide"
    std::string documents = "/tmp";
    // Answers of the fake device to each sent message, queued for Pump().
    std::function<std::vector<Reply>(const Sent&)> device;
    std::deque<Reply> inbound;
    bool keep = true;                 // false: count only (long runs)
    std::size_t count = 0, largestPayload = 0;

    bool SendDeviceMessage(CMessage** m) override {
        if (!sendOk) {
            delete *m;
            *m = nullptr;
            return false;
        }
        Sent s{(*m)->GetCommand(), (*m)->GetBusType(),
               std::vector<std::uint8_t>((*m)->GetPayload(), (*m)->GetPayload() + (*m)->GetPayloadLength())};
        delete *m;
        *m = nullptr;
        ++count;
        largestPayload = std::max(largestPayload, s.payload.size());
        if (keep) sent.push_back(s);
        if (device)
            for (Reply& r : device(s)) inbound.push_back(std::move(r));
        return true;
    }
    HwInfo_T GetHwInfo() override { return record; }
    void AddStatusLog(int kind, const std::string& text) override { statusLog.emplace_back(kind, text); }
    void SetCurrentStatus(int instrument, int state, const std::string& text) override {
        currentStatus.push_back(std::to_string(instrument) + "/" + std::to_string(state) + " " + text);
    }
    void ShowSecondaryProgress(int percent, const std::string& text) override {
        progress.push_back("show " + std::to_string(percent) + " " + text);
    }
    void HideSecondaryProgress() override { progress.push_back("hide"); }
    std::string GetDocumentsFolder(bool) override { return documents; }
    void SetDocumentsFolder(const std::string& f) override { documents = f; }
    std::vector<std::uint16_t> Codes() const {
        std::vector<std::uint16_t> c;
        for (const Sent& s : sent) c.push_back(s.code);
        return c;
    }
};

// Every line as "kind:text": cmd, text, status, error, append.
class CFakeOutput final : public IExerciserOutput {
public:
    std::vector<std::string> lines;
    bool keep = true;   // false: count only (long runs)
    std::size_t count = 0, longest = 0;
    void Add(const char* kind, const std::string& t) {
        ++count;
        longest = std::max(longest, t.size());
        if (keep) lines.push_back(kind + t);
    }
    void WriteCommand(const std::string& t) override { Add("cmd:", t); }
    void WriteText(const std::string& t) override { Add("text:", t); }
    void WriteStatus(const std::string& t) override { Add("status:", t); }
    void WriteError(const std::string& t) override { Add("error:", t); }
    void AppendText(const std::string& t) override { Add("append:", t); }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::size_t Count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<std::string> Take() { std::vector<std::string> l; l.swap(lines); return l; }
};

class CFakePane final : public IExerciserPane {
public:
    std::optional<std::uint64_t> address, value;
    std::string config;
    void SetAddress(std::uint64_t a) override { address = a; }
    void SetValue(std::uint64_t v) override { value = v; }
    void SetConfigAddress(std::uint32_t b, std::uint32_t d, std::uint32_t f, std::uint32_t r) override {
        config = std::to_string(b) + ":" + std::to_string(d) + ":" + std::to_string(f) + ":" + std::to_string(r);
    }
};

class CFakePrompts final : public IExerciserPrompts {
public:
    std::deque<bool> answers;   // Yes/No answers in order; none left: No
    std::vector<std::string> asked, errors;
    int beeps = 0;
    std::optional<std::string> openResult, saveResult;
    std::vector<ExerciserFileDialog> dialogs;
    bool AskYesNo(const std::string& title, const std::string& text) override {
        asked.push_back(title + "|" + text);
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowError(const std::string& title, const std::string& text) override { errors.push_back(title + "|" + text); }
    void Beep() override { ++beeps; }
    std::optional<std::string> OpenFile(const ExerciserFileDialog& d) override { dialogs.push_back(d); return openResult; }
    std::optional<std::string> SaveFile(const ExerciserFileDialog& d) override { dialogs.push_back(d); return saveResult; }
};

// The real file system with a settable free space and read-only set.
class CFakeFiles final : public IExerciserDocFileSystem {
public:
    std::optional<std::uint64_t> freeSpace;   // none: the real one
    std::vector<std::string> readOnly;
    std::vector<std::string> freeAsked;
    bool FileExists(const std::string& p) const override { return PlatformExerciserDocFileSystem().FileExists(p); }
    bool IsReadOnly(const std::string& p) const override {
        return std::find(readOnly.begin(), readOnly.end(), p) != readOnly.end() ||
               PlatformExerciserDocFileSystem().IsReadOnly(p);
    }
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) const override {
        const_cast<CFakeFiles*>(this)->freeAsked.push_back(folder);
        return freeSpace ? freeSpace : PlatformExerciserDocFileSystem().FreeSpace(folder);
    }
};

class CFakeWindows final : public IExerciserWindows {
public:
    int commandDone = 0;
    int runPosts = 0;   // 33290 posts not yet delivered
    int totalRunPosts = 0;
    std::string title;
    std::map<unsigned, std::uint32_t> timers;
    bool timerOk = true;
    void PostCommandDone() override { ++commandDone; }
    bool PostRunNextScriptLine() override { ++runPosts; ++totalRunPosts; return true; }
    void SetTitle(const std::string& t) override { title = t; }
    bool StartTimer(unsigned id, std::uint32_t ms) override {
        if (!timerOk) return false;
        timers[id] = ms;
        return true;
    }
    void KillTimer(unsigned id) override { timers.erase(id); }
};

// A board record for the document: bus, exerciser variant, host mode.
inline HwInfo_T ExerciserRecord(int bus, int variant = 0, bool host = false) {
    HwInfo_T r = MakeInitialHwInfo();
    r.busType = bus;
    r.carrierImageIdentity = variant;
    if (host) r.capabilityFlags |= kHwCapHostExerciser;
    return r;
}

// The 511 answer: a state block with the result and a running command.
inline std::vector<std::uint8_t> InitBlock(int bus, std::uint32_t result, std::uint32_t running = 0) {
    std::vector<std::uint8_t> b(423, 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, static_cast<std::uint32_t>(bus));
    put(4, running);
    put(8, 2);    // DMA 1 done
    put(40, 2);   // DMA 2 done
    put(419, result);
    return b;
}

} // namespace exertest
