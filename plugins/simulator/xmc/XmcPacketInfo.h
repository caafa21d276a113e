#pragma once
// What the XMC link trace decoder reports of one packet in a trace memory.

#include <cstdint>

struct XmcPacketInfo {
    bool found = false;              // false: the recorded data ended first
    int linkId = 0;
    std::uint32_t startWord = 0;     // word of the packet's first symbols
    std::uint32_t nextWord = 0;      // word after its last symbols
    std::uint32_t length = 0;        // symbols (PAD included)
    std::uint32_t packedBytes = 0;   // length * 10 / 8
    std::uint32_t status = 0;        // 22-bit status of the start entry
    bool lastStatusBit10 = false;    // status bit 10 of the entry holding the last symbols
    int packetClass = 0;             // 1 TLP, 2 DLLP, 3 ordered set, 4 link event, 0 none
    int kind = 0;                    // 0..30
    std::uint32_t sequence = 0;      // TLP: 12-bit sequence; DLLP: the value of bytes 2-3
    std::uint32_t transactionId = 0; // requester id and tag (requests, completions)
    std::uint8_t fmtType = 0;        // TLP: bits 0-6 of the first header byte
    std::uint32_t symbolTimes = 0;   // symbol times on the link
    bool pad = false;                // four PAD symbols followed the packet
};
