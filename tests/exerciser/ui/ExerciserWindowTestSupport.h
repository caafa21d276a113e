/*
 * Builds a whole exerciser window for each test and turns its contacts with the outside into plain
 * members that a test sets or reads. SetUp installs process-wide hooks for the frame services,
 * mirror, beep, message boxes and dialogs, and TearDown takes them out again. Open creates the
 * document and the frame on a chosen board record, then delivers a 511 block to make the core
 * ready. From there a command goes from the frame to services.sent, through the fake device into
 * services.inbound, and back to the document when Pump runs. Open has to come before the helpers
 * that use frame or doc.
 */
#pragma once
// The exerciser window on the offscreen platform with a fake instrument:
// the frame services record what is sent and queue the fake exerciser's
// answers, which Pump() delivers as the program's message loop does.

#include "exerciser/ExerciserDocDoubles.h"
#include "exerciser/ExerciserFakeDevice.h"

#include "appbase/FrameServices.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/frame/ExerciserMirror.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "exerciser/ui/CExerciserDocument.h"
#include "exerciser/ui/CExeriserCommandInputEdit.h"
#include "grid/ErrorBeep.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace exerui {

using exertest::Reply;
using exertest::Sent;

class CTestServices final : public appbase::IFrameServices {
public:
    HwInfo_T record = exertest::ExerciserRecord(0);
    int connection = 1;
    std::vector<Sent> sent;
    // Asked once per sent message; left empty, messages are recorded but get no answer.
    std::function<std::vector<Reply>(const Sent&)> device;
    std::deque<Reply> inbound;
    std::vector<std::string> currentStatus;
    std::vector<std::pair<int, std::string>> statusLog;
    std::map<std::string, int> profileWrites;   // entry -> writes
    std::vector<int> customizePages;

    // Takes over *m: code, bus type and payload are copied first, because the message is then
    // deleted and the caller's pointer set to null. It returns true in every case, so a send does
    // not fail in these tests.
    bool SendDeviceMessage(CMessage** m) override {
        Sent s{(*m)->GetCommand(), (*m)->GetBusType(),
               std::vector<std::uint8_t>((*m)->GetPayload(), (*m)->GetPayload() + (*m)->GetPayloadLength())};
        delete *m;
        *m = nullptr;
        sent.push_back(s);
        // Answers are only queued here, so the sender returns before the document sees a reply, as
        // with a real device.
        if (device)
            for (Reply& r : device(s)) inbound.push_back(std::move(r));
        return true;
    }
    int GetConnectionState() override { return connection; }
    HwInfo_T GetHwInfo() override { return record; }
    void AddStatusLog(int kind, const std::string& text) override { statusLog.emplace_back(kind, text); }
    void SetCurrentStatus(int line, int state, const std::string& text) override {
        currentStatus.push_back(std::to_string(line) + "/" + std::to_string(state) + " " + text);
    }
    // Counts the write, then passes it to the base, so a value stored before Open or by an earlier
    // window is there for the next one to read.
    void WriteProfileInt(const std::string& section, const std::string& entry, std::uint32_t value) override {
        ++profileWrites[entry];
        appbase::IFrameServices::WriteProfileInt(section, entry, value);
    }
    void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override {
        ++profileWrites[entry];
        appbase::IFrameServices::WriteProfileString(section, entry, value);
    }
    void ShowCustomizePage(int page) override { customizePages.push_back(page); }
    std::vector<std::uint16_t> Codes() const {
        std::vector<std::uint16_t> c;
        for (const Sent& s : sent) c.push_back(s.code);
        return c;
    }
};

class ExerciserWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        appbase::SetFrameServices(&services);
        exer::SetExerciserMirror(&mirror);
        grid::SetErrorBeepHook(&CountBeep);
        // The counters are static and outlive a fixture, so they are reset for each test.
        Beeps() = {0, 0};
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return boxAnswer;
        });
        // A modal dialog that a test has not prepared for is cancelled instead of blocking the
        // run.
        uikit::SetModalResponder([this](QDialog& d) -> std::optional<int> {
            if (dialogAnswer) return dialogAnswer(d);
            return QDialog::Rejected;
        });
        services.device = [this](const Sent& s) { return fake(s); };
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            fileDialogs.push_back(r.title);
            uikit::FileDialogResult result;
            result.accepted = !fileAnswer.empty();
            result.path = fileAnswer;
            return result;
        });
    }
    // The frame goes before the document, since it was built on the raw pointer doc.get(). The
    // hooks go after both, so that a closing window can still reach its services and responders.
    void TearDown() override {
        if (frame) {
            frame->close();
            delete frame;
        }
        doc.reset();
        uikit::SetModalResponder({});
        uikit::SetFileDialogResponder({});
        uikit::SetMessageBoxResponder({});
        grid::SetErrorBeepHook(nullptr);
        exer::SetExerciserMirror(nullptr);
        appbase::SetFrameServices(nullptr);
    }
    // CountBeep is static and has no fixture to write to, hence the function-local static. Kind 1
    // counts in slot 1, every other kind in slot 0.
    static std::array<int, 2>& Beeps() {
        static std::array<int, 2> beeps{};
        return beeps;
    }
    static void CountBeep(int kind) { ++Beeps()[kind == 1 ? 1 : 0]; }

    // The window of a board (bus, variant, host), connected and initialised.
    void Open(int bus = 0, int variant = 0, bool host = false, bool initialise = true, std::uint32_t flags = 0) {
        // Set before the document and frame exist, so that what they ask of GetHwInfo while
        // starting is already this board. The extra flags are added to those the record has.
        services.record = exertest::ExerciserRecord(bus, variant, host);
        services.record.capabilityFlags |= flags;
        doc = std::make_unique<CExerciserDocument>();
        // A failing ASSERT leaves only Open; the test body goes on with whatever was built so far.
        ASSERT_TRUE(doc->OnNewDocument());
        frame = new CExerciserFrame(doc.get(), nullptr);
        ASSERT_TRUE(frame->CreateClient({}));
        // Connected before InitialUpdateFrame so that lines executed during start-up are caught
        // too. With the frame as context object, the connection ends when the frame is deleted.
        QObject::connect(frame, &CExerciserFrame::lineExecuted, frame,
                         [this](const QString& l) { lines.push_back(l.toStdString()); });
        frame->InitialUpdateFrame();
        Pump();
        // Without initialise the 511 block is not delivered, and the start-up messages stay in
        // services.sent.
        if (!initialise) return;
        ASSERT_FALSE(services.sent.empty());
        Deliver(511, exertest::InitBlock(bus, 1));
        Pump();
        ASSERT_TRUE(doc->Core().IsReady());
        // From here on services.sent holds only what the test itself causes.
        services.sent.clear();
    }
    // Hands a message straight to the document, past the inbound queue. The document owns it if
    // OnDeviceMessage returns true; otherwise it is deleted here.
    void Deliver(std::uint16_t code, const std::vector<std::uint8_t>& payload) {
        auto* m = new CMessage(code, 0, static_cast<std::uint32_t>(payload.size()), payload.empty() ? nullptr : payload.data());
        if (!doc->Core().OnDeviceMessage(m)) delete m;
    }
    // Delivers the queued answers and runs the posted commands until quiet.
    void Pump() {
        // The bound ends an exchange that does not settle, for instance a script that keeps
        // sending; no failure is raised in that case.
        for (int round = 0; round < 200; ++round) {
            QApplication::processEvents();
            // Events handled in the first pass may have posted others, so the queue must be empty
            // after a second pass as well before Pump returns.
            if (services.inbound.empty()) {
                QApplication::processEvents();
                if (services.inbound.empty()) return;
            }
            while (!services.inbound.empty()) {
                // Taken off the queue before delivery, because handling a reply can send a message
                // whose answers are appended to inbound; the inner loop then delivers those too.
                Reply r = services.inbound.front();
                services.inbound.pop_front();
                Deliver(r.code, r.payload);
            }
        }
    }
    CExerciserCommandInputFormView* Pane() const { return frame->Pane(); }
    CExeriserCommandInputEdit* Edit() const { return frame->Pane()->CommandEdit(); }
    void Type(const std::string& text) {
        Edit()->setFocus();
        QTest::keyClicks(Edit(), QString::fromStdString(text));
    }
    void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    std::vector<std::string> Log() const {
        std::vector<std::string> l;
        for (int i = 0; i < frame->Output()->GetCount(); ++i) l.push_back(frame->Output()->Lines().LineText(i));
        return l;
    }
    // Uses a parser of its own, so the code depends on the line and not on the open board. A line
    // that does not parse gives 0.
    std::uint16_t CodeOf(const std::string& line) const {
        CExerciserCmdParser p(0, 0, 0, nullptr);
        return p.ParseCommand(line) ? static_cast<std::uint16_t>(p.GetCommandCode()) : 0;
    }

    CTestServices services;
    exer::CBasicExerciserMirror mirror;
    exertest::CFakeExerciser fake;
    std::unique_ptr<CExerciserDocument> doc;
    // Owned by the fixture through a raw pointer. A test that deletes it must set it to null, or
    // TearDown deletes it a second time.
    CExerciserFrame* frame = nullptr;
    std::vector<uikit::MessageBoxRequest> boxes;
    int boxAnswer = uikit::IDYES;
    std::function<std::optional<int>(QDialog&)> dialogAnswer;
    std::vector<std::string> lines;   // the lines the frame executed
    std::vector<std::string> fileDialogs;   // their titles
    std::string fileAnswer;                 // empty: Cancel
};

} // namespace exerui
