/*
 * Supplies ready-made scan input for the decoding tests, from ordinary functions to deliberately
 * malformed ones. PCI fixtures are written register by register into a Config, optionally with an
 * extended space and VPD bytes, and BuildFixture turns one into a device record with those parts
 * attached. VME fixtures are raw slot entries filled in by byte offset. The values depend on one
 * another: capability pointers, table offsets and lengths have to agree with where the data is
 * put, except where a fixture breaks that on purpose.
 */
#pragma once
// Hand-made functions and slots that cover the header types, capabilities,
// extended capabilities, VPD contents and VME slot kinds the scan records,
// reports, register lists and tooltips decode.

#include "ScanTestSupport.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace busdev::test {

// The aggregate order matters, since the fixtures are brace-initialized by position: a fixture
// with VPD but no extended space has to pass std::nullopt in between.
struct PciFixture {
    std::string name;
    Config config;
    std::uint32_t busKind = 0;
    std::optional<ExtSpace> ext;
    std::optional<std::vector<std::uint8_t>> vpd;   // VPD contents
};

struct VmeFixture {
    std::string name;
    VmeScanEntry entry;
};

// The record of a fixture with its extended and VPD records attached.
inline std::unique_ptr<PciDeviceRecord> BuildFixture(const PciFixture& f) {
    const auto entry = f.config.Entry();
    auto r = BuildPciDeviceRecord(entry.data(), entry.size(), f.busKind);
    if (f.ext) AttachExtRecord(*r, f.ext->bytes.data(), 0);
    // VPD is attached only if the function has a VPD capability (ID 3), because the record is
    // matched by that capability's key. Contents given without the capability are left out.
    if (f.vpd)
        if (const PciCapEntry* c = r->FirstCap(3)) AttachVpdRecord(*r, VpdDataRecord{c->vpd.key, *f.vpd});
    return r;
}

// Appends one VPD keyword: two name characters, a one-byte length, then the data. "PN" with
// "PN-1234" becomes 'P', 'N', 7 and seven characters. The length byte limits the data to 255
// bytes.
inline void Keyword(std::vector<std::uint8_t>& v, const char* kw, const std::vector<std::uint8_t>& data) {
    v.push_back(static_cast<std::uint8_t>(kw[0]));
    v.push_back(static_cast<std::uint8_t>(kw[1]));
    v.push_back(static_cast<std::uint8_t>(data.size()));
    v.insert(v.end(), data.begin(), data.end());
}
inline std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

inline std::vector<std::uint8_t> SampleVpd() {
    std::vector<std::uint8_t> v = {0x82, 5, 0, 'A', 'B', 'C', 'D', 'E'};
    // The read-only keywords are collected apart, because the resource's tag and two-byte length
    // come before them and the length is not known until the last one is in.
    std::vector<std::uint8_t> ro;
    Keyword(ro, "PN", Bytes("PN-1234"));
    Keyword(ro, "EC", Bytes("EC-A"));
    Keyword(ro, "MN", Bytes("MAKER"));
    Keyword(ro, "SN", Bytes("SN0001\0hidden"));
    Keyword(ro, "V1", Bytes("vendor one"));
    // CP names a further capability: ID 10h, base address register 2, and offset 1234h with its
    // low byte first.
    Keyword(ro, "CP", {0x10, 2, 0x34, 0x12});
    Keyword(ro, "ZZ", {1, 2, 3});
    // Counts the bytes already in v, the three bytes of tag and length still to come, and the
    // keywords so far. The result is the position of RV's 'R'; its name and length take three
    // bytes, so its data starts at + 3.
    const std::size_t rvAt = v.size() + 3 + ro.size();   // where RV's correction byte will be: + 3
    Keyword(ro, "RV", {0, 0, 0});
    v.push_back(0x90);
    v.push_back(static_cast<std::uint8_t>(ro.size()));
    v.push_back(static_cast<std::uint8_t>(ro.size() >> 8));
    v.insert(v.end(), ro.begin(), ro.end());
    unsigned sum = 0;
    // The sum runs from the first byte up to the one before the correction byte, so the tag and
    // length bytes have to be in place already.
    for (std::size_t i = 0; i < rvAt + 3; ++i) sum += v[i];
    // The negated sum brings the total to 0 modulo 256: a sum ending in 34h gives CCh, and 34h +
    // CCh = 100h. Any change to the bytes before it must come before this step.
    v[rvAt + 3] = static_cast<std::uint8_t>(-sum);
    std::vector<std::uint8_t> rw;
    Keyword(rw, "V2", Bytes("rw vendor"));
    Keyword(rw, "YA", Bytes("ASSET-7"));
    Keyword(rw, "Y1", Bytes("system"));
    Keyword(rw, "QQ", {9});
    Keyword(rw, "RW", {0, 0});
    v.push_back(0x91);
    v.push_back(static_cast<std::uint8_t>(rw.size()));
    // The writable keywords take 40 bytes together, so the high length byte is 0. It would have to
    // be computed, as for the read-only part, if they grew past 255.
    v.push_back(0);
    v.insert(v.end(), rw.begin(), rw.end());
    // 78h is the end tag, which closes the list of resources.
    v.push_back(0x78);
    return v;
}

