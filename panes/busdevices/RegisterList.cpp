/*
 * Turns a scanned PCI function or a VME slot into five-column text rows, and turns a row's cell
 * back into a tooltip request. FillRegisterList writes the header rows, collects the capabilities
 * into caps sorted by offset, then lists them with filler dwords in the gaps; ListExtended does
 * the same from 100h up when there is an extended record. OnRegisterListTip searches the ranges
 * left in caps and extCaps, so the list must be filled first, and the record it points to must
 * still exist when a tip is asked for.
 */
#include "panes/busdevices/RegisterList.h"

#include "panes/busdevices/ByteReader.h"
#include "panes/busdevices/RegisterTexts.h"
#include "panes/busdevices/VmeRegisters.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdlib>

namespace busdev {

namespace {

using plat::Format;

const char* TypeText(unsigned size) {
    switch (size) {
    case 1: return "BYTE";
    case 2: return "WORD";
    case 3: return "3BYTES";
    default: return "DWORD";
    }
}

// Only dword-aligned offsets get a register number: 10h gives 4, while 12h gives an empty cell.
std::string Regno(unsigned offset, const char* form) {
    return offset % 4 == 0 ? Format(form, offset / 4) : std::string();
}

// Cutting rows by count works only because the ECC rows stand last in both PCI-X tables: 8 rows
// become 4 for a plain function, 10 become 6 for a bridge.
unsigned PcixRows(const PciDeviceRecord& r, unsigned offset, const RegisterTable& table) {
    // Without mode 2 (bits 30-31 of the decisive dword both 0) the four ECC rows go.
    const std::uint32_t decisive = r.Config32(offset + (r.Layout() == 1 ? 16 : 0));
    return (decisive >> 30) == 0 ? static_cast<unsigned>(table.count) - 4 : static_cast<unsigned>(table.count);
}

// Assembles a little-endian dword from the extended record, whose byte 0 is configuration offset
// 100h. Bytes outside 100h-FFFh count as 0, so a read at FFEh takes two real bytes and leaves the
// upper half 0 instead of running off the buffer.
std::uint32_t ExtDword(const std::uint8_t* ext, unsigned offset) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (offset + i >= 0x100 && offset + i <= 0xFFF) v |= static_cast<std::uint32_t>(ext[offset + i - 0x100]) << (8 * i);
    return v;
}

void InsertSorted(std::vector<EXTCAPADR>& list, const EXTCAPADR& e) {
    // upper_bound puts an entry behind those with the same offset, so equal offsets keep the order
    // in which they were found.
    auto at = std::upper_bound(list.begin(), list.end(), e,
                               [](const EXTCAPADR& a, const EXTCAPADR& b) { return a.Offset() < b.Offset(); });
    list.insert(at, e);
}

EXTCAPADR MakeExt(unsigned id, unsigned offset, RegisterTable table, std::size_t count, std::uint32_t number) {
    EXTCAPADR e;
    // The shift binds before the OR: ID 1 at offset 140h packs to 14000001h, which Id() and
    // Offset() take apart again.
    e.idOffset = (id & 0xFFFF) | (offset & 0xFFF) << 20;
    e.table = table.rows;
    e.count = static_cast<std::uint16_t>(count);
    e.number = number;
    // The port arbitration table holds one template row for any number of dwords, so its length
    // comes from the count; indexing rows[count - 1] would leave the array.
    if (id == kPortArbitrationId) {
        e.length = static_cast<std::uint16_t>(4 * count);
    } else if (count > 0) {
        // The last listed row ends the range, so a shortened count also shortens the length. With
        // no rows the length stays 0 and the entry covers no offset.
        const RegisterDesc& last = table.rows[count - 1];
        e.length = static_cast<std::uint16_t>(last.offset + last.size);
    }
    return e;
}

// Collects all ranges first and writes rows afterwards, because the parts of a Virtual Channel
// capability lie at offsets of their own and may fall between or behind other capabilities.
void ListExtended(RegisterList& list, const PciDeviceRecord& r, const std::uint8_t* ext) {
    static const unsigned kPortPhases[8] = {0, 32, 64, 128, 128, 256, 0, 0};
    static const unsigned kVcDwords[8] = {0, 4, 8, 16, 0, 0, 0, 0};
    const CapWalk walk = WalkExtCapabilities(ext, false, kMaxExtCapAdr);
    std::uint32_t portTables = 0;
    for (const CapStep& s : walk.steps) {
        // IDs above 4 are looked up as 0 and get the two-row generic table, so a device's own ID
        // can't select one of the internal Virtual Channel part tables.
        RegisterTable table = ExtCapabilityTable(s.id <= 4 ? s.id : 0);
        std::size_t count = table.count;
        // The four root error rows are kept for port type 4 only; otherwise 16 rows become 12 and
        // the range ends at 2Ch instead of 38h.
        if (s.id == 1 && r.PciePortType() != 4) count -= 4;
        InsertSorted(list.extCaps, MakeExt(s.id, s.offset, table, count, 0));
        if (s.id != 2) continue;
        const std::uint32_t cap1 = ExtDword(ext, s.offset + 4), cap2 = ExtDword(ext, s.offset + 8);
        const std::uint32_t control = ExtDword(ext, s.offset + 0xC) & 0xFFFF;
        const unsigned bits = texts::kEntryBits[(cap1 >> 10) & 3];
        // The loop includes the count itself, so a field of 0 still lists resource 0. The groups
        // are 12 bytes apart, which is the length of the resource table.
        for (unsigned n = 0; n <= (cap1 & 7); ++n) {
            const unsigned group = s.offset + 0x10 + 0xC * n;
            const RegisterTable resource = ExtCapabilityTable(kVcResourceId);
            InsertSorted(list.extCaps, MakeExt(kVcResourceId, group, resource, resource.count, n));
            const std::uint32_t rc = ExtDword(ext, group), rctl = ExtDword(ext, group + 4);
            // The top byte gives the table's place in units of 16 bytes from the start of the
            // capability; 0 means there is none. For example, 4 puts it 40h bytes in.
            if ((rc >> 24) != 0) {
                // Phases times bits per entry, in dwords: select value 2 gives 64 phases, which at
                // 4 bits each make 64 * 4 / 32 = 8 rows.
                const unsigned dwords = kPortPhases[(rctl >> 17) & 7] * bits / 32;
                InsertSorted(list.extCaps, MakeExt(kPortArbitrationId, s.offset + 16 * (rc >> 24),
                                                   ExtCapabilityTable(kPortArbitrationId), dwords, portTables++));
            }
        }
        if ((cap2 >> 24) != 0) {
            const RegisterTable vc = ExtCapabilityTable(kVcArbitrationId);
            InsertSorted(list.extCaps,
                         MakeExt(kVcArbitrationId, s.offset + 16 * (cap2 >> 24), vc, kVcDwords[(control >> 1) & 7], 0));
        }
    }
    // The list is sorted by now, so the entries dropped here are those with the highest offsets;
    // their bytes then appear as filler rows.
    if (list.extCaps.size() > kMaxExtCapAdr) list.extCaps.resize(kMaxExtCapAdr);

    auto filler = [&](unsigned at) {
        list.rows.push_back({Regno(at, "%03Xh"), Format("%03Xh", at), Format("%08Xh", ExtDword(ext, at)), "Device Specific",
                             "DWORD"});
    };
    unsigned pos = 0x100;
    for (const EXTCAPADR& e : list.extCaps) {
        for (; pos + 4 <= e.Offset(); pos += 4) filler(pos);
        for (std::size_t i = 0; i < e.count; ++i) {
            // Port arbitration rows are computed from the index, since table[i] exists only for i
            // = 0.
            const unsigned rowOffset = e.Id() == kPortArbitrationId ? static_cast<unsigned>(4 * i) : e.table[i].offset;
            const unsigned size = e.Id() == kPortArbitrationId ? 4 : e.table[i].size;
            const unsigned at = e.Offset() + rowOffset;
            if (at + size - 1 > 0xFFF) break;
            const std::uint32_t dword = ExtDword(ext, at);
            std::string value = size == 1   ? Format("%02Xh", dword & 0xFF)
                                : size == 2 ? Format("%04Xh", dword & 0xFFFF)
                                : size == 3 ? Format("%03Xh", dword & 0xFFF)
                                            : Format("%08Xh", dword);
            list.rows.push_back({Regno(at, "%03Xh"), Format("%03Xh", at), value, e.RowName(i), TypeText(size)});
        }
        // max keeps pos from moving back when a range lies inside an earlier one, which would list
        // the same bytes again as filler.
        pos = std::max(pos, e.Offset() + e.length);
    }
    for (; pos <= 0xFFC; pos += 4) filler(pos);
}

} // namespace

