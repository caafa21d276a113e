/*
 * Checks how a scan session loads and saves scan files and takes in live replies. The helpers
 * assemble a file from raw parts, so tests can build older versions or damage one field at a known
 * offset. Loading a current file and saving it again must give the same bytes. A load that fails
 * must leave the session as it was, which the damage cases check by saving before and after.
 */
#include "panes/busdevices/ScanSession.h"

#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace busdev {
namespace {

using test::Config;
using test::ExtSpace;

// The file starts with a fixed 38-byte field: the text takes 36 bytes and zeros fill the rest.
// Longer text than the field would overrun the buffer.
std::vector<std::uint8_t> Header(const char* text) {
    std::vector<std::uint8_t> out(38, 0);
    std::memcpy(out.data(), text, std::strlen(text));
    return out;
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

struct FileParts {
    std::vector<std::uint8_t> scan;
    std::vector<std::vector<std::uint8_t>> ext;
    std::vector<std::vector<std::uint8_t>> vpd;   // VpdDataRecord bytes
};

// A PCI Express function with a VPD capability, a bridge and a plain function.
FileParts SampleParts() {
    Config pcie(0x8086, 0x10D3, 0);
    pcie.At(2, 0, 0).CapPointer(0x40).Cap(0x40, 3, 0x50).Cap(0x50, 16, 0).Set16(0x52, 0x0002);
    Config bridge(0x8086, 0x244E, 1);
    // Register 19h is the secondary bus number, so this bridge leads to bus 2, where the PCI
    // Express function sits.
    bridge.At(0, 0x1E, 0).Set8(0x19, 2);
    Config plain(0x1234, 0x0001, 0);
    plain.At(0, 3, 0);
    FileParts p;
    // The order matters: the tests find the PCI Express function at index 1.
    p.scan = test::ScanData({bridge.Entry(), pcie.Entry(), plain.Entry()});
    ExtSpace e;
    e.Header(0x100, 3, 1, 0).Set32(0x104, 0x01020304).Set32(0x108, 0x0050C2AA);
    p.ext.push_back(e.bytes);
    // The key must be computed from the same bus, device, function and capability offset as the
    // function above, or the data would not attach. The bytes are an identifier string of length
    // 3, "ABC", and the end tag 78h.
    VpdDataRecord v{ConfigAddressKey(2, 0, 0, 0x40, 0), {0x82, 3, 0, 'A', 'B', 'C', 0x78}};
    p.vpd.push_back(VpdRecordBytes(v));
    return p;
}

// Writes the current layout, with little-endian numbers: header, exerciser, bus kind, length and
// bytes of the scan data, count and extended records, then VPD records with a size ahead of each,
// closed by a zero size.
std::vector<std::uint8_t> Version02(const FileParts& p, std::uint32_t exerciser = 0, std::uint32_t kind = 0) {
    auto out = Header("Quorbit Configuration Scan Data V 02");
    AppendLe32(out, exerciser);
    AppendLe32(out, kind);
    AppendLe32(out, static_cast<std::uint32_t>(p.scan.size()));
    Append(out, p.scan);
    AppendLe32(out, static_cast<std::uint32_t>(p.ext.size()));
    for (const auto& e : p.ext) Append(out, e);
    for (const auto& v : p.vpd) {
        AppendLe32(out, static_cast<std::uint32_t>(v.size()));
        Append(out, v);
    }
    AppendLe32(out, 0);
    return out;
}

TEST(ScanFile, Version02RoundTripsByteForByte) {
    const auto file = Version02(SampleParts());
    ScanSession s;
    std::string error;
    ASSERT_TRUE(s.LoadScanFile(file, &error)) << error;
    ASSERT_EQ(s.functions.size(), 3u);
    EXPECT_EQ(s.extRecords.size(), 1u);
    const PciDeviceRecord& pcie = *s.functions[1];
    // Index into extRecords, which holds a single record here.
    EXPECT_EQ(pcie.extIndex, 0);
    ASSERT_TRUE(pcie.extCaps);
    EXPECT_EQ(pcie.extCaps->entries.at(0).Id(), 3);
    ASSERT_NE(pcie.FirstCap(3), nullptr);
    // State 1 means the VPD data from the file was attached to this capability; without it the
    // state would be 0.
    EXPECT_EQ(pcie.FirstCap(3)->vpd.state, 1);
    EXPECT_EQ(s.SaveScanFile(), file);
}

TEST(ScanFile, OlderVersionsLoad) {
    const FileParts p = SampleParts();
    // Version 01: no extended records, the VPD records follow the scan data.
    auto v01 = Header("Quorbit Configuration Scan Data V 01");
    AppendLe32(v01, 0);
    AppendLe32(v01, 0);
    AppendLe32(v01, static_cast<std::uint32_t>(p.scan.size()));
    Append(v01, p.scan);
    AppendLe32(v01, static_cast<std::uint32_t>(p.vpd[0].size()));
    Append(v01, p.vpd[0]);
    AppendLe32(v01, 0);
    ScanSession s;
    std::string error;
    ASSERT_TRUE(s.LoadScanFile(v01, &error)) << error;
    EXPECT_TRUE(s.extRecords.empty());
    // The function is PCI Express, but this version has no extended records, so no list is built
    // for it.
    EXPECT_FALSE(s.functions[1]->extCaps);
    EXPECT_EQ(s.functions[1]->FirstCap(3)->vpd.state, 1);

    // Version 00: no bus kind; a type 0 entry of 296 stored bytes becomes 304.
    Config c(0x1234, 0x5678, 0);
    c.Set8(0xF7, 0x77);
    auto entry = c.Entry();
    entry.resize(296);
    auto v00 = Header("Quorbit Configuration Scan Data V 00");
    AppendLe32(v00, 1);
    // The length covers the count dword as well as the entry, hence 4 + 296.
    AppendLe32(v00, 4 + 296);
    AppendLe32(v00, 1);
    Append(v00, entry);
    AppendLe32(v00, 0);
    ScanSession s0;
    ASSERT_TRUE(s0.LoadScanFile(v00, &error)) << error;
    ASSERT_EQ(s0.scanData.size(), 4u + 304u);
    EXPECT_EQ(s0.busKind, 0u);
    EXPECT_EQ(s0.exerciser, 1u);
    // The eight added bytes must be zero. Register F7h, checked below, lies within the stored part
    // and has to survive the lengthening.
    for (std::size_t i = 4 + 296; i < 4 + 304; ++i) EXPECT_EQ(s0.scanData[i], 0) << i;
    EXPECT_EQ(s0.functions.at(0)->Config8(0xF7), 0x77);
}

TEST(ScanFile, ForeignHeaderIsNotAScanFile) {
    auto file = Version02(SampleParts());
    // Replaces the 36 text bytes and leaves the two padding bytes alone, so the version digits are
    // what makes the header foreign.
    std::memcpy(file.data(), "Quorbit Configuration Scan Data V 03", 36);
    ScanSession s;
    std::string error;
    EXPECT_FALSE(s.LoadScanFile(file, &error));
    EXPECT_EQ(error, "This is not a configuration scan file!");
    EXPECT_FALSE(s.LoadScanFile({}, &error));
    EXPECT_EQ(error, "This is not a configuration scan file!");
}

TEST(ScanFile, DamagedFilesChangeNothing) {
    const auto good = Version02(SampleParts());
    ScanSession s;
    std::string error;
    ASSERT_TRUE(s.LoadScanFile(good, &error));
    // The session holds a good scan from here on; the final check compares against this copy.
    const auto before = s.SaveScanFile();
    // Cut at every offset.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<std::uint8_t> file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        // A prefix of any length must fail, which means the loader has to see the closing zero
        // before it accepts the file.
        EXPECT_FALSE(s.LoadScanFile(file, &error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    // Each count or length too large (or too small).
    const FileParts p = SampleParts();
    // Offsets of the number fields: 38 header bytes and two dwords lead to the length. The count
    // is the first dword of the scan data, M follows that data, and S follows M and the one
    // extended record.
    const std::size_t lengthAt = 38 + 8;
    const std::size_t countAt = lengthAt + 4;
    const std::size_t mAt = countAt + p.scan.size();
    const std::size_t sAt = mAt + 4 + kExtRecordSize;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"N too large", countAt, 4}, {"N huge", countAt, 0xFFFFFFFF}, {"N too small", countAt, 2},
        {"L too large", lengthAt, static_cast<std::uint32_t>(p.scan.size() + 1)}, {"L huge", lengthAt, 0xFFFFFFF0},
        {"L too small", lengthAt, static_cast<std::uint32_t>(p.scan.size() - 1)},
        {"M too large", mAt, 2}, {"M huge", mAt, 0x7FFFFFFF},
        {"S too large", sAt, static_cast<std::uint32_t>(p.vpd[0].size() + 1)}, {"S huge", sAt, 0xFFFFFFFF},
        {"S too small", sAt, 4},
        {"VPD length", sAt + 8, 100},
    };
    for (const Case& c : cases) {
        auto file = good;
        // The last case writes 8 bytes past S, beyond the size and the first dword of the VPD
        // record, and so changes the length stored inside it. That has to agree with S.
        PutLe32(file.data() + c.at, c.value);
        EXPECT_FALSE(s.LoadScanFile(file, &error)) << c.name;
        EXPECT_EQ(error, "The configuration scan file is damaged!") << c.name;
    }
    auto trailing = good;
    // Bytes after the closing zero count as damage too.
    trailing.push_back(0);
    EXPECT_FALSE(s.LoadScanFile(trailing, &error));
    EXPECT_EQ(s.SaveScanFile(), before);
}

TEST(ScanFile, VmeScanSavesNoVpdRecords) {
    std::vector<std::uint8_t> data(4 + 2 * kVmeEntrySize, 0);
    PutLe32(data.data(), 2);
    // The 4 skips the count dword, and the slot number is byte 4 of an entry.
    data[4 + 4] = 3;
    data[4 + kVmeEntrySize + 4] = 5;
    ScanSession s;
    ASSERT_TRUE(s.ShowScanData(data.data(), data.size(), kBusKindVme, 1));
    ASSERT_EQ(s.vmeSlots.size(), 2u);
    EXPECT_EQ(s.vmeSlots[1].Slot(), 5);
    const auto file = s.SaveScanFile();
    // 38 header bytes, 12 for exerciser, kind and length, the scan data, then a zero extended
    // count and the closing zero.
    ASSERT_EQ(file.size(), 38 + 12 + data.size() + 4 + 4);
    EXPECT_EQ(Le32(file.data() + file.size() - 8), 0u);   // no extended records
    EXPECT_EQ(Le32(file.data() + file.size() - 4), 0u);   // closing 0
    ScanSession back;
    std::string error;
    ASSERT_TRUE(back.LoadScanFile(file, &error)) << error;
    EXPECT_TRUE(back.IsVme());
    EXPECT_EQ(back.SaveScanFile(), file);
}

TEST(ScanFile, RepliesAttachExtendedAndVpdRecords) {
    const FileParts p = SampleParts();
    // Counts the requests, so the test can tell that the one function with these capabilities
    // causes exactly one of each kind.
    struct Requests : CapabilityRequester {
        int vpd = 0, ext = 0;
        void RequestVpd(const PciDeviceRecord&, std::uint32_t, std::uint32_t) override { ++vpd; }
        void RequestExtRecord(const PciDeviceRecord&) override { ++ext; }
    } requests;
    ScanSession s;
    ASSERT_TRUE(s.ShowScanData(p.scan.data(), p.scan.size(), 0, 1, &requests));
    EXPECT_EQ(requests.vpd, 1);
    EXPECT_EQ(requests.ext, 1);
    // A reply begins with the first 16 bytes of the entry, which tie it to a function, followed by
    // the extended record. A reply one byte short is refused.
    std::vector<std::uint8_t> reply(16, 0);
    std::memcpy(reply.data(), s.functions[1]->entry.data(), 16);
    Append(reply, p.ext[0]);
    EXPECT_TRUE(s.AddScanReply(reply.data(), reply.size()));
    EXPECT_EQ(s.functions[1]->extIndex, 0);
    EXPECT_FALSE(s.AddScanReply(reply.data(), reply.size() - 1));
    EXPECT_TRUE(s.UpdateCapabilityRecord(p.vpd[0].data(), p.vpd[0].size()));
    EXPECT_FALSE(s.UpdateCapabilityRecord(p.vpd[0].data(), p.vpd[0].size() - 1));
    // A damaged reply 108 changes nothing.
    std::string error;
    EXPECT_FALSE(s.ShowScanData(p.scan.data(), p.scan.size() - 3, 0, 1, nullptr, &error));
    EXPECT_EQ(s.functions.size(), 3u);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace busdev