inline std::vector<PciFixture> PciFixtures() {
    std::vector<PciFixture> out;
    {
        Config c(0x1234, 0x5678, 0x80);
        c.At(0, 3, 1).Set16(4, 0x0007).Set16(6, 0x0290).Set8(8, 0x02).Set8(0x0B, 0x02).Set8(0x0C, 0x10).Set8(0x0D, 0x40);
        c.Set8(0x0F, 0x88);
        // The first two registers form one 64-bit prefetchable memory range at 1F0000000h: the low
        // nibble Ch says so, and the second register is the upper half. E001h is an I/O range at
        // E000h.
        c.Set32(0x10, 0xF000000C).Set32(0x14, 0x00000001).Set32(0x18, 0x0000E001).Set32(0x1C, 0xFEB00000);
        // One size per base address register. The second stays 0, since that register is the upper
        // half of the first and has no range of its own.
        c.sizes = {0x100000, 0, 0xFFFF0020, 0x1000, 0, 0};
        c.Set16(0x2C, 0x0000).Set16(0x2E, 0x0001).Set8(0x3C, 11).Set8(0x3D, 1).Set8(0x3E, 0x10).Set8(0x3F, 0);
        c.CapPointer(0x40);
        // From here on each capability names the offset of the next one, so moving one means
        // changing the pointer before it. The data byte 25 is scaled by bits 14:13 of 2100h, which
        // are 1 for tenths: 2.5 W.
        c.Cap(0x40, 1, 0x50).Set16(0x42, 0xC803).Set16(0x44, 0x2100).Set8(0x46, 0xC0).Set8(0x47, 25);
        // Control 0087h has bit 7 set for 64-bit addresses, which moves the message data from 58h
        // to 5Ch. Bits 3:1 are 3, so 8 messages are offered, and bits 6:4 are 0, so one is
        // granted.
        c.Cap(0x50, 5, 0x68).Set16(0x52, 0x0087).Set32(0x54, 0xFEE00000).Set32(0x58, 0x00000001).Set16(0x5C, 0x4021);
        // The table size field holds the count less one, so 7 means 8 entries. The low three bits
        // of the next two registers pick the base address register: 2003h is offset 2000h in
        // register 3.
        c.Cap(0x68, 17, 0x78).Set16(0x6A, 0x8007).Set32(0x6C, 0x00002003).Set32(0x70, 0x00003004);
        c.Cap(0x78, 9, 0x80).Set8(0x7A, 4).Set8(0x7B, 0xAB);
        c.Cap(0x80, 4, 0x84).Set8(0x82, 0x25).Set8(0x83, 7);
        c.Cap(0x84, 6, 0x88).Set8(0x86, 0xCA);
        c.Cap(0x88, 2, 0x94).Set8(0x8A, 0x30).Set32(0x8C, 0x1F000233).Set32(0x90, 0x07000312);
        c.Cap(0x94, 10, 0x98);
        // Ends the chain with a second power management capability, so the same ID occurs twice in
        // one function.
        c.Cap(0x98, 0x13, 0xA0).Cap(0xA0, 1, 0);
        out.push_back({"type0_capabilities", c});
    }
    {
        Config c(0x8086, 0x244E, 0x81);
        c.At(0, 0x1E, 0).Set16(4, 0x0107).Set16(6, 0x0010).Set8(0x0A, 0x04).Set8(0x0B, 0x06).Set8(0x0F, 0x41);
        c.Set32(0x10, 0xFD000000).Set32(0x14, 0x0000D001);
        c.sizes = {0x10000, 0x100, 0, 0, 0, 0};
        // Bus numbers are primary 0, secondary 2 and subordinate 4. The I/O base 20h lies above
        // the limit 10h, that is 2000h over 1FFFh, which means a closed window.
        c.Set8(0x18, 0).Set8(0x19, 2).Set8(0x1A, 4).Set8(0x1B, 0x20).Set8(0x1C, 0x20).Set8(0x1D, 0x10).Set16(0x1E, 0x0280);
        // The memory window is FE000000h to FE1FFFFFh, as a limit covers its whole last megabyte.
        // The prefetchable one is 64-bit, with 1 in both upper halves: 100000000h to 1001FFFFFh.
        c.Set16(0x20, 0xFE00).Set16(0x22, 0xFE10).Set16(0x24, 0x0001).Set16(0x26, 0x0011).Set32(0x28, 1).Set32(0x2C, 1);
        c.Set16(0x3E, 0x0A03).Set32(0x38, 0xC0001);
        c.CapPointer(0x40);
        c.Cap(0x40, 7, 0x60).Set16(0x42, 0x4041).Set32(0x44, 0x40010213).Set32(0x48, 0x00200010).Set32(0x4C, 0x00400020);
        c.Set32(0x50, 0x80123456).Set32(0x54, 0x1000).Set32(0x58, 0x2).Set32(0x5C, 0x77);
        c.Cap(0x60, 1, 0).Set16(0x62, 0x0002).Set16(0x64, 0x8103).Set8(0x66, 0x80);
        out.push_back({"bridge_pcix", c, kBusKindPcix});
    }
    {
        Config c(0x104C, 0xAC56, 0x02);
        c.At(1, 4, 0).Set8(0x0A, 0x07).Set8(0x0B, 0x06).Set16(4, 0x0003).Set16(6, 0x0210);
        c.Set32(0x10, 0x10000000).Set8(0x18, 1).Set8(0x19, 5).Set8(0x1A, 5).Set8(0x1B, 0xB0).Set16(0x16, 0x4200);
        // The first memory window runs from 20000000h to 20FFFFFFh, the limit covering its last 4
        // KB. The second has its base above its limit and is therefore closed.
        c.Set32(0x1C, 0x20000000).Set32(0x20, 0x20FFF000).Set32(0x24, 0x30000000).Set32(0x28, 0x2FFFF000);
        c.Set32(0x2C, 0x1001).Set32(0x30, 0x10FC).Set32(0x34, 0x2000).Set32(0x38, 0x20FC).Set16(0x3E, 0x0340);
        c.Set16(0x40, 0x1234).Set16(0x42, 0x5678).Set32(0x44, 0x3E0).Set32(0x48, 0xCAFE);
        // Interrupt pin 9 is outside the defined 1 to 4 (INTA to INTD). The capabilities start at
        // 80h because a CardBus header goes on past 40h with the subsystem IDs and the legacy base
        // address.
        c.Set8(0x3D, 9).CapPointer(0x80);
        c.Cap(0x80, 7, 0x88).Set16(0x82, 0xFFFF).Cap(0x88, 1, 0).Set16(0x8A, 0x7E22);
        out.push_back({"cardbus", c});
    }
    {
        Config c(0x8086, 0x3C02, 0x01);
        c.At(0, 1, 0).Set8(0x0A, 0x04).Set8(0x0B, 0x06).Set16(4, 0x0406).Set16(6, 0x0010).Set8(0x19, 1).Set8(0x1A, 1);
        c.CapPointer(0x40);
        // 0142h is version 2, type 4 (root port), with bit 8 saying that a slot is implemented, so
        // the slot registers from 54h on have a meaning.
        c.Cap(0x40, 16, 0x80).Set16(0x42, 0x0142).Set32(0x44, 0x04640021).Set16(0x48, 0x2827).Set16(0x4A, 0x0011);
        c.Set32(0x4C, 0x0103EC41).Set16(0x50, 0x00C9).Set16(0x52, 0x1041).Set32(0x54, 0x0041A5FF).Set16(0x58, 0x07A5);
        c.Set16(0x5A, 0x0058).Set16(0x5C, 0x000F).Set32(0x60, 0x00030042);
        c.Cap(0x80, 5, 0).Set16(0x82, 0x0006).Set32(0x84, 0xFEE01000).Set16(0x88, 0x4051);
        ExtSpace e;
        e.Header(0x100, 1, 1, 0x140).Set32(0x104, 0x00100010).Set32(0x108, 0x00100010).Set32(0x10C, 0x00062030);
        e.Set32(0x110, 0x000000C1).Set32(0x114, 0x00002000).Set32(0x118, 0x000001E5).Set32(0x11C, 0x4A000001);
        e.Set32(0x12C, 0x7).Set32(0x130, 0x28000055).Set32(0x134, 0x01000200);
        // 0801h announces one extra virtual channel besides channel 0, and its bits 11:10 are 2,
        // for arbitration table entries of 4 bits.
        e.Header(0x140, 2, 1, 0x300).Set32(0x144, 0x00000801).Set32(0x148, 0x0600000B).Set32(0x14C, 0x00010002);
        e.Set32(0x150, 0x0B00001F).Set32(0x154, 0x800200FF).Set32(0x158, 0x00020000);
        e.Set32(0x15C, 0x0C000001).Set32(0x160, 0x81020001).Set32(0x164, 0x00000000);
        e.Set32(0x1B0, 0x00010203).Set32(0x1B4, 0x04050607);
        // Table offsets count 16-byte units from the capability at 140h. Channel 0 gives 0Bh, so
        // 1F0h, and channel 1 gives 0Ch, so 200h. With 32 phases of 4 bits a table takes 16 bytes,
        // and these eight dwords fill both.
        for (unsigned i = 0; i < 8; ++i) e.Set32(0x1F0 + 4 * i, 0x76543210 + i);
        for (unsigned i = 0; i < 8; ++i) e.Set32(0x270 + 4 * i, 0x11112222 * (i + 1));
        // The serial number is stored low dword first, so it reads 08002B01h followed by
        // 89ABCDEFh.
        e.Header(0x300, 3, 1, 0x310).Set32(0x304, 0x89ABCDEF).Set32(0x308, 0x08002B01);
        e.Header(0x310, 4, 1, 0x330).Set32(0x31C, 0x1);
        e.Budget(0, 0x00040119).Budget(1, 0x001F6250).Budget(2, 0x000A0301);
        e.Header(0x330, 0x0B, 1, 0);
        out.push_back({"pcie_root_port", c, 0, e});
    }
    {
        Config c(0x10B5, 0x9054, 0);
        c.At(2, 0, 0).Set8(0x0A, 0x80).Set8(0x0B, 0x06).Set16(0x2C, 0x10B5).Set16(0x2E, 0x9054);
        c.Set32(0x10, 0xFEA00000).sizes = {0x200, 0, 0, 0, 0, 0};
        c.CapPointer(0x40).Cap(0x40, 3, 0x48).Cap(0x48, 16, 0).Set16(0x4A, 0x0001).Set32(0x4C, 0x000000C2);
        c.Set32(0x54, 0x00030C11).Set16(0x5A, 0x0011);
        out.push_back({"vpd_endpoint", c, 0, std::nullopt, SampleVpd()});
    }
    {
        Config c(0x10B5, 0x9054, 0);
        c.At(2, 1, 0).CapPointer(0x40).Cap(0x40, 3, 0);
        // The read-only resource claims 8 bytes, but its one keyword takes 24: three for the name
        // and length and 21 characters.
        std::vector<std::uint8_t> v = {0x82, 2, 0, 'O', 'K', 0x90, 8, 0};
        Keyword(v, "PN", Bytes("TOO-LONG-FOR-THE-AREA"));
        out.push_back({"vpd_overlong_keyword", c, 0, std::nullopt, v});
    }
    {
        Config c(0x10B5, 0x9054, 0);
        c.At(2, 2, 0).CapPointer(0x40).Cap(0x40, 3, 0);
        // The length bytes 00h, 80h make 8000h, which is negative when taken as a signed 16-bit
        // number.
        out.push_back({"vpd_negative_length", c, 0, std::nullopt, std::vector<std::uint8_t>{0x82, 0x00, 0x80, 'X', 0x22, 0x78}});
    }
    {
        Config c(0x1234, 0x0001, 0);
        // The second capability points back to 40h, so a reader that follows pointers without a
        // stop would never finish.
        c.At(0, 5, 0).CapPointer(0x40).Cap(0x40, 1, 0x50).Cap(0x50, 5, 0x40);
        out.push_back({"capability_loop", c});
    }
    {
        Config c(0x1234, 0x0001, 0);
        // The next pointer 20h lies inside the 64-byte standard header, where no capability can
        // be. The extended space below adds a loop of its own, from 100h to 110h and back.
        c.At(0, 6, 0).CapPointer(0x40).Cap(0x40, 1, 0x20);
        ExtSpace e;
        e.Header(0x100, 3, 1, 0x110).Header(0x110, 1, 1, 0x100);
        out.push_back({"pointer_into_header", c, 0, e});
    }
    return out;
}

