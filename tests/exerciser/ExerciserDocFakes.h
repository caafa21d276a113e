#pragma once
// The exerciser document on its test doubles with a small event loop:
// replies and the posted script steps are delivered by Pump(), never inside
// a send, as the message loop does in the program.

#include "ExerciserDocDoubles.h"

#include "exerciser/ExerciserCmdParser.h"

#include <gtest/gtest.h>

#include <memory>

namespace exertest {

class DocHarness {
public:
    CFakeFrame frame;
    CFakeOutput out;
    CFakePane pane;
    CFakePrompts prompts;
    CFakeFiles files;
    CFakeWindows windows;
    std::unique_ptr<CExerciserDoc> doc;

    DocHarness() {
        ExerciserDocSeams seams;
        seams.frame = &frame;
        seams.output = &out;
        seams.pane = &pane;
        seams.prompts = &prompts;
        seams.files = &files;
        seams.windows = &windows;
        doc = std::make_unique<CExerciserDoc>(seams);
        doc->OnNewDocument("Exerciser1");
    }
    // Connected and initialised on the bus; the output and the sent list cleared.
    void Connect(int bus, int variant = 0, bool host = false) {
        frame.record = ExerciserRecord(bus, variant, host);
        doc->SetConnected(true);
        ASSERT_EQ(frame.sent.size(), 1u);
        Deliver(511, InitBlock(bus, 1));
        ASSERT_TRUE(doc->IsReady());
        frame.sent.clear();
        out.lines.clear();
    }
    bool Deliver(std::uint16_t code, const std::vector<std::uint8_t>& payload) {
        auto* m = new CMessage(code, 0, static_cast<std::uint32_t>(payload.size()), payload.empty() ? nullptr : payload.data());
        if (payload.empty()) {
            // a message of no payload
        }
        const bool taken = doc->OnDeviceMessage(m);
        if (!taken) delete m;
        return taken;
    }
    // Parses the line as the pane does and executes it; false with the parse error in error.
    bool Line(const std::string& text, std::string* error = nullptr) {
        CExerciserCmdParser parser(doc->GetBusType(), doc->IsHostMode() ? 1 : 0, doc->GetVariant(), doc.get(),
                                   &doc->ParserFileSystem());
        if (!parser.ParseCommand(text)) {
            if (error) *error = parser.GetErrorText();
            return false;
        }
        return doc->ExecuteParsedLine(parser, text);
    }
    // Delivers queued replies and posted script steps until nothing is left
    // (or a step limit, so a fault cannot hang the test).
    void Pump(int limit = 100000, bool mustRest = true) {
        for (int i = 0; i < limit; ++i) {
            if (!frame.inbound.empty()) {
                Reply r = std::move(frame.inbound.front());
                frame.inbound.pop_front();
                Deliver(r.code, r.payload);
            } else if (windows.runPosts > 0) {
                --windows.runPosts;
                doc->OnRunNextScriptLine();
            } else {
                return;
            }
        }
        if (mustRest) ADD_FAILURE() << "the event loop does not come to rest";
    }
};

} // namespace exertest