// The row names of the two numbered tables are format strings and need exactly the arguments given
// here; names from other tables are returned unformatted.
std::string EXTCAPADR::RowName(std::size_t i) const {
    if (!table) return {};
    if (Id() == kPortArbitrationId) return Format(table[0].name, number, static_cast<unsigned>(i));
    if (Id() == kVcResourceId) return Format(table[i].name, number);
    return table[i].name;
}

// The vectors are cleared before the early return, so a missing or unreadable function leaves an
// empty list and not the previous one's rows.
void FillRegisterList(RegisterList& list, const PciDeviceRecord* record, const std::uint8_t* ext) {
    list.record = record;
    list.rows.clear();
    list.caps.clear();
    list.extCaps.clear();
    // A function that reads all ones has no registers to list.
    if (!record || record->ReadsAllOnes()) return;
    const PciDeviceRecord& r = *record;
    const unsigned layout = r.Layout();
    const RegisterTable header = HeaderTable(layout);
    const unsigned deviceStart = layout == 2 ? 0x80 : 0x40;
    const RegisterDesc& fillerDesc = header.rows[header.count - 1];
    const unsigned bars = r.BarCount();

    // Stops before the last header row, which is only the template for the filler rows below.
    for (std::size_t i = 0; i + 1 < header.count; ++i) {
        const RegisterDesc& d = header.rows[i];
        std::string value;
        // Base address rows take their value from BarValue, not from the configuration bytes;
        // offset 18h is index (18h - 10h) / 4 = 2, provided the function has more than two.
        if (d.offset >= 0x10 && d.offset < 0x10 + 4 * bars)
            value = Format("%08Xh", r.BarValue((d.offset - 0x10) / 4));
        else if (d.size == 1)
            value = Format("%02Xh", r.Config8(d.offset));
        else if (d.size == 2)
            value = Format("%04Xh", r.Config16(d.offset));
        else
            value = Format("%08Xh", r.Config32(d.offset));
        list.rows.push_back({Regno(d.offset, "%02Xh"), Format("%02Xh", d.offset), value, d.name, TypeText(d.size)});
    }

    const CapWalk walk = WalkCapabilities(r, false);
    for (const CapStep& s : walk.steps) {
        CAPADR c;
        c.id = static_cast<std::uint8_t>(s.id > 18 ? 18 : s.id);
        c.offset = static_cast<std::uint8_t>(s.offset);
        // Bit 7 of the control word marks a 64-bit message address. It is read for each
        // capability, but CapabilityTable uses it for ID 5 alone.
        const bool wide = r.Config16(s.offset + 2) & 0x80;
        const RegisterTable table = CapabilityTable(c.id, layout, wide);
        unsigned count = static_cast<unsigned>(table.count);
        if (c.id == 7) count = PcixRows(r, s.offset, table);
        if (c.id == 16) {
            const std::uint16_t caps = r.Config16(s.offset + 2);
            const unsigned type = (caps >> 4) & 0xF;
            // Port type 4 lists everything through Root Status, type 6 with the slot bit set stops
            // after Slot Status, and the rest stop after Link Status; the lengths are 24h, 1Ch and
            // 14h.
            count = type == 4 ? 15 : type == 6 && (caps & 0x100) ? 12 : 9;
        }
        c.table = table.rows;
        c.count = static_cast<std::uint8_t>(count);
        c.length = static_cast<std::uint8_t>(table.rows[count - 1].offset + table.rows[count - 1].size);
        auto at = std::upper_bound(list.caps.begin(), list.caps.end(), c,
                                   [](const CAPADR& a, const CAPADR& b) { return a.offset < b.offset; });
        list.caps.insert(at, c);
    }

    auto filler = [&](unsigned at) {
        list.rows.push_back({Regno(at, "%02Xh"), Format("%02Xh", at), Format("%08Xh", r.Config32(at)), fillerDesc.name,
                             TypeText(fillerDesc.size)});
    };
    unsigned pos = deviceStart;
    for (const CAPADR& c : list.caps) {
        // Fills the gap before the capability: with pos at 48h and the next one at 50h, this adds
        // rows for 48h and 4Ch.
        for (; pos + 4 <= c.offset; pos += 4) filler(pos);
        for (unsigned i = 0; i < c.count; ++i) {
            const RegisterDesc& d = c.table[i];
            const unsigned at = c.offset + d.offset;
            if (at + d.size - 1 > 0xFF) break;   // the rest lies past the end of configuration space
            const std::string value = d.size == 1   ? Format("%02Xh", r.Config8(at))
                                      : d.size == 2 ? Format("%04Xh", r.Config16(at))
                                                    : Format("%08Xh", r.Config32(at));
            list.rows.push_back({Regno(at, "%02Xh"), Format("%02Xh", at), value, d.name, TypeText(d.size)});
        }
        pos = std::max(pos, static_cast<unsigned>(c.offset) + c.length);
    }
    for (; pos <= 0xFC; pos += 4) filler(pos);

    if (ext && r.extCaps) ListExtended(list, r, ext);
}

