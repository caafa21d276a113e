// The ".amn" file of an address mnemonics list: the stored bytes, the round
// trip, and damaged files, which are refused with their message and leave
// the list as it was. This program runs with an allocation limit: a count
// or length that sized an allocation before it was checked would end it.

#include "platform/Archive.h"
#include "trace/parallel/AddrMnemonicFile.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The AddressSanitizer runtime looks this function up by its exact C name at start-up, before
// main, hence the extern "C". In a build without the sanitizer nothing is compiled here and no
// limit applies.
extern "C" const char* __asan_default_options()
{
    // A request above 64 MB fails, and with allocator_may_return_null=0 the failure ends the
    // program instead of giving back a null pointer that a test could overlook.
    return "max_allocation_size_mb=64:allocator_may_return_null=0";
}
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a string as one length byte followed by its characters, without a terminator. The length
// is cut to 8 bits, so this form suits the short texts used here; hugeName below spells out a
// longer length by hand.
void Text(Bytes& b, const std::string& s)
{
    b.push_back(static_cast<std::uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

void U32(Bytes& b, std::uint32_t v)
{
    // Low byte first, whatever the byte order of the host: 0x4100 becomes 00 41 00 00.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void U64(Bytes& b, std::uint64_t v)
{
    U32(b, static_cast<std::uint32_t>(v));
    U32(b, static_cast<std::uint32_t>(v >> 32));
}

// The file by its table, for a list of (name, PCI space, VME space, low, high).
Bytes FileBytes(const std::string& mode, const std::vector<CAddrMnemonic>& list, std::uint32_t count)
{
    // The expected bytes are built by hand here, not with StoredMnemonics, so that a mistake in
    // the writer cannot hide in the expectation. The count is stored as given and is not taken
    // from the list.
    Bytes b;
    Text(b, "Quorbit Address Mnemonics File");
    U32(b, 1);
    U32(b, 0);
    Text(b, mode);
    U32(b, count);
    for (const CAddrMnemonic& m : list) {
        Text(b, m.GetName());
        U32(b, m.GetSpace());
        U32(b, m.GetKind());
        U64(b, m.GetLowAddress());
        U64(b, m.GetHighAddress());
    }
    return b;
}

// The order matters: the round trip looks at index 2 for the full 64-bit high address and at index
// 3 for the kind 4 of "board". Callers pass 4 as the count, so a new entry means changing those
// calls too.
std::vector<CAddrMnemonic> Sample()
{
    CAddrMnemonic vme = CAddrMnemonic::WithKind("board", 4, 0x1000, 0x1FFF);
    return {CAddrMnemonic("NewDev0", 0, 0, 255), CAddrMnemonic("Intel_1234_1", 2, 0x4100, 0x41FC),
            CAddrMnemonic("bar", 0, 0x123456789ABCDEF0, 0xFFFFFFFFFFFFFFFF), vme};
}

// Reads through an archive in memory, in load mode. The caller's list goes straight to
// ReadMnemonics, so the caller can see afterwards whether a refused file changed it.
amn::ReadOutcome Read(const Bytes& bytes, int mode, std::vector<CAddrMnemonic>& list)
{
    plat::MemoryStream stream(bytes);
    plat::Archive ar(stream, plat::Archive::Mode::Load);
    return amn::ReadMnemonics(ar, mode, list);
}

std::vector<CAddrMnemonic> Kept() { return {CAddrMnemonic("kept", 1, 0x10, 0x1F)}; }

void ExpectKept(const std::vector<CAddrMnemonic>& list, const std::string& what)
{
    // The size is asserted first because list[0] is read next. A failed ASSERT leaves just this
    // helper, so the caller's loop goes on with its next case.
    ASSERT_EQ(list.size(), 1u) << what;
    EXPECT_EQ(list[0].GetName(), "kept") << what;
    EXPECT_EQ(list[0].GetLowAddress(), 0x10u) << what;
}

TEST(AddrMnemonicFileTest, StoredBytesFollowTheTableAndReadBackByteForByte)
{
    // Modes 3 and 5 both store "UNDEF", so the text in a file does not always tell which mode
    // wrote it.
    const std::pair<int, const char*> modes[] = {{0, "PCI"}, {1, "PCI-X"}, {2, "VME"}, {4, "PCIe"}, {3, "UNDEF"},
                                                 {5, "UNDEF"}};
    for (const auto& [mode, text] : modes) {
        const Bytes stored = amn::StoredMnemonics(Sample(), mode);
        EXPECT_EQ(stored, FileBytes(text, Sample(), 4)) << text;
        EXPECT_EQ(stored[0], 30u);
        // The list starts with one entry, so a size of 4 after the read shows that the contents
        // were replaced; appending would give 5.
        std::vector<CAddrMnemonic> list = Kept();
        ASSERT_TRUE(Read(stored, mode, list).ok) << text;
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[3].GetKind(), 4u);
        EXPECT_EQ(list[2].GetHighAddress(), 0xFFFFFFFFFFFFFFFFu);
        EXPECT_EQ(amn::StoredMnemonics(list, mode), stored) << text;
    }
    std::vector<CAddrMnemonic> list = Kept();
    ASSERT_TRUE(Read(amn::StoredMnemonics({}, 0), 0, list).ok);
    EXPECT_TRUE(list.empty());
}

TEST(AddrMnemonicFileTest, BusModeOfTheFileAgainstTheHardware)
{
    struct Case {
        int hardware;
        const char* file;
        const char* message;   // empty: accepted
    };
    // The text in the file must match the hardware's exactly, so "pci" is refused on mode 0. Mode
    // 3 takes any text, even "whatever".
    const Case cases[] = {
        {1, "PCI", "This is not a PCI-X mode Quorbit Address Mnemonics file!"},
        {0, "PCI-X", "This is not a PCI mode Quorbit Address Mnemonics file!"},
        {2, "PCI", "This is not a VME mode Quorbit Address Mnemonics file!"},
        {4, "PCI", "This is not a PCI Express mode Quorbit Address Mnemonics file!"},
        {0, "pci", "This is not a PCI mode Quorbit Address Mnemonics file!"},
        {3, "PCI", ""},
        {3, "whatever", ""},
        {4, "PCIe", ""},
    };
    for (const Case& c : cases) {
        std::vector<CAddrMnemonic> list = Kept();
        const amn::ReadOutcome o = Read(FileBytes(c.file, Sample(), 4), c.hardware, list);
        EXPECT_EQ(o.message, c.message) << c.file << " on " << c.hardware;
        EXPECT_EQ(o.ok, std::string(c.message).empty());
        if (o.ok)
            EXPECT_EQ(list.size(), 4u);
        else
            ExpectKept(list, c.file);
    }
}

TEST(AddrMnemonicFileTest, DamagedFilesAreRefusedWithTheirMessageAndKeepTheList)
{
    const Bytes good = FileBytes("PCI", Sample(), 4);
    // The count's offset: 31 bytes of header text (length byte and 30 characters), 8 for the two
    // 32-bit numbers, and 4 for "PCI" with its length byte, which makes 43.
    const std::size_t countAt = 31 + 8 + 4;
    // Overwrites bytes in a copy of the good file and keeps its size, so at plus the patch length
    // must stay within the file.
    auto patched = [&](std::size_t at, Bytes with) {
        Bytes b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Keeps the file up to and including the count of 4, then lets the first name claim 0x7FFFFFF0
    // characters, read low byte first from the last four bytes, with none behind it.
    Bytes hugeName(good.begin(), good.begin() + countAt + 4);
    hugeName.insert(hugeName.end(), {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F});   // a 2 GB name
    Bytes hugeHeader = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes otherHeader = good;
    // Index 0 is the length byte, so this turns the leading Q into a lower-case q: the header is
    // compared with regard to case.
    otherHeader[1] = 'q';
    const std::pair<const char*, Bytes> cases[] = {
        {amn::kNotAmnFile, otherHeader},
        {amn::kNotAmnFile, hugeHeader},
        {amn::kNotAmnFile, Bytes{}},
        {amn::kUnsupportedVersion, patched(31, {2, 0, 0, 0})},
        {amn::kUnsupportedVersion, patched(35, {1, 0, 0, 0})},
        {amn::kDamagedFile, patched(countAt, {0xFF, 0xFF, 0xFF, 0x7F})},   // a count past the end
        {amn::kDamagedFile, patched(countAt, {5, 0, 0, 0})},
        {amn::kDamagedFile, patched(countAt, {0xFF, 0xFF, 0xFF, 0xFF})},   // a negative count
        {amn::kDamagedFile, patched(countAt, {0, 0, 0, 0x80})},
        {amn::kDamagedFile, hugeName},
    };
    for (const auto& [message, bytes] : cases) {
        std::vector<CAddrMnemonic> list = Kept();
        const amn::ReadOutcome o = Read(bytes, 0, list);
        EXPECT_FALSE(o.ok) << message;
        EXPECT_EQ(o.message, message);
        ExpectKept(list, message);
    }
}

TEST(AddrMnemonicFileTest, AFileCutAtEveryOffsetIsRefused)
{
    const Bytes good = FileBytes("PCI-X", Sample(), 4);
    // Stops one byte short of the whole file, so even a missing last byte of the final high
    // address must be noticed. Cut 0 is an empty file.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<CAddrMnemonic> list = Kept();
        const amn::ReadOutcome o = Read(shorter, 1, list);
        EXPECT_FALSE(o.ok) << cut;
        // The header text takes bytes 0 to 30. At a cut of 31 it is complete and the version is
        // missing, so the message changes from a foreign file to a damaged one.
        EXPECT_EQ(o.message, cut < 31 ? amn::kNotAmnFile : amn::kDamagedFile) << cut;
        ExpectKept(list, std::to_string(cut));
    }
}

} // namespace
