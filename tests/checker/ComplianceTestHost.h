/*
 * Lets a test run CComplianceTestExecuter without a window, an instrument or a real clock. The
 * executer calls TestHost, which stores posts, results, box texts and dialog requests in public
 * members, while messages for the instrument go through the global frame services into FakeFrame.
 * The test closes the loop itself: it reads sent_, builds answers with MakeReply and Le32s, passes
 * them to OnDeviceMessage, and calls Drain and Advance so that queued steps and timers run. A
 * FakeFrame therefore has to exist before the executer sends anything.
 */
#pragma once
// A test host for the compliance executer: posts queue up and are handed
// back in order by Drain(), one-shot timers run on an injected clock, boxes
// and the IUT dialog answer from scripted replies; and a fake frame that
// keeps every device message sent.

#include "appbase/FrameServices.h"
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/IComplianceHost.h"
#include "comm/Message.h"
#include "tests/support/BusModels.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace checker_test {

struct SentMessage {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
    // Views the payload as 32-bit words in the machine's byte order. A tail shorter than four
    // bytes is dropped, so 10 bytes give 2 words.
    std::vector<std::uint32_t> Words() const
    {
        std::vector<std::uint32_t> words(payload.size() / 4);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // a length of zero.
        if (!words.empty())
            std::memcpy(words.data(), payload.data(), words.size() * 4);
        return words;
    }
};

// The constructor registers the object by raw pointer and the destructor sets the registration
// back to null. Keep one frame at a time, alive for as long as the code under test may send; with
// two, destroying either one would clear the registration for both.
class FakeFrame : public appbase::IFrameServices {
public:
    explicit FakeFrame(int busType = 0)
    {
        qbtest::RegisterBusModels();
        // The defaults come first so that the bus type and clock period set below override them. A
        // period of 30000 ps is 30 ns, about 33 MHz.
        hw_ = MakeInitialHwInfo();
        hw_.busType = busType;
        hw_.clockPeriodPs = 30000;
        appbase::SetFrameServices(this);
    }
    ~FakeFrame() override { appbase::SetFrameServices(nullptr); }
    bool SendDeviceMessage(CMessage** message) override
    {
        // Ownership passes to the frame whether or not the send succeeds: the caller's pointer is
        // nulled before the refusal check, so after a false return there is nothing left to delete
        // or resend.
        CMessage* m = *message;
        *message = nullptr;
        if (refuseSends_) {
            delete m;   // the link is gone: the frame drops it
            return false;
        }
        SentMessage sent{m->GetCommand(), {}};
        // The bytes are copied because the message is deleted below, and sent_ has to stay
        // readable for the rest of the test. A message of length zero leaves the payload empty
        // without touching its pointer.
        if (m->GetPayloadLength())
            sent.payload.assign(m->GetPayload(), m->GetPayload() + m->GetPayloadLength());
        sent_.push_back(sent);
        delete m;
        return true;
    }
    HwInfo_T GetHwInfo() override { return hw_; }
    int GetConnectionState() override { return 1; }
    void AddStatusLog(int, const std::string& text) override { log_.push_back(text); }
    // The check on kind keeps the index inside the two entries of hwText_; any other kind gives an
    // empty string.
    std::string FormatHardwareInfo(int kind) override { return kind == 0 || kind == 1 ? hwText_[kind] : std::string(); }
    void SetStatusPaneColor(int pane, unsigned bitmapId, int position) override
    {
        panes_.push_back({pane, static_cast<int>(bitmapId), position});
    }
    std::vector<std::uint16_t> Commands() const
    {
        std::vector<std::uint16_t> out;
        for (const auto& m : sent_)
            out.push_back(m.command);
        return out;
    }

    HwInfo_T hw_{};
    bool refuseSends_ = false;
    std::vector<SentMessage> sent_;
    std::vector<std::string> log_;
    std::string hwText_[2];
    std::vector<std::array<int, 3>> panes_;   // pane, bitmap, position
};

struct ResultLine {
    int kind;
    std::string text;
    std::string test;
};

// A debugger window that records what it is told; the test drives it.
class FakeDebugger : public compliance::IComplianceDebugger {
public:
    bool IsVisible() const override { return visible_; }
    void Show() override { visible_ = true; }
    void Hide() override { visible_ = false; }
    void UpdateVariables(const compliance::DebuggerSnapshot& snapshot) override { snapshots_.push_back(snapshot); }
    void LoadTestSource(const std::string& testName) override { sources_.push_back(testName); }
    void OnStatement(const std::string& testName, int index) override { statements_.emplace_back(testName, index); }
    void ShowTestStatus(int kind, const std::string& comment, const std::string& testName) override
    {
        statuses_.push_back({kind, comment, testName});
    }
    struct Status {
        int kind;
        std::string comment;
        std::string test;
    };
    bool visible_ = false;
    std::vector<compliance::DebuggerSnapshot> snapshots_;
    std::vector<std::string> sources_;
    std::vector<std::pair<std::string, int>> statements_;
    std::vector<Status> statuses_;
};