// Capabilities and extended capabilities beyond what a page holds.
inline PciFixture LargeFixture() {
    Config c(0x8086, 0x3C02, 0x01);
    c.At(0, 2, 0).CapPointer(0x40);
    // 21 capabilities, 8 bytes apart from 40h to E0h; the first is PCI Express and the last has
    // pointer 0. That is too close for a full Express structure, whose later registers overlap the
    // entries after it.
    for (unsigned i = 0; i < 21; ++i) c.Cap(0x40 + 8 * i, i == 0 ? 16 : 1, static_cast<std::uint8_t>(i + 1 < 21 ? 0x48 + 8 * i : 0));
    c.Set16(0x42, 0x0142);
    ExtSpace e;
    for (unsigned i = 0; i < 21; ++i) {
        const unsigned at = 0x100 + 0x10 * i;
        // 21 virtual channel capabilities, 16 bytes apart from 100h to 240h. 0C07h means seven
        // extra channels and 8-bit table entries.
        e.Header(at, 2, 1, i + 1 < 21 ? at + 0x10 : 0).Set32(at + 4, 0x00000C07).Set32(at + 8, 0x01000000).Set32(at + 0xC, 0x0006);
    }
    // Every VC resource: a port arbitration table of 128 phases with 8-bit entries.
    for (unsigned at = 0x110; at < 0x600; at += 4)
        if (at >= 0x250 || at % 0x10 != 0) e.Set32(at, 0x08060000 + at);
    return {"large", c, 0, e};
}

