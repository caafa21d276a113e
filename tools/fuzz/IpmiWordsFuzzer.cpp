// The IPMI log's data reply (314): the words read from a heap copy of
// exactly the payload's size, then decoded. The reply's first four bytes,
// which the bar does not read, choose the display and trigger settings here.
// Only N/2 words inside the payload may be taken; every line has a known
// kind and text; at most one trigger line between two restarts.

#include "FuzzSupport.h"

#include "panes/logs/IpmiDecoder.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> copy(size ? new std::uint8_t[size] : nullptr);
    if (copy) std::memcpy(copy.get(), data, size);
    const std::vector<std::uint16_t> words = logs::IpmiWordsFromReply(copy.get(), size);
    if (size < 8) {
        if (!words.empty()) std::abort();
        return 0;
    }
    if (words.size() * 2 + 8 > size) std::abort();

    const std::uint8_t flags = data[0];
    logs::CIpmiDecoder decoder;
    logs::IpmiDisplay display;
    display.rightAlign = flags & 0x01;
    decoder.SetDisplay(display);
    logs::IpmiTrigger trigger;
    trigger.onData = flags & 0x02;
    trigger.onEvent1 = flags & 0x04;
    trigger.onEvent2 = flags & 0x08;
    trigger.onReset = flags & 0x10;
    trigger.halt = flags & 0x20;
    trigger.dataType = data[1] & 0x07;
    trigger.headMask = data[2];
    trigger.headValue = data[3];
    trigger.dataValue = data[3];
    trigger.event1Mask = data[1] & 0x01;
    trigger.event1Value = data[3] & 0x01;
    trigger.event2Mask = data[2];
    trigger.event2Value = data[3];
    decoder.SetTrigger(trigger);
    if (flags & 0x40)
        decoder.SetAdvancedDecode([](const std::uint16_t* w, std::uint32_t n, std::string& text) {
            if (n < 2) std::abort();
            text = std::to_string(w[0] & 0x1FF);
            return static_cast<int>(n % 4);
        });

    int triggerLines = 0;
    std::vector<logs::IpmiLine> lines;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Now and then a restart, as a reconnection does.
        if ((flags & 0x80) && i % 97 == 96) {
            decoder.Restart();
            triggerLines = 0;
        }
        lines.clear();
        decoder.Process(words[i], lines);
        for (const logs::IpmiLine& line : lines) {
            if (line.kind < 0 || line.kind > 4 || line.text.size() < 3) std::abort();
            const int kind = logs::FinalIpmiKind(line.kind, line.text);
            if (kind == logs::kIpmiTriggerLine) {
                if (!trigger.Armed() || ++triggerLines > 1) std::abort();
                if (!decoder.Triggered()) std::abort();
            }
            (void)logs::IpmiLineColor(kind, line.result);
        }
    }
    return 0;
}