class TestHost : public compliance::IComplianceHost {
public:
    void PostMessage(unsigned message, int wParam) override { posts_.emplace_back(message, wParam); }
    void AddResult(int kind, const std::string& text, const std::string& testName) override
    {
        results_.push_back({kind, text, testName});
    }
    bool GetTestItem(int index, compliance::CCompTestItem& item) override
    {
        // The sign is tested before the cast, since -1 would otherwise turn into a huge unsigned
        // index. On failure the caller's item is left as it was.
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
            return false;
        item = items_[static_cast<std::size_t>(index)];
        return true;
    }
    std::string GetTestTitle(const std::string&) override { return {}; }
    std::string GetTestDescription(const std::string& id) override { return "About " + id; }
    bool IsConnected() override { return connected_; }
    int MessageBox(const std::string& text, const std::string& caption, int, int) override
    {
        boxes_.push_back(caption + ": " + text);
        // The hook stands in for whatever happens while a modal box is up, such as a device reply
        // arriving. It runs before boxAnswer_ is read, so it can also change the answer that this
        // same call returns.
        if (whileBoxOpen_)
            whileBoxOpen_();
        return boxAnswer_;
    }
    compliance::IutAnswer ShowIutDialog(const compliance::IutRequest& request) override
    {
        dialogs_.push_back(request);
        if (whileBoxOpen_)
            whileBoxOpen_();
        return iutAnswer_;
    }
    std::uint64_t StartOneShotTimer(unsigned ms, std::function<void()> fire) override
    {
        // Tokens count up from 1 and are not reused, so cancelling a timer that has already fired
        // erases nothing and cannot hit a later one.
        const std::uint64_t token = ++lastToken_;
        timers_[token] = {now_ + ms, std::move(fire)};
        return token;
    }
    void CancelOneShotTimer(std::uint64_t token) override { timers_.erase(token); }
    void EnableRunControls(bool enable) override { runControls_.push_back(enable); }
    // With two entries in devices_ and missingDevices_ at 1 the count is 3, yet GetDeviceInfo
    // fails for index 2. This lets a test play a device that vanishes between counting and
    // reading.
    int GetDeviceCount() override { return static_cast<int>(devices_.size()) + missingDevices_; }
    bool GetDeviceInfo(int index, compliance::CompCheckDeviceInfo& device) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= devices_.size())
            return false;
        device = devices_[static_cast<std::size_t>(index)];
        return true;
    }
    std::unique_ptr<compliance::IComplianceDebugger> CreateDebugger() override
    {
        auto debugger = std::make_unique<FakeDebugger>();
        // The executer's side owns the debugger; only a plain pointer is kept here, valid until
        // that owner destroys it. A later call overwrites it with the newest debugger.
        debugger_ = debugger.get();
        return debugger;
    }
    void OnConnectionChanged(int state) override { connectionChanges_.push_back(state); }
    std::vector<int> GetSelectedTestIndices() override
    {
        // An unset selection means every item, whereas a selection set to an empty vector means
        // none at all.
        if (selected_)
            return *selected_;
        std::vector<int> all;
        for (std::size_t i = 0; i < items_.size(); ++i)
            all.push_back(static_cast<int>(i));
        return all;
    }
    std::vector<int> GetAllTestIndices() override
    {
        std::vector<int> all;
        for (std::size_t i = 0; i < items_.size(); ++i)
            all.push_back(static_cast<int>(i));
        return all;
    }
    int FindTestIndex(const std::string& id) override
    {
        const auto it = catalogue_.find(id);
        return it == catalogue_.end() ? -1 : it->second;
    }
    bool GetRepeat() override { return repeat_; }
    void SetCaption(const std::string& caption) override { captions_.push_back(caption); }
    void ClearTests() override { ++clearedTests_; }
    void ReloadTests() override { ++reloadedTests_; }
    bool UseFlowingNotice() override { return flowingNotice_; }
    void OpenReport(const std::string& path) override { openedReports_.push_back(path); }
    int MoveToTrash(const std::string& path) override
    {
        // The path is recorded before the outcome is known, so trashed_ lists attempts. The result
        // is 1 without a trash folder, 0 after a successful move and -1 when the rename fails.
        trashed_.push_back(path);
        if (trashFolder_.empty())
            return 1;
        std::error_code ec;
        const auto target = std::filesystem::path(trashFolder_) / std::filesystem::path(path).filename();
        std::filesystem::rename(path, target, ec);
        return ec ? -1 : 0;
    }

    // Moves the injected clock on, firing the timers that fall due.
    void Advance(std::uint64_t ms)
    {
        // Fixed at the start, so timers started by a callback still fire in this call if they fall
        // due in time. From 0, with timers due at 10 and 30, Advance(20) fires the first at 10; if
        // that starts a 5 ms timer, it fires at 15, and the clock ends at 20 with the other still
        // waiting.
        const std::uint64_t until = now_ + ms;
        for (;;) {
            auto next = timers_.end();
            // Picks the earliest due timer. The strict comparison keeps the first one found on a
            // tie, and as the map is ordered by token, that is the one started first.
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due))
                    next = it;
            if (next == timers_.end())
                break;
            now_ = next->second.due;
            // The callback is moved out and its entry erased before the call, because it may start
            // or cancel timers and so change the map.
            auto fire = std::move(next->second.fire);
            timers_.erase(next);
            fire();
        }
        now_ = until;
    }

    // Hands the queued posts back to the executer until none is left (or
    // the limit of steps is reached). Returns the number handed back.
    int Drain(compliance::CComplianceTestExecuter& executer, int limit = 1000000)
    {
        int n = 0;
        while (!posts_.empty() && n < limit) {
            const auto [message, wParam] = posts_.front();
            // The post is removed before it is handled, since handling it may queue more; those go
            // to the back and are drained in the same call, up to the limit. With a limit of 1 a
            // caller can answer device messages between steps.
            posts_.pop_front();
            ++n;
            // A post that is neither of the two named messages is taken as a statement to execute,
            // with wParam passed on as its argument.
            if (message == compliance::kMsgEndOfTest)
                executer.OnEndOfTest();
            else if (message == compliance::kMsgNextStep)
                executer.OnNextStep();
            else
                executer.ExecuteStatement(wParam);
        }
        return n;
    }

    struct Timer {
        std::uint64_t due;
        std::function<void()> fire;
    };
    std::deque<std::pair<unsigned, int>> posts_;
    std::vector<ResultLine> results_;
    std::vector<compliance::CCompTestItem> items_;
    std::vector<std::string> boxes_;
    std::vector<compliance::IutRequest> dialogs_;
    std::function<void()> whileBoxOpen_;
    int boxAnswer_ = compliance::kAnswerOk;
    compliance::IutAnswer iutAnswer_ = compliance::IutAnswer::Ok;
    bool connected_ = true;
    std::map<std::uint64_t, Timer> timers_;
    std::vector<bool> runControls_;
    std::vector<compliance::CompCheckDeviceInfo> devices_;
    int missingDevices_ = 0;   // counted in the list, but not to be had
    FakeDebugger* debugger_ = nullptr;
    std::vector<int> connectionChanges_;
    std::vector<std::string> trashed_;
    std::optional<std::vector<int>> selected_;
    // Maps a test id to its index for FindTestIndex. It is not derived from items_, so a test that
    // needs lookups must fill it; otherwise every lookup gives -1.
    std::map<std::string, int> catalogue_;
    bool repeat_ = false;
    std::vector<std::string> captions_;
    int clearedTests_ = 0;
    int reloadedTests_ = 0;
    bool flowingNotice_ = true;
    std::vector<std::string> openedReports_;
    std::string trashFolder_;   // empty: the desktop has no trash
    std::uint64_t now_ = 0;
    std::uint64_t lastToken_ = 0;
};

// A reply of the instrument with its payload bytes.
inline CMessage* MakeReply(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    // The caller owns the new message. The shipped-items test deletes it itself when
    // OnDeviceMessage returns false.
    return new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()),
                        payload.empty() ? nullptr : payload.data());
}

// The little-endian word and double word at a byte offset of a payload.
inline std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t v = 0;
    // There is no bounds check: at + 4 must not exceed the payload size.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline std::uint64_t U64(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The low word comes first. The high word is widened before the shift, because shifting a
    // 32-bit value by 32 is undefined.
    return U32(b, at) | (std::uint64_t{U32(b, at + 4)} << 32);
}

// Little-endian bytes of words, for payloads written out by hand.
inline std::vector<std::uint8_t> Le32s(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

// A test item of statements (keyword and operand), as the parser makes them.
inline compliance::CCompTestItem MakeTest(const std::string& name,
                                          const std::vector<std::pair<int, std::string>>& statements)
{
    compliance::CCompTestItem item;
    item.Type = 3;
    item.Implemented = 1;
    item.Name = name;
    for (const auto& [type, operand] : statements)
        item.Statements.push_back({type, operand});
    return item;
}

} // namespace checker_test
