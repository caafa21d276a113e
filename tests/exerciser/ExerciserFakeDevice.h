#pragma once
// A zero-latency fake exerciser for the document tests: it answers every
// command the way the exerciser does (a dump for d, a value for m, the end
// of a fill, the final test answer, status 11 after a quit, 523 for 523),
// queued for the harness's event loop.

#include "ExerciserDocFakes.h"

namespace exertest {

class CFakeExerciser {
public:
    std::uint16_t current = 0;
    bool answerTests = true;   // false: a test (501) runs until quit
    std::uint64_t address = 0;

    std::vector<Reply> operator()(const Sent& s) {
        const auto status = [](std::uint8_t v) { return Le::Status(v).b; };
        switch (s.code) {
        case 523: current = 0; return {{523, status(0)}};
        case 503:
            current = 503;
            address = RdU64(s.payload, 0);
            return {{503, Dump()}};
        case 524: case 525: case 526:
            if (current == 503) {
                address += s.code == 525 ? 16 : s.code == 526 ? -16 : 0;
                return {{503, Dump()}};
            }
            if (current == 502) return {{502, Read()}};
            return {};
        case 528: case 529:
            if (s.code == 528) address = RdU64(s.payload, 0);
            if (current == 503) return {{503, Dump()}};
            return current == 502 ? std::vector<Reply>{{502, Read()}} : std::vector<Reply>{};
        case 527: {
            const std::uint16_t c = current;
            return c ? std::vector<Reply>{{c, status(11)}} : std::vector<Reply>{};
        }
        case 502:
            current = 502;
            address = RdU64(s.payload, 0);
            return {{502, Read()}};
        case 501: case 506:
            current = s.code;
            if (!answerTests) return {};
            return {{s.code, Le::Status(0).u32(0).b}};
        case 551: return {{551, status(0)}};
        case 538: return {{538, InitBlock(0, 1)}};
        case 534: case 536: return {};   // the file tests answer saves themselves
        default: current = s.code; return {{s.code, status(0)}};
        }
    }

private:
    std::vector<std::uint8_t> Dump() const {
        Le l = Le::Status(0);
        l.u64(address).u32(4).u32(6).u32(16);
        for (int i = 0; i < 16; ++i) l.u8(static_cast<std::uint32_t>('A' + i));
        return l.b;
    }
    std::vector<std::uint8_t> Read() const { return Le::Status(0).u64(address).u32(4).u32(1).u32(0xCAFE).b; }
};

} // namespace exertest
