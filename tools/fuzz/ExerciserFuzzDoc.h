#pragma once
// The exerciser document on the test doubles for the fuzz targets: every
// message is taken and counted, the writers count the lines, the posts are
// delivered by the target itself; the document's invariants as checks.

#include "tests/exerciser/ExerciserDocDoubles.h"

#include "exerciser/ExerciserCmdParser.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace qbfuzz {

struct FuzzDoc {
    exertest::CFakeFrame frame;
    exertest::CFakeOutput out;
    exertest::CFakePane pane;
    exertest::CFakePrompts prompts;
    exertest::CFakeWindows windows;
    std::unique_ptr<CExerciserDoc> doc;

    FuzzDoc(int bus, int variant, bool host) {
        frame.record = exertest::ExerciserRecord(bus, variant, host);
        frame.keep = false;
        out.keep = false;
        prompts.answers.assign(64, true);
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
        Deliver(511, exertest::InitBlock(frame.record.busType, 1));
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
    // The document's own invariants; every line is bounded by the reply
    // that made it, and no message passes the payload limit.
    void Check() const {
        if (doc->IsReady() && (doc->GetCurrentCommand() != 0 || doc->IsAwaitingReply())) std::abort();
        if (doc->IsScriptRunning() && !doc->IsScriptLoaded()) std::abort();
        if (out.longest > 70000) std::abort();
        if (frame.largestPayload > CExerciserDoc::kMessageLimit) std::abort();
    }
};

} // namespace qbfuzz
