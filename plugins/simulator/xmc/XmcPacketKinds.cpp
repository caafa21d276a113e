#include "plugins/simulator/xmc/XmcPacketKinds.h"

int XmcDllpKind(std::uint32_t type)
{
    switch (type) {
    case 0x00: return 7;
    case 0x10: return 8;
    case 0x20: return 15;
    case 0x21: return 16;
    case 0x23: return 17;
    case 0x24: return 18;
    case 0x30: return 19;
    default: break;
    }
    switch (type & 0xF8) {
    case 0x40: return 20;
    case 0x50: return 21;
    case 0x60: return 22;
    case 0xC0: return 23;
    case 0xD0: return 24;
    case 0xE0: return 25;
    case 0x80: return 26;
    case 0x90: return 27;
    case 0xA0: return 28;
    default: return 0;
    }
}

int XmcTlpKind(std::uint32_t fmtType, std::uint32_t byteCount, std::uint32_t lengthField)
{
    switch (fmtType) {
    case 0x00: case 0x01: case 0x20: case 0x21: return 1;
    case 0x40: case 0x60: return 2;
    case 0x02: case 0x04: case 0x05: case 0x42: case 0x44: case 0x45: return 3;
    case 0x0A: case 0x0B: return 5;
    case 0x4A: case 0x4B: {
        const std::uint32_t bc = byteCount == 0 ? 4096 : byteCount;
        return ((bc + 3) / 4 * 4 == lengthField * 4) ? 5 : 6;
    }
    default: break;
    }
    const std::uint32_t bits = (fmtType >> 3) & 0xF;
    return (bits == 0x6 || bits == 0xE) ? 4 : 0;
}
