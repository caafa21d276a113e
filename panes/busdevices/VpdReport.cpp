/*
 * Prints the vital product data of one PCI function as text lines on a page. The outer loop steps
 * through tagged resources in the record's bytes, prints an identifier string itself and passes
 * the read-only and read/write areas to a keyword walker. Both levels compare each declared length
 * with the bytes that remain before reading the data behind it. A length that does not fit ends
 * the walk with one shared error line, and the lines written before it stay on the page.
 */
#include "panes/busdevices/Reports.h"

#include "platform/Text.h"

#include <cstring>

namespace busdev {

namespace {

using plat::Format;

constexpr const char* kEndsInside = "   VPD data ends inside a resource";

// The bytes as 8-bit text up to the first zero byte.
std::string Text(const std::uint8_t* p, std::size_t n) {
    // Data with no zero byte is taken whole; the bytes 41 00 42 give just "A".
    const void* zero = std::memchr(p, 0, n);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - p) : n;
    return plat::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p), length));
}

void ByteLines(ReportWriter& w, const std::uint8_t* p, std::size_t n) {
    w.Line("      Byte   Value");
    for (std::size_t i = 0; i < n; ++i) w.Line(Format("      %02zXh    %02Xh", i, p[i]));
}

// Walks the keywords of one area; false when a keyword runs past the area.
bool Keywords(ReportWriter& w, const std::vector<std::uint8_t>& vpd, std::size_t start, std::size_t length,
              bool readOnly) {
    // A keyword is two name bytes, one length byte and then its data. An empty area succeeds
    // without printing anything.
    std::size_t k = 0;
    while (k < length) {
        if (length - k < 3) return false;
        const std::uint8_t* kw = vpd.data() + start + k;
        const std::size_t n = kw[2];
        // k is below length here and at least 3 bytes remain, so the subtraction cannot wrap. With
        // length 10 and k 0, n = 7 just fits and n = 8 is refused.
        if (length - k - 3 < n) return false;
        const std::uint8_t* data = kw + 3;
        const char c0 = static_cast<char>(kw[0]), c1 = static_cast<char>(kw[1]);
        const std::string text = Text(data, n);
        const std::string second = plat::Cp1252ToUtf8(std::string_view(&c1, 1));
        if (readOnly) {
            if (c0 == 'P' && c1 == 'N') w.Line("   Device Part Number         : " + text);
            else if (c0 == 'E' && c1 == 'C') w.Line("   Engineering Change Level   : " + text);
            else if (c0 == 'M' && c1 == 'N') w.Line("   Manufactur ID              : " + text);
            else if (c0 == 'S' && c1 == 'N') w.Line("   Serial Number              : " + text);
            else if (c0 == 'V') w.Line("   Vendor Specific Type " + second + "    : " + text);
            else if (c0 == 'C' && c1 == 'P') {
                // Bytes the keyword does not have read as 0, so a short one still prints all three
                // lines. The data 03 01 00 20 gives ID 03h, BAR index 1 and offset 2000h, low byte
                // first.
                auto at = [&](std::size_t i) -> unsigned { return i < n ? data[i] : 0; };
                w.Line("   Extended Capability");
                w.Line(Format("      Capability ID           : %02Xh", at(0)));
                w.Line(Format("      BAR Index               : %d", at(1)));
                w.Line(Format("      Offset in BAR Range     : %04Xh", at(2) | at(3) << 8));
            } else if (c0 == 'R' && c1 == 'V') {
                // Without data there is no correction byte to print or add up, so this counts as a
                // cut-off resource.
                if (n == 0) return false;
                w.Line("   Checksum");
                w.Line(Format("      Correction Byte         : %02Xh", data[0]));
                // The sum starts at the first byte of the whole VPD, not of this area, and stops
                // at the correction byte; later bytes do not count. If the bytes before it add up
                // to 1F0h, a correction byte of 10h makes 200h, whose low eight bits are zero.
                const std::size_t last = start + k + 3;   // the correction byte
                unsigned sum = 0;
                for (std::size_t i = 0; i <= last; ++i) sum += vpd[i];
                w.Line(Format("      Checksum is %s", (sum & 0xFF) == 0 ? "Correct" : "NOT Correct"));
            } else {
                w.Line("   Unknown Read Only Keyword  : ");
                ByteLines(w, data, n);
            }
        } else {
            if (c0 == 'V') w.Line("   Vendor Specific Type " + second + "    : " + text);
            else if (c0 == 'Y' && c1 == 'A') w.Line("   Asset Tag Identifier       : " + text);
            else if (c0 == 'Y') w.Line("   System Specific Type " + second + "    : " + text);
            else if (c0 == 'R' && c1 == 'W') {
                w.Line("   Remaining Read/Write Area  : ");
                ByteLines(w, data, n);
            } else {
                w.Line("   Unknown Read/Write Keyword : ");
                ByteLines(w, data, n);
            }
        }
        // The checks above keep 3 + n within the rest of the area, so k ends exactly at length at
        // the latest.
        k += 3 + n;
    }
    return true;
}

} // namespace

void ShowVpdInformation(ReportSink& page, const PciDeviceRecord* record) {
    page.Clear();
    if (!record) return;
    const PciCapEntry* cap = record->FirstCap(3);
    if (!cap) return;
    // A capability whose data is not there leaves an empty page.
    if (cap->vpd.state != 1 || !cap->vpd.record || cap->vpd.record->data.empty()) {
        page.ScrollToTop();
        return;
    }
    ReportWriter w(page);
    const std::vector<std::uint8_t>& vpd = cap->vpd.record->data;
    std::size_t pos = 0;
    while (pos < vpd.size()) {
        const std::uint8_t tag = vpd[pos];
        // The end tag is one byte without a length, so it is tested before three header bytes are
        // demanded.
        if (tag == 0x78) break;
        if (tag != 0x82 && tag != 0x90 && tag != 0x91) {
            w.Line(Format("   Unknown Descriptor with ID : %02Xh", tag));
            break;
        }
        if (vpd.size() - pos < 3) {
            w.Error(kEndsInside);
            break;
        }
        // The length is stored low byte first: 10h 01h is 0110h, or 272 bytes. Values from 8000h
        // up turn negative in the signed type and are refused below.
        const std::int16_t length = static_cast<std::int16_t>(vpd[pos + 1] | vpd[pos + 2] << 8);
        if (length < 0 || vpd.size() - pos - 3 < static_cast<std::size_t>(length)) {
            w.Error(kEndsInside);
            break;
        }
        const std::size_t n = static_cast<std::size_t>(length);
        if (tag == 0x82) {
            w.Line("Identifier String             : " + Text(vpd.data() + pos + 3, n));
            w.Blank();
        } else {
            w.Heading(tag == 0x90 ? "Read Only Descriptors" : "Read/Write Descriptors");
            w.Dashes();
            if (!Keywords(w, vpd, pos + 3, n, tag == 0x90)) {
                w.Error(kEndsInside);
                break;
            }
            if (tag == 0x90) w.Blank();
        }
        pos += 3 + n;
    }
    page.ScrollToTop();
}

} // namespace busdev
