#pragma once
// The index build's decoder of one link direction: walks the link's trace
// memory once from its start word, packet after packet, and gives each
// packet as the index takes it (its times, idle time and upload record)
// without going back over the memory. It finds the same packets as
// CXmcLinkTrace::DecodeNext called from each packet's next word, and the
// same raw times as CXmcLinkTrace::SumTime; it reads the symbols where the
// memory holds them and writes them once, into the record.

#include "plugins/simulator/xmc/XmcPacketInfo.h"

#include <cstddef>
#include <cstdint>

class CXmcLinkTrace;

namespace sim {

// One packet of a link as the index build takes it.
struct XmcIndexPacket {
    std::uint64_t s = 0;             // first symbol time
    std::uint64_t e = 0;             // last symbol time
    std::uint32_t startWord = 0;
    std::uint32_t nextWord = 0;
    std::uint32_t length = 0;        // symbols (PAD included)
    std::uint32_t packedBytes = 0;   // the record holds 10 more
    std::uint32_t symbolTimes = 0;
    std::uint32_t sequence = 0;
    std::uint32_t transactionId = 0;
    std::uint32_t idle = 0;          // idle time before it (0 for the link's first packet)
    std::uint8_t packetClass = 0;
    std::uint8_t kind = 0;
    std::uint8_t fmtType = 0;
    bool firstOfLink = false;        // the link's first packet
};

class CXmcIndexDecoder {
public:
    // The bytes Next may write at a record: its 10-byte head and the
    // symbols of the longest packet with the half after it (a look-ahead
    // for the next start or a PAD).
    static constexpr std::uint32_t kRecordRoom = 10 + (16384 + 4) * 10 / 8;

    // link's memory, width, recorded range and registers as they are now,
    // decoded from fromWord (its start word); width0 is link 0's width (an
    // odd start word counts on a x8 link 0 only). The first Next works out
    // the link's start time (a pass over its recorded entries), so that it
    // is done on the thread that decodes.
    CXmcIndexDecoder(const CXmcLinkTrace& link, std::uint32_t fromWord, std::uint32_t width0);

    // The next packet of the link: false at its end. Its record (the 10-byte
    // head and packedBytes symbol bytes) is written at record, which has
    // room for kRecordRoom bytes.
    bool Next(XmcIndexPacket* packet, std::uint8_t* record);

    // Memory entries visited so far (as the link decoder counts them).
    std::uint64_t Steps() const { return steps_; }

private:
    // Sum of the entry times from the entry of from (the next one when from
    // is odd) to the entry of to, as CXmcLinkTrace::SumTime.
    std::uint64_t SumTime(std::uint32_t from, std::uint32_t to);
    // One half as CXmcLinkTrace's single-half extraction takes it from
    // word on, into out: false when the recorded data ends first.
    struct Half {
        std::uint32_t firstWord = 0;
        std::uint32_t nextWord = 0;
        std::uint32_t status = 0;
    };
    bool ExtractHalf(std::uint32_t word, std::uint8_t* out, Half* half);
    std::uint32_t DistanceFromStart(std::uint32_t word) const;
    // The word after `bytes` packed symbol bytes of the packet taken from
    // word into packed (written there again as they are).
    std::uint32_t AdvancePast(std::uint32_t word, std::uint32_t bytes, std::uint8_t* packed);
    bool Decode(std::uint32_t word, XmcPacketInfo* info, std::uint8_t* out);

    const std::uint8_t* mem_;
    std::uint32_t words_;       // words of the ring
    std::uint32_t entries_;
    std::uint32_t startWord_;
    std::uint32_t wordCount_;
    std::uint32_t w_;           // the width the classification takes (at least 1)
    bool secondHalves_;         // the second half of an entry counts (not on width 1)
    bool odd8_;                 // link 0 is x8: an odd start word is an odd start
    std::uint32_t fromWord_;
    std::uint32_t endWord_;
    std::uint64_t newestStamp_;
    bool counted_;              // the newest stamp counts back over the entries
    bool started_ = false;      // the start time is known
    std::uint64_t startTime_ = 0;
    std::uint64_t steps_ = 0;
    // The half after the packet decoded last when it begins with a start
    // symbol, and the word a search for it would begin at (none: no word).
    struct Ahead {
        std::uint32_t word = 0xFFFFFFFF;
        Half half;
        std::uint8_t symbols[5] = {};
    } ahead_;

    // What the packet taken last left behind.
    std::uint32_t decodeFrom_;
    std::uint32_t prevStart_;
    std::uint64_t rawTime_ = 0;
    std::uint64_t prevE_ = 0;
    bool havePrev_ = false;
    std::uint32_t prevNextWord_ = 0;
};

} // namespace sim