// A null record marks the list as one without tooltips, because OnRegisterListTip returns at once
// when there is none.
void FillVmeRegisterList(RegisterList& list, const VmeScanEntry* entry) {
    list.record = nullptr;
    list.rows.clear();
    list.caps.clear();
    list.extCaps.clear();
    if (!entry) return;
    std::size_t count = 0;
    const VmeRegister* regs = VmeRegisters(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const VmeRegister& g = regs[i];
        std::string offsets;
        unsigned size = g.size;
        if (g.list) {
            unsigned n = 0;
            // A listed register is spread over addresses 4 apart, each counted as one byte of the
            // value: first 03h and last 0Bh give "03h,07h,0Bh" and size 3.
            for (std::uint32_t a = g.first; a <= g.last; a += 4, ++n) {
                if (!offsets.empty()) offsets += ',';
                offsets += Format("%02Xh", a);
            }
            size = n;
        } else {
            offsets = Format("%02Xh...%02Xh", g.first, g.last);
        }
        std::string value;
        const std::size_t at = g.entryOffset;
        switch (size) {
        case 1: value = Format("%02Xh", entry->U8(at)); break;
        case 2: value = Format("%04Xh", entry->U8(at) | entry->U8(at + 1) << 8); break;
        case 3: value = Format("%06Xh", entry->U32(at) & 0xFFFFFF); break;
        case 4: value = Format("%08Xh", entry->U32(at)); break;
        case 8: value = Format("%016llXh", static_cast<unsigned long long>(entry->U64(at))); break;
        default:
            // Sizes without a case are shown as 32 bytes, highest quadword first, so that the text
            // reads as one large number.
            value = Format("%016llX%016llX%016llX%016llXh", static_cast<unsigned long long>(entry->U64(at + 24)),
                           static_cast<unsigned long long>(entry->U64(at + 16)),
                           static_cast<unsigned long long>(entry->U64(at + 8)),
                           static_cast<unsigned long long>(entry->U64(at)));
            break;
        }
        list.rows.push_back({"-", offsets, value, g.name, Format("%2d BYTE%s", size, size == 1 ? "" : "S")});
    }
}

