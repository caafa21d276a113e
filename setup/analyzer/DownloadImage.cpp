/*
 * Turns one sequencer and the events it uses into a byte image, and an image into a line of text.
 * The image holds ten 32-bit header words, then the event blocks, the counters and the program.
 * The header contains the event, counter and state counts, so those parts are built before it is
 * written. When building fails, the image is left empty and the error text says why.
 */
#include "setup/analyzer/DownloadImage.h"

#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/SetupBusType.h"
#include "setup/sequencer/CSequencer.h"

#include <cmath>

namespace setup {

namespace {

// Writes the lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void Put(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads and clears the direction bits of a PCI Express pattern (bits 30 and
// 31 of word 2 of the value plane, cleared in the mask plane too): 1 A,
// 2 B, 3 both (none set).
int TakeDirectionBits(std::vector<std::uint32_t>& pattern, int wordsPerPlane)
{
    const std::size_t mask = 2;
    const std::size_t value = static_cast<std::size_t>(wordsPerPlane) + 2;
    // A block too short to have this word is left as it is and counts as both directions.
    if (value >= pattern.size())
        return 3;
    const int d = static_cast<int>((pattern[value] >> 30) & 3);
    pattern[mask] &= 0x3FFFFFFFu;
    pattern[value] &= 0x3FFFFFFFu;
    return d == 0 ? 3 : d;
}

} // namespace

std::uint32_t PcieComparatorCode(std::uint32_t flags)
{
    if (flags == 0)
        return 0;
    static const std::uint32_t codes[] = {0x38, 0x58, 0x18, 0xB8, 0xD8, 0x98, 0x88};
    // The lowest bit is dropped, so flags 4 and 5 both pick entry 2, 0x18. Flags of 14 and above
    // lie past the table and give 0.
    const std::uint32_t kind = flags >> 1;
    return kind < 7 ? codes[kind] : 0;
}

std::uint32_t PciePacketClass(int t)
{
    if (t == 0) return 7;
    if (t >= 1 && t <= 15) return 1;
    if (t >= 16 && t <= 20) return 2;
    if (t >= 21 && t <= 23) return 3;
    if (t == 25) return 4;
    if (t == 26) return 5;
    // Reached by 24 and by values outside 0 to 26.
    return 0;
}

bool BuildDownloadImage(CSetup& setup, int sub, int seq, std::uint32_t clockPeriod, std::vector<std::uint8_t>& image,
                        std::string& error)
{
    image.clear();
    const CSubSetup* s = setup.GetSubSetup(sub);
    CSequencer* q = setup.GetSequencer(sub, seq);
    const CModelDefinition* m = setup.GetModelDefinition();
    if (!s || !q || !m) {
        error = "There is no sequencer to download.";
        return false;
    }
    const bool pcie = m->GetBusType() == CModelDefinition::kBusPcie;
    std::size_t programSize = 0;
    std::vector<std::uint8_t> program;
    int storeQualified = 0;
    const int states = q->Compile(programSize, program, storeQualified);
    if (states == 0) {
        error = "The sequencer \"" + q->GetName() + "\" does not compile.";
        return false;
    }
    // The counters count bus clocks; PCI Express counts at 250 MHz of a 133 MHz reference.
    double f = static_cast<double>(clockPeriod);
    // A period of 100 becomes 187.97, which is rounded to 188 below.
    if (pcie)
        f = f * 250.0 / 133.0;
    std::size_t counterSize = 0;
    std::vector<std::uint32_t> counters;
    q->GetCounterBlock(counterSize, counters, static_cast<std::uint32_t>(std::lround(f)));
    // An empty block is an error only if the sequencer has counters.
    if (q->GetCounterCount() > 0 && counterSize == 0) {
        error = "The counters of sequencer \"" + q->GetName() + "\" do not fit the bus clock.";
        return false;
    }
    const std::uint32_t w2 = setup.GetTraceSize() * 1024u;
    const std::uint64_t p = static_cast<std::uint64_t>(q->GetTriggerPosition());
    // The share of the trace left after the trigger position. A trace size of 32 gives w2 = 32768,
    // and position 50 then gives 32767 * 50 / 100 = 16383. The position must not exceed 100 and
    // the size must not be 0, or the unsigned subtractions wrap.
    const auto w3 = static_cast<std::uint32_t>((std::uint64_t(w2) - 1) * (100 - p) / 100);

    std::vector<std::uint8_t> events;
    std::uint32_t n = 0;
    const int words = m->GetPatternWordCount();
    const int planes = m->GetPatternPlaneCount();
    for (int i = 0; CEventPattern* e = q->GetUsedEvent(i); ++i, ++n) {
        std::size_t size = 0;
        std::vector<std::uint32_t> block;
        std::uint32_t flags = 0;
        e->EncodePattern(size, block, flags, words, planes);
        if (pcie) {
            // Must come before the block is written, because it also clears the direction bits in
            // it.
            const int d = TakeDirectionBits(block, words);
            const std::uint32_t c = PcieComparatorCode(flags);
            const std::uint32_t k = PciePacketClass(e->GetPacketType());
            // One word per direction: the class goes only into the chosen ones, the comparator
            // code into both. Direction 1 with class 1 and code 0x58 gives 0x59, then 0x58.
            Put(events, ((d & 1) ? k : 0) | c);
            Put(events, ((d & 2) ? k : 0) | c);
        }
        for (std::uint32_t w : block)
            Put(events, w);
    }
    // The order of these words is the header layout. The counter size is divided by 4 to turn
    // bytes into words.
    for (std::uint32_t w : {static_cast<std::uint32_t>(s->GetSamplingMode()), setup.GetCycleFilter(), w2, w3,
                            static_cast<std::uint32_t>(setup.GetTriggerOutputMode()),
                            static_cast<std::uint32_t>(q->GetTimingFrequency()), setup.GetLatchMask(), n,
                            static_cast<std::uint32_t>(counterSize / 4), static_cast<std::uint32_t>(states)})
        Put(image, w);
    image.insert(image.end(), events.begin(), events.end());
    for (std::uint32_t w : counters)
        if (counterSize)
            Put(image, w);
    // Copies only the size Compile reported, which must not exceed the buffer.
    image.insert(image.end(), program.begin(), program.begin() + static_cast<std::ptrdiff_t>(programSize));
    return true;
}

std::string AnalyzerApiLine(int setupBusType, const std::vector<std::uint8_t>& image)
{
    static const char* digits = "0123456789abcdef";
    std::string line = "Analyzer Setup API file#" + std::to_string(static_cast<int>(BoardBusTypeFromSetup(setupBusType)))
                       + "#1#0#" + std::to_string(image.size()) + "#";
    // The size field above counts bytes, not digits: an image of 40 bytes is followed by 80
    // digits. The high half comes first, so 0x3A is written as "3a".
    for (std::uint8_t b : image) {
        line += digits[b >> 4];
        line += digits[b & 15];
    }
    return line;
}

} // namespace setup
