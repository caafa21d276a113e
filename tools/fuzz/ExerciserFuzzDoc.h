#pragma once
// The exerciser document on quiet doubles for the fuzz targets: a frame
// that takes every message (and keeps the last few), discarding writers,
// and posts that the target delivers itself.

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserDoc.h"

#include <cstdlib>
#include <string>

namespace qbfuzz {

class CFuzzFrame final : public appbase::IFrameServices {
public:
    HwInfo_T record = MakeInitialHwInfo();
    std::size_t sent = 0;
    bool SendDeviceMessage(CMessage** m) override {
        if ((*m)->GetPayloadLength() > CExerciserDoc::kMessageLimit) std::abort();
        delete *m;
        *m = nullptr;
        ++sent;
        return true;
    }
    HwInfo_T GetHwInfo() override { return record; }
};

class CFuzzOutput final : public IExerciserOutput {
public:
    std::size_t lines = 0;
    void Check(const std::string& t) {
        // Every line is bounded by the reply that made it.
        if (t.size() > 70000) std::abort();
        ++lines;
    }
    void WriteCommand(const std::string& t) override { Check(t); }
    void WriteText(const std::string& t) override { Check(t); }
    void WriteStatus(const std::string& t) override { Check(t); }
    void WriteError(const std::string& t) override { Check(t); }
    void AppendText(const std::string& t) override { Check(t); }
};

class CFuzzPane final : public IExerciserPane {
public:
    void SetAddress(std::uint64_t) override {}
    void SetValue(std::uint64_t) override {}
    void SetConfigAddress(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {}
};

class CFuzzPrompts final : public IExerciserPrompts {
public:
    bool yes = true;
    bool AskYesNo(const std::string&, const std::string&) override { return yes; }
    void ShowError(const std::string&, const std::string&) override {}
    void Beep() override {}
    std::optional<std::string> OpenFile(const ExerciserFileDialog&) override { return std::nullopt; }
    std::optional<std::string> SaveFile(const ExerciserFileDialog&) override { return std::nullopt; }
};

class CFuzzWindows final : public IExerciserWindows {
public:
    int runPosts = 0;
    void PostCommandDone() override {}
    bool PostRunNextScriptLine() override { ++runPosts; return true; }
    void SetTitle(const std::string&) override {}
    bool StartTimer(unsigned, std::uint32_t) override { return true; }
    void KillTimer(unsigned) override {}
};

struct FuzzDoc {
    CFuzzFrame frame;
    CFuzzOutput out;
    CFuzzPane pane;
    CFuzzPrompts prompts;
    CFuzzWindows windows;
    std::unique_ptr<CExerciserDoc> doc;

    FuzzDoc(int bus, int variant, bool host) {
        frame.record.busType = bus;
        frame.record.carrierImageIdentity = variant;
        if (host) frame.record.capabilityFlags |= kHwCapHostExerciser;
        ExerciserDocSeams seams;
        seams.frame = &frame;
        seams.output = &out;
        seams.pane = &pane;
        seams.prompts = &prompts;
        seams.windows = &windows;
        doc = std::make_unique<CExerciserDoc>(seams);
        doc->OnNewDocument("Exerciser1");
    }
    void Deliver(std::uint16_t code, const std::vector<std::uint8_t>& payload) {
        auto* m = new CMessage(code, 0, static_cast<std::uint32_t>(payload.size()),
                               payload.empty() ? nullptr : payload.data());
        if (!doc->OnDeviceMessage(m)) delete m;
    }
    // Connected with an initialisation answer of result 1.
    void Connect() {
        doc->SetConnected(true);
        std::vector<std::uint8_t> block(423, 0);
        block[0] = static_cast<std::uint8_t>(frame.record.busType);
        block[8] = block[40] = 2;
        block[419] = 1;
        Deliver(511, block);
    }
    bool Line(const std::string& text) {
        CExerciserCmdParser parser(doc->GetBusType(), doc->IsHostMode() ? 1 : 0, doc->GetVariant(), doc.get(),
                                   &doc->ParserFileSystem());
        return parser.ParseCommand(text) && doc->ExecuteParsedLine(parser, text);
    }
    void RunPosted(int limit) {
        while (windows.runPosts > 0 && limit-- > 0) {
            --windows.runPosts;
            doc->OnRunNextScriptLine();
        }
    }
    // The document's own invariants.
    void Check() const {
        if (doc->IsReady() && (doc->GetCurrentCommand() != 0 || doc->IsAwaitingReply())) std::abort();
        if (doc->StateBlock().Bytes().size() != 423) std::abort();
        if (doc->IsScriptRunning() && !doc->IsScriptLoaded()) std::abort();
    }
};

} // namespace qbfuzz