// Fills a slot entry byte by byte, because its fields are packed without alignment: a dword sits
// at offset 15, for example. The ranges follow one another, so a changed width would run into the
// next field.
inline VmeScanEntry VmeSlot(std::uint8_t slot, std::uint8_t specId, std::uint32_t manufacturer, std::uint32_t board,
                            bool rom) {
    VmeScanEntry e;
    auto put32 = [&](std::size_t at, std::uint32_t v) { PutLe32(e.bytes.data() + at, v); };
    auto put64 = [&](std::size_t at, std::uint64_t v) {
        put32(at, static_cast<std::uint32_t>(v));
        put32(at + 4, static_cast<std::uint32_t>(v >> 32));
    };
    put32(0, slot == 3 ? 1 : 0);
    e.bytes[4] = slot;
    e.bytes[5] = 0x5C;
    put32(6, 0x000FFF);
    e.bytes[10] = 0x81;
    e.bytes[11] = 0x85;
    e.bytes[12] = specId;
    // The letters 'C' and 'R' are the mark of a VME configuration ROM. Without a ROM other bytes
    // stand there, while the remaining fields are filled just the same.
    e.bytes[13] = rom ? 'C' : 0x01;
    e.bytes[14] = rom ? 'R' : 0x00;
    put32(15, manufacturer);
    put32(19, board);
    put32(23, 0x00010002);
    put32(27, 0x000123);
    for (unsigned i = 0; i < 8; ++i) e.bytes[31 + i] = static_cast<std::uint8_t>(i);
    e.bytes[39] = 0xF0;
    for (unsigned i = 0; i < 8; ++i) put32(40 + 4 * i, 0x001000 * (i + 1));
    e.bytes[72] = 0xFE;
    e.bytes[73] = 0x11;
    e.bytes[74] = 0x02;
    e.bytes[75] = 0x22;
    e.bytes[76] = 0x33;
    e.bytes[77] = 0x44;
    e.bytes[78] = 0x55;
    e.bytes[79] = 0x84;
    for (unsigned n = 0; n < 8; ++n) e.bytes[80 + n] = static_cast<std::uint8_t>(0x80 + n);
    for (unsigned n = 0; n < 8; ++n) put64(88 + 8 * n, 0x0123456789ABCDEFull + n);
    for (unsigned n = 0; n < 8; ++n)
        for (unsigned w = 0; w < 4; ++w) put64(152 + 32 * n + 8 * w, 0x1000000000000000ull * (w + 1) + n);
    const std::uint32_t adem[8] = {0xFF000009, 0x000000FF, 0x12345602, 0xFF000001, 0xAB000000, 0, 0x0000000B, 0x1};
    for (unsigned n = 0; n < 8; ++n) put32(408 + 4 * n, adem[n]);
    e.bytes[440] = 1;
    e.bytes[441] = 2;
    e.bytes[442] = 3;
    e.bytes[443] = 0x83;
    put64(444, 0xFEDCBA9876543210ull);
    for (unsigned w = 0; w < 4; ++w) put64(452 + 8 * w, 0xA0000000000000A0ull + w);
    e.bytes[484] = 0x18;
    e.bytes[485] = 0xA0;
    e.bytes[486] = 0x00;
    e.bytes[487] = 0x07;
    e.bytes[488] = 0x0F;
    e.bytes[489] = 0xF0;
    e.bytes[490] = 0x12;
    e.bytes[491] = 0x34;
    const std::uint32_t ader[8] = {0x12345675, 0x12345638, 0, 1, 0xFFFFFFFF, 0x00080000, 0x39, 0x3D};
    // One dword per function, so function 2 is at 500. The eight end at 523, right before the
    // text.
    for (unsigned n = 0; n < 8; ++n) put32(492 + 4 * n, ader[n]);
    const char* text = "Slot text of the board";
    // Copies the 22 characters without a terminating zero.
    std::memcpy(e.bytes.data() + 524, text, std::strlen(text));
    return e;
}

// The slots differ in number, spec ID, manufacturer, board and ROM mark. Slot 3 is also the one
// whose first dword is 1, so changing its number changes that field too.
inline std::vector<VmeFixture> VmeFixtures() {
    return {
        {"vme64x", VmeSlot(3, 2, 0x000001, 0x42, true)},
        {"vme64", VmeSlot(4, 1, 0x000001, 0x42, true)},
        {"vme_iab", VmeSlot(5, 2, 0x50C2, 0xABC123, true)},
        {"vme_without_rom", VmeSlot(6, 0, 0, 0, false)},
    };
}

} // namespace busdev::test
