/*
 * Writes register maps as fixed-width text tables: the PCI configuration header, the VME CR/CSR
 * space, and a short heading for a PCI device. The two layout functions clear the page, write a
 * coloured heading through Frame, add the rows through Table and scroll back to the top; given no
 * record they leave an empty page. Their columns line up only because each row is padded to the
 * width of the separator line, so row texts and separators must change together. ShowDeviceHeading
 * instead adds to two pages and leaves their earlier content alone.
 */
#include "panes/busdevices/DeviceNames.h"
#include "panes/busdevices/Reports.h"

#include "model/pcie/PciNames.h"
#include "platform/Text.h"

namespace busdev {

namespace {

using plat::Format;

// Starts a page afresh: clears it, writes the heading lines in the heading colour and closes with
// a blank line. The sink keeps its colour between calls, so the old one is read first and put back
// at the end; without that the table would take the heading colour too.
void Frame(ReportSink& page, const std::vector<std::string>& heading) {
    const std::uint32_t normal = page.TextColour();
    page.Clear();
    page.SetTextColour(kHeadingColour);
    for (const std::string& h : heading) page.Append(h);
    page.Append(std::string());
    page.SetTextColour(normal);
}

// Adds the separator line after each finished row. It holds a reference to the page, so the page
// must outlive it.
class Table {
public:
    Table(ReportSink& page, std::string separator) : page_(page), separator_(std::move(separator)) {}
    void Row(const std::string& row) {
        page_.Append(row);
        page_.Append(separator_);
    }
    // For the upper lines of a row that spans several lines: no separator follows, so the lines
    // stay in one box until Row closes it.
    void RowOnly(const std::string& row) { page_.Append(row); }

private:
    ReportSink& page_;
    std::string separator_;
};


} // namespace

// Draws the first 40h bytes of configuration space, or 80h for layout 2, one dword per row with
// the highest byte on the left and the offset at the right edge. Which rows appear from 10h on
// depends on the header layout.
void ShowPciHeaderLayout(ReportSink& page, const PciDeviceRecord* record, const ReportContext& context) {
    if (!record) {
        page.Clear();
        page.ScrollToTop();
        return;
    }
    const PciDeviceRecord& r = *record;
    const std::string place = Format("Bus %02Xh : Device %02Xh : Function %02Xh", r.Bus(), r.Device(), r.Function());
    const std::string base = Format("Configuration Space Base Address : %08Xh",
                                    ConfigAddressKey(r.Bus(), r.Device(), r.Function(), 0, context.busKind));
    const std::string note = report::ReadableNote(r);
    ReportWriter w(page);
    // A record of all ones has no usable IDs or class code, so the heading gives only the location
    // and the note takes the place of the table.
    if (r.ReadsAllOnes()) {
        Frame(page, {place, base});
        w.Error(note);
        page.ScrollToTop();
        return;
    }
    const pcie::ClassCode& cls = FindClassEntry(r.Config8(9), r.Config8(0x0A), r.Config8(0x0B));
    Frame(page, {report::PciDeviceName(r, context), cls.baseText, place, base});
    // A note on a record that can still be decoded is only a remark: it is printed above the table
    // and the table follows.
    if (!note.empty()) {
        w.Error(note);
        page.Append(std::string());
    }
    // 91 is the width between the outer bars. Two cells of 45 characters and one divider make 91,
    // and so do four cells of 22 and three dividers. The top line starts with a space because no
    // bar belongs there.
    page.Append(" " + std::string(91, '_'));
    Table t(page, "|" + std::string(91, '_') + "|");
    // The narrow reads are widened to unsigned, the type that %X expects.
    auto c8 = [&](unsigned reg) { return static_cast<unsigned>(r.Config8(reg)); };
    auto c16 = [&](unsigned reg) { return static_cast<unsigned>(r.Config16(reg)); };
    auto c32 = [&](unsigned reg) { return r.Config32(reg); };
    t.Row(Format("|            Device ID : %04Xh                |            Vendor ID : %04Xh                | 00h",
                 c16(2), c16(0)));
    t.Row(Format("|               Status : %04Xh                |              Command : %04Xh                | 04h",
                 c16(6), c16(4)));
    t.Row(Format("|     Base Class : %02Xh |      Sub-Class : %02Xh | Prog Interface : %02Xh |    Revision ID : %02Xh | 08h",
                 c8(0xB), c8(0xA), c8(9), c8(8)));
    t.Row(Format("|           BIST : %02Xh |    Header Type : %02Xh |  Latency Timer : %02Xh |Cache Line Size : %02Xh | 0Ch",
                 c8(0xF), c8(0xE), c8(0xD), c8(0xC)));
    // Built before the switch because layout 1 and the default layout both use it. Layout 2 has
    // its capabilities pointer at 14h and shows other fields at 34h.
    const std::string reserved34 =
        Format("|                                    Reserved : %02X%04Xh              |Capabilities Ptr: %02Xh | 34h",
               c8(0x35), c16(0x36), c8(0x34));
    // Shared by layouts 1 and 2. The default layout has Max_Lat and Min_Gnt in the place of the
    // bridge control word and writes its own row.
    const std::string row3c = Format("|       Bridge Control : %04Xh                |  Interrupt Pin : %02Xh | Interrupt Line : %02Xh | 3Ch",
                                     c16(0x3E), c8(0x3D), c8(0x3C));
    // Base address i is at 10h + 4 * i, so index 5 is labelled 24h. The default layout shows six
    // of them, layout 1 only the first two, because its bus numbers begin at 18h.
    auto barRow = [&](unsigned i) {
        return Format("|                              Base Address %d : %08Xh                                   | %02Xh", i,
                      r.BarValue(i), 0x10 + 4 * i);
    };
    switch (r.Layout()) {
    case 1:
        t.Row(barRow(0));
        t.Row(barRow(1));
        t.Row(Format("|2. Latency Timer: %02Xh |Subordinate Bus : %02Xh |  Secondary Bus : %02Xh |    Primary Bus : %02Xh | 18h",
                     c8(0x1B), c8(0x1A), c8(0x19), c8(0x18)));
        t.Row(Format("|     Secondary Status : %04Xh                |      I/O Limit : %02Xh |       I/O Base : %02Xh | 1Ch",
                     c16(0x1E), c8(0x1D), c8(0x1C)));
        t.Row(Format("|         Memory Limit : %04Xh                |          Memory Base : %04Xh                | 20h",
                     c16(0x22), c16(0x20)));
        t.Row(Format("|Prefetch Memory Limit : %04Xh                | Prefetch Memory Base : %04Xh                | 24h",
                     c16(0x26), c16(0x24)));
        t.Row(Format("|             Prefetchable Base Upper 32 Bits : %08Xh                                   | 28h", c32(0x28)));
        t.Row(Format("|            Prefetchable Limit Upper 32 Bits : %08Xh                                   | 2Ch", c32(0x2C)));
        t.Row(Format("|I/O Limit Upper 16Bits: %04Xh                |I/O Base Upper 16Bits : %04Xh                | 30h",
                     c16(0x32), c16(0x30)));
        t.Row(reserved34);
        t.Row(Format("|                  Expansion ROM Base Address : %08Xh                                   | 38h", c32(0x38)));
        t.Row(row3c);
        break;
    // The CardBus layout. It has one register at 10h instead of a list of base addresses, and its
    // header runs on past 3Ch.
    case 2:
        t.Row(Format("|                  Socket Status Control Base : %08Xh                                   | 10h", c32(0x10)));
        t.Row(Format("|     Secondary Status : %04Xh                |       Reserved : %02Xh |Capabilities Ptr: %02Xh | 14h",
                     c16(0x16), c8(0x15), c8(0x14)));
        t.Row(Format("|CardBus LatTimer: %02Xh |Subordinate Bus : %02Xh |    CardBus Bus : %02Xh |        PCI Bus : %02Xh | 18h",
                     c8(0x1B), c8(0x1A), c8(0x19), c8(0x18)));
        t.Row(Format("|                              Memory Base 0  : %08Xh                                   | 1Ch", c32(0x1C)));
        t.Row(Format("|                             Memory Limit 0  : %08Xh                                   | 20h", c32(0x20)));
        t.Row(Format("|                              Memory Base 1  : %08Xh                                   | 24h", c32(0x24)));
        t.Row(Format("|                             Memory Limit 1  : %08Xh                                   | 28h", c32(0x28)));
        t.Row(Format("|I/O Base0 Upper 16Bits : %04Xh               |I/O Base0 Lower 16Bits : %04Xh               | 2Ch",
                     c16(0x2E), c16(0x2C)));
        t.Row(Format("|I/O Limit0 Upper 16Bits: %04Xh               |I/O Limit0 Lower 16Bits: %04Xh               | 30h",
                     c16(0x32), c16(0x30)));
        t.Row(Format("|I/O Base1 Upper 16Bits : %04Xh               |I/O Base1 Lower 16Bits : %04Xh               | 34h",
                     c16(0x36), c16(0x34)));
        t.Row(Format("|I/O Limit1 Upper 16Bits: %04Xh               |I/O Limit1 Lower 16Bits: %04Xh               | 38h",
                     c16(0x3A), c16(0x38)));
        t.Row(row3c);
        t.Row(Format("|  Subsystem Device ID : %04Xh                |  Subsystem Vendor ID : %04Xh                | 40h",
                     c16(0x42), c16(0x40)));
        t.Row(Format("|               PC Card 16 If Legacy Mode Bus : %08Xh                                   | 44h", c32(0x44)));
        // Fills the rest up to 7Fh with 14 rows, from 48h to 7Ch in steps of 4.
        for (unsigned off = 0x48; off <= 0x7C; off += 4) t.Row(Format("|                                    Reserved : %08Xh                                   | %02Xh", c32(off), off));
        break;
    // Layout 0 and any value other than 1 or 2 are drawn as an ordinary device.
    default:
        for (unsigned i = 0; i < 6; ++i) t.Row(barRow(i));
        t.Row(Format("|                         CardBus CIS Pointer : %08Xh                                   | 28h", c32(0x28)));
        t.Row(Format("|  Subsystem Device ID : %04Xh                |  Subsystem Vendor ID : %04Xh                | 2Ch",
                     c16(0x2E), c16(0x2C)));
        t.Row(Format("|                  Expansion ROM Base Address : %08Xh                                   | 30h", c32(0x30)));
        t.Row(reserved34);
        t.Row(Format("|                                    Reserved : %08Xh                                   | 38h", c32(0x38)));
        t.Row(Format("|        Max_Lat : %02Xh |        Min_Gnt : %02Xh |  Interrupt Pin : %02Xh | Interrupt Line : %02Xh | 3Ch",
                     c8(0x3F), c8(0x3E), c8(0x3D), c8(0x3C)));
        break;
    }
    page.ScrollToTop();
}

namespace {

// This and the next two helpers pad the value column to 20 characters for 2, 6 or 8 hex digits, so
// rows of different value widths can be mixed. Offsets up to 17 and definitions up to 54
// characters fit; longer text would push the right border out.
std::string VmeByteRow(const char* offset, unsigned value, const char* definition) {
    return Format("|  %-17s|  %02Xh               |  %-54s|", offset, value, definition);
}
// Three-byte fields are read from the record as 32 bits, so the top byte is masked off to keep the
// value at six digits.
std::string Vme24Row(const char* offset, std::uint32_t value, const char* definition) {
    return Format("|  %-17s|  %06Xh           |  %-54s|", offset, value & 0xFFFFFF, definition);
}
std::string Vme32Row(const char* offset, std::uint32_t value, const char* definition) {
    return Format("|  %-17s|  %08Xh         |  %-54s|", offset, value, definition);
}
// Control codes below 20h would upset the row, so they show as a dot; higher values pass
// unchanged.
char Printable(std::uint8_t c) { return c < 0x20 ? '.' : static_cast<char>(c); }

// Prints a 256-bit mask as four 64-bit words, the highest first, so the digits read on from line
// to line as one number. Offset and definition are on the first line, the closing h on the last,
// and only the last line gets a separator. It reads 32 record bytes from at.
void XamRows(Table& t, const VmeScanEntry& e, std::size_t at, const std::string& offsets, const std::string& definition) {
    auto word = [&](unsigned w) { return static_cast<unsigned long long>(e.U64(at + 8 * w)); };
    t.RowOnly(Format("|  %-17s|  %016llX  |  %-54s|", offsets.c_str(), word(3), definition.c_str()));
    t.RowOnly(Format("|                   |  %016llX  |                                                        |", word(2)));
    t.RowOnly(Format("|                   |  %016llX  |                                                        |", word(1)));
    t.Row(Format("|                   |  %016llXh |                                                        |", word(0)));
}

} // namespace

// Draws the CR/CSR space of one VME slot. The U8, U32 and U64 arguments are positions in the
// packed scan record, while the printed offsets are bus addresses. There the bytes lie four
// addresses apart, so record bytes 5 and 10 appear as 03h and 13h.
void ShowVmeHeaderLayout(ReportSink& page, const VmeScanEntry* entry, const ReportContext& context) {
    if (!entry) {
        page.Clear();
        page.ScrollToTop();
        return;
    }
    const VmeScanEntry& e = *entry;
    const std::string vendorKey = pcie::VmeVendorKey(e.ManufacturerId(), e.BoardId(), e.HasRom());
    // Each slot has 80000h bytes of configuration space, so slot 3 starts at 180000h.
    Frame(page, {pcie::VmeDeviceName(vendorKey, e.BoardId(), context.nameFolder), Format("Slot %d", e.Slot()),
                 Format("Configuration Base Address : %06Xh", e.Slot() * 0x80000u)});
    const std::string line = " " + std::string(98, '_');
    page.Append(line);
    Table t(page, line);
    t.Row("|  Address Offset   |  Value             |  Definition                                            |");
    t.Row(VmeByteRow("03h", e.U8(5), "Checksum"));
    t.Row(Vme24Row("07h,0Bh,0Fh", e.U32(6), "Length of ROM to be checksummed"));
    t.Row(VmeByteRow("13h", e.U8(10), "CR data access width"));
    t.Row(VmeByteRow("17h", e.U8(11), "CSR data access width"));
    t.Row(VmeByteRow("1Bh", e.U8(12), "CSR/CR Space Specification ID"));
    t.Row(Format("|  1Fh              |  %02Xh(%c)            |  Should be 'C'. Used to identify a valid CR            |",
                 e.U8(13), Printable(e.U8(13))));
    t.Row(Format("|  23h              |  %02Xh(%c)            |  Should be 'R'. Used to identify a valid CR            |",
                 e.U8(14), Printable(e.U8(14))));
    t.Row(Vme24Row("27h,2Bh,2Fh", e.U32(15), "Manufacturer's ID"));
    t.Row(Vme32Row("33h,37h,3Bh,3Fh", e.U32(19), "Board ID"));
    t.Row(Vme32Row("43h,47h,4Bh,4Fh", e.U32(23), "Revision ID"));
    t.Row(Vme24Row("53h,57h,5Bh", e.U32(27), "Pointer to an ASCII information string"));
    // Record bytes 31 to 38 are printed as 5Fh, 63h and so on up to 7Bh.
    for (unsigned i = 0; i < 8; ++i)
        t.Row(VmeByteRow(Format("%02Xh", 0x5F + 4 * i).c_str(), e.U8(31 + i), "Reserved for future use"));
    t.Row(VmeByteRow("7Fh", e.U8(39), "Program ID Code"));
    // The specification ID at 1Bh decides whether the extended registers are shown. The flag
    // guards two blocks, the one below and the one after the three common CSR rows.
    const bool vme64x = e.U8(12) == 2;
    if (vme64x) {
        static const char* const kOffsets[8][2] = {
            {"83h,87h,8Bh", "Offset to BEG_USER_CR"}, {"8Fh,93h,97h", "Offset to END_USER_CR"},
            {"9Bh,9Fh,A3h", "Offset to BEG_CRAM"},    {"A7h,ABh,AFh", "Offset to END_CRAM"},
            {"B3h,B7h,BBh", "Offset to BEG_USER_CSR"}, {"BFh,C3h,C7h", "Offset to END_USER_CSR"},
            {"CBh,CFh,D3h", "Offset to BEG_SN"},      {"D7h,DBh,DFh", "Offset to END_SN"}};
        // From here to the master masks the blocks follow each other in the record without a gap,
        // from byte 40 to byte 483. Changing the size of one block moves the start of those after
        // it.
        for (unsigned i = 0; i < 8; ++i) t.Row(Vme24Row(kOffsets[i][0], e.U32(40 + 4 * i), kOffsets[i][1]));
        static const char* const kBytes[8][2] = {
            {"E3h", "Slave Characteristics"},          {"E7h", "User Defined Slave Characteristics"},
            {"EBh", "Master Characteristics"},         {"EFh", "User Defined Master Characteristics"},
            {"F3h", "Interrupt Handler Capabilities"}, {"F7h", "Interrupter Capabilities"},
            {"FBh", "Reserved for future use"},        {"FFh", "CRAM Access Width"}};
        for (unsigned i = 0; i < 8; ++i) t.Row(VmeByteRow(kBytes[i][0], e.U8(72 + i), kBytes[i][1]));
        for (unsigned n = 0; n < 8; ++n)
            t.Row(Format("|  %03Xh             |  %02Xh               |  Function %d Data Access Width                          |",
                         0x103 + 4 * n, e.U8(80 + n), n));
        // Eight mask bytes at four addresses apiece take up 20h, with the last byte at first +
        // 1Ch. Function 0 covers 123h to 13Fh and function 7 covers 203h to 21Fh.
        for (unsigned n = 0; n < 8; ++n) {
            const unsigned first = 0x123 + 0x20 * n;
            t.Row(Format("|  %03Xh...%03Xh      |  %016llXh |  Function %d AM Code Mask                               |",
                         first, first + 0x1C, static_cast<unsigned long long>(e.U64(88 + 8 * n)), n));
        }
        // The XAM masks are four times as long: 32 record bytes and 80h addresses per function, so
        // function 1 starts at record byte 184 and address 2A3h.
        for (unsigned n = 0; n < 8; ++n) {
            const unsigned first = 0x223 + 0x80 * n;
            XamRows(t, e, 152 + 32 * n, Format("%03Xh...%03Xh", first, first + 0x7C), Format("Function %d XAM Code Mask", n));
        }
        // Four bytes per function give a step of 10h in the address and 4 in the record. Function
        // 7 ends at 69Fh, just before the reserved bytes at 6A3h.
        for (unsigned n = 0; n < 8; ++n) {
            const unsigned first = 0x623 + 0x10 * n;
            t.Row(Format("|  %03Xh...%03Xh      |  %08Xh         |  Function %d ADEM                                       |",
                         first, first + 0xC, e.U32(408 + 4 * n), n));
        }
        for (unsigned i = 0; i < 3; ++i)
            t.Row(Format("|  %02Xh             |  %02Xh               |  Reserved for future use                               |",
                         0x6A3 + 4 * i, e.U8(440 + i)));
        t.Row(VmeByteRow("6AFh", e.U8(443), "Master Data Access Width"));
        t.Row(Format("|  6B3h...6CFh      |  %016llXh |  Master AM Code Mask                                   |",
                     static_cast<unsigned long long>(e.U64(444))));
        XamRows(t, e, 452, "6D3h...74Fh", "Master XAM Code Mask");
    }
    // These three registers are shown whatever the specification ID says. Their record bytes, 484
    // to 486, come after the extended block, which keeps its place in the record even when it is
    // not drawn.
    t.Row(VmeByteRow("7FFFFh", e.U8(484), "CR/CSR Base Address Register"));
    t.Row(VmeByteRow("7FFFBh", e.U8(485), "Bit Set Register"));
    t.Row(VmeByteRow("7FFF7h", e.U8(486), "Bit Clear Register"));
    if (vme64x) {
        t.Row(VmeByteRow("7FFF3h", e.U8(487), "CRAM_OWNER Register"));
        t.Row(VmeByteRow("7FFEFh", e.U8(488), "User Defined Bit Set Register"));
        t.Row(VmeByteRow("7FFEBh", e.U8(489), "User Defined Bit Clear Register"));
        t.Row(Format("|  %05Xh           |  %02Xh               |  Reserved for future use                               |",
                     0x7FFE7, e.U8(490)));
        t.Row(Format("|  %05Xh           |  %02Xh               |  Reserved for future use                               |",
                     0x7FFE3, e.U8(491)));
        // The ADERs run downwards in address and in function number: n = 0 is function 7 at 7FFD3h
        // and n = 7 is function 0 at 7FF63h. The record has them in this same order, so its
        // position grows with n while the address falls.
        for (unsigned n = 0; n < 8; ++n) {
            const unsigned first = 0x7FFD3 - 0x10 * n;
            t.Row(Format("|  %05Xh...%05Xh  |  %08Xh         |  Function %d ADER                                       |",
                         first, first + 0xC, e.U32(492 + 4 * n), 7 - n));
        }
    }
    // Rows were added at the end of the page, so the view is moved back to the heading.
    page.ScrollToTop();
}

// Writes the same heading to both pages. It neither clears nor scrolls, so headings and reports of
// several devices can follow one another; the caller has to clear the pages when a new report
// begins.
void ShowDeviceHeading(ReportSink& information, ReportSink& layout, const PciDeviceRecord& record,
                       const ReportContext& context) {
    const std::string vendorKey = Format("%04X", record.VendorId());
    const std::string deviceKey = Format("%04X", record.DeviceId());
    // The names are looked up once before the loop, so both pages share one result.
    const std::string vendorName = pcie::VendorName(record.VendorId(), context.nameFolder);
    const std::string deviceName = report::PciDeviceName(record, context);
    const pcie::ClassCode& cls = FindClassEntry(record.Config8(9), record.Config8(0x0A), record.Config8(0x0B));
    const std::string note = report::ReadableNote(record);
    for (ReportSink* page : {&information, &layout}) {
        ReportWriter w(*page);
        // Without a readable header only the location and the note are written. It must be
        // continue rather than return, or the second page would get no heading.
        if (record.ReadsAllOnes()) {
            page->Append(std::string(80, '*'));
            page->Append(Format("Bus %02Xh : Device %02Xh : Function %02Xh", record.Bus(), record.Device(), record.Function()));
            w.Error(note);
            page->Append(std::string());
            continue;
        }
        page->Append(std::string(80, '*'));
        page->Append(deviceName);
        page->Append(cls.baseText);
        page->Append(Format("Bus %02Xh : Device %02Xh : Function %02Xh", record.Bus(), record.Device(), record.Function()));
        page->Append(std::string());
        page->Append(Format("Vendor ID                     : %s %s", vendorKey.c_str(), vendorName.c_str()));
        page->Append(Format("Device ID                     : %s %s", deviceKey.c_str(), deviceName.c_str()));
        // The note comes after the IDs and before the closing blank line, so it stays part of this
        // device's heading.
        if (!note.empty()) w.Error(note);
        page->Append(std::string());
    }
}

} // namespace busdev