std::string OnRegisterListTip(const RegisterList& list, std::size_t row, int column, const ReportContext& context) {
    if (column != 2 || !list.record || row >= list.rows.size()) return {};
    const RegisterRow& r = list.rows[row];
    // Rows keep only text, so the numbers are parsed back: the trailing "h" is cut off and "0x"
    // put in front, turning "1F4h" into 1F4h.
    auto hex = [](const std::string& text) -> std::uint32_t {
        if (text.size() < 2) return 0;
        return static_cast<std::uint32_t>(std::strtoul(("0x" + text.substr(0, text.size() - 1)).c_str(), nullptr, 16));
    };
    const std::uint32_t value = hex(r.value), offset = hex(r.offset);
    std::uint16_t id = 0, within = 0;
    bool found = false;
    for (const CAPADR& c : list.caps) {
        const std::uint8_t end = static_cast<std::uint8_t>(c.offset + c.length);
        if (c.offset <= offset && offset < end) {
            id = c.id;
            within = static_cast<std::uint16_t>(offset - c.offset);
            found = true;
            break;
        }
    }
    if (!found)
        for (const EXTCAPADR& e : list.extCaps)
            if (e.Offset() <= offset && offset < e.Offset() + e.length) {
                // Adding 1000h keeps extended IDs apart from the ordinary ones, which share small
                // numbers such as 1. If neither search hits, both id and within stay 0, as for a
                // header register.
                id = static_cast<std::uint16_t>(0x1000 + e.Id());
                within = static_cast<std::uint16_t>(offset - e.Offset());
                break;
            }
    // The mask removes the multi-function flag in bit 7, leaving the header layout.
    return GetRegisterToolTip(offset, value, list.record->HeaderType() & 0x7F, id, within, list, context);
}

} // namespace busdev
