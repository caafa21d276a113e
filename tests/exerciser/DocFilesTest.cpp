// Command list files and memory files of the exerciser document: the file
// texts written out by hand, the chunks the exerciser sees, and what a
// failed, aborted or refused transfer leaves on disk.

#include "ExerciserDocFakes.h"
#include "ExerciserFakeDevice.h"

#include "exerciser/ExerciserFileFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace {

using exertest::CFakeExerciser;
using exertest::DocHarness;
using exertest::Le;
using exertest::RdU32;
using exertest::RdU64;
using exertest::Sent;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Gives each test its own directory, so that Folder() can show exactly what a transfer or a
// refused write left on disk.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qb-exer-files-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why tmpl is a writable array and
        // not a pointer to a literal. If it fails, the test body is skipped and dir_ stays empty.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path. Binary mode and the std::string insert keep line ends
        // and zero bytes as given.
        std::ofstream(PathOf(name), std::ios::binary) << text;
        return PathOf(name);
    }
    // A file that can't be opened reads as an empty string, so an empty result doesn't prove that
    // the file exists. Use Folder() for that.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Lists the names in the test directory, leaving out those that start with a dot. readdir
    // gives no fixed order, so the names are sorted to make comparisons stable.
    Lines Folder() const {
        Lines names;
        if (DIR* d = ::opendir(dir_.c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir_;
};

// ---- Command lists

Bytes PciList() {
    Le l;
    // The PCI header is three 32-bit words, 12 bytes, and the first is the row count. It has to
    // match the two rows added below, or the writer refuses the buffer.
    l.u32(2).u32(5).u32(7);
    // A row takes 8 + 8 + 4 * 4 + 8 + 4 + 4 = 48 bytes. This one has a different value in each
    // column, so swapped columns would show; the next has the largest first address and zeros
    // elsewhere.
    l.u64(0x1000).u64(0x2000).u32(1).u32(2).u32(3).u32(4).u64(0xABCDEF0123456789ull).u32(12345678).u32(0xDEADBEEF);
    l.u64(0xFFFFFFFFFFFFFFFFull).u64(0).u32(0).u32(0).u32(0).u32(0).u64(0).u32(0).u32(0);
    return l.b;
}

// The header numbers are in decimal, one to a line. Row columns are zero-padded hexadecimal, 16
// digits for 64-bit values and 8 for 32-bit ones, except the last but one, which is decimal:
// 12345678 appears as it is, where hexadecimal would give 00BC614E.
const char* kPciListText =
    "PCI COMMAND LIST\nVERSION 1\n2\n5\n7\n"
    "0000000000001000 0000000000002000 00000001 00000002 00000003 00000004 ABCDEF0123456789 12345678 DEADBEEF\n"
    "FFFFFFFFFFFFFFFF 0000000000000000 00000000 00000000 00000000 00000000 0000000000000000 00000000 00000000\n";

TEST_F(FilesTest, PciAndVmeCommandListsRoundTrip) {
    DocHarness h;
    h.Connect(0);
    std::string error;
    const std::string path = PathOf("a.rcl");
    ASSERT_TRUE(h.doc->WriteCommandList(path, PciList(), error)) << error;
    EXPECT_EQ(Read(path), kPciListText);
    Bytes back;
    ASSERT_TRUE(h.doc->ReadCommandList(path, back, error)) << error;
    EXPECT_EQ(back, PciList());
    // Writing what was just read must give the same text again, so neither direction may lose or
    // normalize anything.
    ASSERT_TRUE(h.doc->WriteCommandList(PathOf("b.rcl"), back, error));
    EXPECT_EQ(Read(PathOf("b.rcl")), kPciListText);

    // Bus 2 selects the VME format. Its header has two words instead of three, and its rows have
    // one more 32-bit column at the end, 52 bytes in all.
    DocHarness v;
    v.Connect(2);
    Le l;
    l.u32(1).u32(0);
    // The third column is written as signed hexadecimal: 0xFFFFFFFF becomes -0000001, still eight
    // characters wide, and must read back as 0xFFFFFFFF.
    l.u64(0x10).u64(0x20).u32(0xFFFFFFFF).u32(2).u32(3).u32(4).u64(0x30).u32(5).u32(6).u32(0x7A);
    ASSERT_TRUE(v.doc->WriteCommandList(PathOf("v.rcl"), l.b, error)) << error;
    EXPECT_EQ(Read(PathOf("v.rcl")),
              "VME COMMAND LIST\nVERSION 1\n1\n0\n"
              "0000000000000010 0000000000000020 -0000001 00000002 00000003 00000004 0000000000000030 00000005 "
              "00000006 0000007A\n");
    // back still holds the PCI list from above, so equality also shows that the reader replaces
    // the old contents rather than appending.
    ASSERT_TRUE(v.doc->ReadCommandList(PathOf("v.rcl"), back, error)) << error;
    EXPECT_EQ(back, l.b);
    // The same file with CR LF lines reads the same.
    std::string crlf;
    for (char c : Read(PathOf("v.rcl"))) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Write("crlf.rcl", crlf);
    ASSERT_TRUE(v.doc->ReadCommandList(PathOf("crlf.rcl"), back, error)) << error;
    EXPECT_EQ(back, l.b);
}

TEST_F(FilesTest, CommandListReadErrors) {
    DocHarness h;
    h.Connect(0);
    const std::string p = PathOf("x.rcl");
    // The cases follow the order in which a file is read: missing lines, bus type, version, header
    // numbers, then rows. A first line without a version line counts as no data, and a header that
    // is short, not numeric, negative or too large gives one common message.
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"", "End-of-file was reached without reading any data!"},
        {"PCI COMMAND LIST\n", "End-of-file was reached without reading any data!"},
        {"VME COMMAND LIST\nVERSION 1\n0\n0\n", "File " + p + " does not contain a valid header for PCI command list!"},
        {"PCI COMMAND LIST\nVERSION 2\n0\n0\n0\n", "File " + p + " does not contain a valid command list version!"},
        {"PCI COMMAND LIST\nVERSION 1\n0\n0\n", "Failed to read command list header data"},
        {"PCI COMMAND LIST\nVERSION 1\nx\n0\n0\n", "Failed to read command list header data"},
        {"PCI COMMAND LIST\nVERSION 1\n-1\n0\n0\n", "Failed to read command list header data"},
        {"PCI COMMAND LIST\nVERSION 1\n1000000000\n1\n0\n", "Failed to read command list header data"},
        {"PCI COMMAND LIST\nVERSION 1\n2\n1\n0\n1 2 3 4 5 6 7 8 9\n", "Failed to read command list data"},
        {"PCI COMMAND LIST\nVERSION 1\n1\n1\n0\nzz\n", "Failed to read command list data"},
    };
    for (const auto& c : cases) {
        Write("x.rcl", c.text);
        // The buffer starts with bytes in it, so finding it empty afterwards proves that a failed
        // read clears it.
        Bytes buffer{1, 2, 3};
        std::string error;
        EXPECT_FALSE(h.doc->ReadCommandList(p, buffer, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(buffer.empty());
    }
    // The largest list that fits the message limit is taken; one row more is not.
    const std::uint32_t most = (CExerciserDoc::kMessageLimit - 12) / 48;
    // No rows follow the header here. Getting the header message and not the one for row data
    // shows that the count is refused before any row is read.
    Write("x.rcl", "PCI COMMAND LIST\nVERSION 1\n" + std::to_string(most + 1) + "\n1\n0\n");
    Bytes buffer;
    std::string error;
    EXPECT_FALSE(h.doc->ReadCommandList(p, buffer, error));
    EXPECT_EQ(error, "Failed to read command list header data");
    // A row that converts only partly keeps zeros.
    Write("x.rcl", "PCI COMMAND LIST\nVERSION 1\n1\n1\n0\nFF 10 7\n");
    ASSERT_TRUE(h.doc->ReadCommandList(p, buffer, error)) << error;
    // FF and 10 fill the two 64-bit columns and 7 the first 32-bit one, 20 bytes of the 48; the
    // other 28 stay zero. The row is accepted because at least one column converted, unlike the zz
    // row above.
    Bytes want = Le().u32(1).u32(1).u32(0).u64(0xFF).u64(0x10).u32(7).zeros(28).b;
    EXPECT_EQ(buffer, want);
}

TEST_F(FilesTest, CommandListWriteErrorsWriteNothing) {
    DocHarness h;
    h.Connect(0);
    std::string error;
    Bytes bad = PciList();
    // One byte short, so the size no longer equals the header plus a whole number of rows.
    bad.pop_back();
    EXPECT_FALSE(h.doc->WriteCommandList(PathOf("c.rcl"), bad, error));
    EXPECT_EQ(error, "Unable to save file. Data corruption!");
    EXPECT_FALSE(h.doc->WriteCommandList(PathOf("c.rcl"), Bytes{}, error));
    EXPECT_EQ(error, "Unable to save file. Data corruption!");
    Bytes wrongCount = PciList();
    // The first byte belongs to the row count, so the header no longer agrees with the two rows
    // that follow, although the size itself is valid.
    wrongCount[0] = 3;
    EXPECT_FALSE(h.doc->WriteCommandList(PathOf("c.rcl"), wrongCount, error));
    EXPECT_EQ(error, "Unable to save file. Data corruption!");
    // The checks must run before a file is opened: neither a target nor a temporary may be left.
    EXPECT_TRUE(Folder().empty());
    DocHarness u;   // never connected: bus type 5
    EXPECT_FALSE(u.doc->WriteCommandList(PathOf("c.rcl"), PciList(), error));
    EXPECT_EQ(error, "Undefined bus type, cannot proceed current operation!");
}

TEST_F(FilesTest, ZeroRowListsAreSentWithTheirHeader) {
    for (int bus : {0, 2}) {
        DocHarness h;
        h.Connect(bus);
        h.frame.device = CFakeExerciser();
        // The 9 stands where the command line's own number goes, so the payload shows which of the
        // two wins.
        Write("z.rcl", bus == 2 ? "VME COMMAND LIST\nVERSION 1\n0\n9\n" : "PCI COMMAND LIST\nVERSION 1\n0\n9\n4\n");
        ASSERT_TRUE(h.Line("rcl 3 " + PathOf("z.rcl")));
        ASSERT_FALSE(h.frame.sent.empty());
        const auto& s = h.frame.sent[0];
        EXPECT_EQ(s.code, 551);
        // The 3 from the command replaces the 9 from the file in the second header word. The PCI
        // list keeps its third word, 4, and with zero rows nothing follows the header.
        EXPECT_EQ(s.payload, bus == 2 ? Le().u32(0).u32(3).b : Le().u32(0).u32(3).u32(4).b);
        EXPECT_EQ(h.out.lines.front(), "cmd:rcl 3 " + PathOf("z.rcl"));
        h.Pump();
        EXPECT_TRUE(h.doc->IsReady());
    }
}

// ---- Memory files

// Answers every save request with the bytes f(address) and everything else
// as the fake exerciser does.
struct SavingDevice {
    // Handles all codes but 534 and 536. Loads (535 and 537) are recorded in requests first and
    // then passed on here too.
    CFakeExerciser base;
    // bus and local choose the request layout that operator() decodes. They must match the bus
    // passed to Connect and the command used, or address and count are read from the wrong
    // offsets.
    int bus = 0;
    bool local = false;
    std::vector<Sent> requests;
    // Keeps the low eight bits, so the pattern repeats every 256 addresses: both Byte(0) and
    // Byte(0x100) are 3. Data shifted by less than that shows up in a comparison.
    std::uint8_t Byte(std::uint64_t a) const { return static_cast<std::uint8_t>(a * 7 + 3); }
    std::vector<exertest::Reply> operator()(const exertest::Sent& s) {
        if (s.code != 534 && s.code != 536) {
            if (s.code == 535 || s.code == 537) requests.push_back(s);
            return base(s);
        }
        requests.push_back(s);
        // A reply is a status, then the address and count of the chunk, then the data. The address
        // must be the requested one, or the document fails the save.
        Le l = Le::Status(0);
        std::uint64_t address;
        std::uint32_t count;
        if (local) {
            // Local requests have a 32-bit address, so the count sits at offset 4 instead of 8.
            address = RdU32(s.payload, 0);
            count = RdU32(s.payload, 4);
            l.u32(static_cast<std::uint32_t>(address)).u32(count);
        } else if (bus == 2) {
            address = RdU64(s.payload, 0);
            count = RdU32(s.payload, 12);
            // The VME request has the address modifier at offset 8, which moves the count to 12.
            // The reply puts zero in that field, and the save still completes.
            l.u64(address).u32(0).u32(count);
        } else {
            address = RdU64(s.payload, 0);
            count = RdU32(s.payload, 8);
            l.u64(address).u32(count);
        }
        for (std::uint32_t i = 0; i < count; ++i) l.u8(Byte(address + i));
        return {{s.code, l.b}};
    }
};

// Builds the expected text separately from the code under test. A line ends after 32 bytes or
// after the last byte, so a length that is a multiple of 32 gets no extra empty line, and no bytes
// give no text.
std::string HexLines(const Bytes& b) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (std::size_t i = 0; i < b.size(); ++i) {
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
        if (i % 32 == 31 || i + 1 == b.size()) out += '\n';
    }
    return out;
}

TEST_F(FilesTest, DrdSaveTextIsExact) {
    DocHarness h;
    h.Connect(0);
    auto device = std::make_shared<SavingDevice>();
    device->local = true;
    // The lambda shares the device through the pointer, so the requests it records during the
    // transfer can still be read from the test.
    h.frame.device = [device](const Sent& s) { return (*device)(s); };
    const std::string path = PathOf("out.drd");
    // The end address names the last 32-bit word, not the last byte: 0x13C + 4 - 0x100 = 64 bytes,
    // which makes two full lines.
    ASSERT_TRUE(h.Line("ls 100 13c " + path));
    h.Pump();
    Bytes want;
    for (std::uint64_t a = 0x100; a < 0x140; ++a) want.push_back(device->Byte(a));
    EXPECT_EQ(Read(path), "LOCAL MEMORY VERSION 1\nSTART: 00000100\nEND  : 0000013C\n" + HexLines(want));
    EXPECT_TRUE(h.out.Has("status:Local Save operation completed successfully!"));
    // The temporary file used during the save must be gone once the target is complete.
    EXPECT_EQ(Folder(), Lines{"out.drd"});
    EXPECT_EQ(h.frame.progress.front(), "show 0 Exerciser Local Save: ");
    EXPECT_EQ(h.frame.progress.back(), "hide");
    EXPECT_TRUE(h.doc->IsReady());
}

TEST_F(FilesTest, SaveOf20484BytesInThreeChunksAndBinary) {
    for (const char* name : {"big.drd", "big.bin"}) {
        DocHarness h;
        h.Connect(0);
        auto device = std::make_shared<SavingDevice>();
        h.frame.device = [device](const Sent& s) { return (*device)(s); };
        const std::string path = PathOf(name);
        // 0x5000 + 4 = 20484 bytes, which splits into 10240 + 10240 + 4. The name's extension
        // alone decides between text and raw bytes.
        ASSERT_TRUE(h.Line(std::string("s 0 5000 ") + path));
        h.Pump();
        ASSERT_EQ(device->requests.size(), 3u);
        EXPECT_EQ(RdU32(device->requests[0].payload, 8), 10240u);
        EXPECT_EQ(RdU64(device->requests[1].payload, 0), 10240u);
        EXPECT_EQ(RdU32(device->requests[2].payload, 8), 4u);
        Bytes want;
        for (std::uint64_t a = 0; a < 0x5004; ++a) want.push_back(device->Byte(a));
        const std::string text = Read(path);
        if (std::string(name).ends_with(".drd"))
            EXPECT_EQ(text, "PCI MEMORY VERSION 1\nSTART: 00000000\nEND  : 00005000\n" + HexLines(want));
        else
            EXPECT_EQ(Bytes(text.begin(), text.end()), want);
        EXPECT_TRUE(h.out.Has("status:PCI Save operation completed successfully!"));
    }
}

TEST_F(FilesTest, LoadSendsTheFileInChunks) {
    // A binary file of 10241 bytes for a longer range: cut to the file, two chunks.
    Bytes data(10241);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
    Write("in.bin", std::string(data.begin(), data.end()));
    DocHarness h;
    h.Connect(0);
    auto device = std::make_shared<SavingDevice>();
    h.frame.device = [device](const Sent& s) { return (*device)(s); };
    // The range asks for 0x4000 + 4 - 0x1000 = 12292 bytes, more than the file holds.
    ASSERT_TRUE(h.Line("l 1000 4000 " + PathOf("in.bin")));
    h.Pump();
    EXPECT_TRUE(h.out.Has("text:Too few bytes in file " + PathOf("in.bin") + " to cover the specified address range!"));
    // The shortened end again names the start of the last four bytes: 0x1000 + 10241 - 4 = 0x37FD.
    // It need not be a multiple of four.
    EXPECT_TRUE(h.out.Has("text:Data will be loaded from start address: 00001000 to end address: 000037FD"));
    ASSERT_EQ(device->requests.size(), 2u);
    EXPECT_EQ(RdU64(device->requests[0].payload, 0), 0x1000u);
    EXPECT_EQ(RdU32(device->requests[0].payload, 8), 10240u);
    EXPECT_EQ(RdU64(device->requests[1].payload, 0), 0x1000u + 10240);
    EXPECT_EQ(RdU32(device->requests[1].payload, 8), 1u);
    // The first 12 bytes of a PCI load request are the 64-bit address and the 32-bit count; the
    // data follows. Joining both parts must give the file back without a gap or overlap.
    Bytes sent(device->requests[0].payload.begin() + 12, device->requests[0].payload.end());
    sent.insert(sent.end(), device->requests[1].payload.begin() + 12, device->requests[1].payload.end());
    EXPECT_EQ(sent, data);
    EXPECT_TRUE(h.out.Has("status:PCI Load operation completed successfully!"));
}

TEST_F(FilesTest, DrdHeadersAndCutData) {
    DocHarness h;
    h.Connect(0);
    auto device = std::make_shared<SavingDevice>();
    h.frame.device = [device](const Sent& s) { return (*device)(s); };
    Write("vme.drd", "VME MEMORY VERSION 1\nSTART: 00000000\nEND  : 0000000C\n00112233\n");
    h.out.lines.clear();
    EXPECT_FALSE(h.Line("l 0 c " + PathOf("vme.drd")));
    EXPECT_TRUE(h.out.Has("error:File " + PathOf("vme.drd") + " is not a valid PCI memory ASCII file"));
    // The header is checked before the first chunk, so nothing reaches the device.
    EXPECT_TRUE(device->requests.empty());
    h.Pump();

    // A local header loads into bus memory; CR LF lines; fewer bytes than the range.
    Write("short.drd", "LOCAL MEMORY VERSION 1\r\nSTART: 00000000\r\nEND  : 00000004\r\n00112233\r\n44556677\r\n");
    h.out.lines.clear();
    // The command asks for 16 bytes, but the file's header covers 0 to 4, which is 8 bytes. The
    // load is cut to those and still succeeds.
    ASSERT_TRUE(h.Line("l 0 c " + PathOf("short.drd")));
    h.Pump();
    EXPECT_TRUE(h.out.Has("text:Too few bytes in file " + PathOf("short.drd") + " to cover the specified address range!"));
    EXPECT_TRUE(h.out.Has("text:Data will be loaded from start address: 00000000 to end address: 00000004"));
    ASSERT_EQ(device->requests.size(), 1u);
    EXPECT_EQ(device->requests[0].payload, Le().u64(0).u32(8).raw({0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}).b);

    // The header covers more than the data: the chunk fails.
    device->requests.clear();
    // The header promises 16 bytes, as many as the command asks for, so the range is not cut; only
    // two bytes of data follow. The missing data is noticed while the chunk is being filled,
    // before a request is sent.
    Write("cut.drd", "PCI MEMORY VERSION 1\nSTART: 00000000\nEND  : 0000000C\n0011\n");
    h.out.lines.clear();
    EXPECT_FALSE(h.Line("l 0 c " + PathOf("cut.drd")));
    EXPECT_TRUE(h.out.Has("error:PCI Load operation failed"));
    EXPECT_TRUE(device->requests.empty());
    h.Pump();
    EXPECT_TRUE(h.doc->IsReady());

    // A pair that is not hexadecimal.
    Write("bad.drd", "PCI MEMORY VERSION 1\nSTART: 00000000\nEND  : 00000000\n00zz\n");
    h.out.lines.clear();
    // Address 0 to 0 is one word of four bytes. The first pair converts and the second does not,
    // which fails the load instead of shortening it.
    EXPECT_FALSE(h.Line("l 0 0 " + PathOf("bad.drd")));
    EXPECT_TRUE(h.out.Has("error:PCI Load operation failed"));
}

TEST_F(FilesTest, TooLittleDiskSpace) {
    DocHarness h;
    h.Connect(0);
    h.files.freeSpace = 10 * 1024;
    const std::string path = PathOf("big.drd");
    h.out.lines.clear();
    EXPECT_FALSE(h.Line("s 0 fffc " + path));
    // 65536 bytes: 2048 lines of 32 bytes, (2048 + 3) * 35 = 71785 bytes.
    EXPECT_EQ(h.out.lines, (Lines{"cmd:s 0 fffc " + path,
                                  "error:Not enough disk space on " + dir_ + "/ to save memory in file " + path,
                                  "error:70 KB needed but only 10 KB available."}));
    // Free space is asked for the target's folder, with its trailing slash, and just once.
    EXPECT_EQ(h.files.freeAsked, Lines{dir_ + "/"});
    EXPECT_TRUE(Folder().empty());
    // A save refused before its first chunk still ends with code 523, as an aborted or failed one
    // does.
    EXPECT_EQ(h.frame.sent.back().code, 523);
    h.files.freeSpace = 65536;   // a binary image needs 65536: not below the free bytes
    h.out.lines.clear();
    EXPECT_FALSE(h.Line("s 0 fffc " + PathOf("big.bin")));
    // Both sizes are 65536 / 1024 = 64 KB. Having exactly the needed space is not enough, so the
    // two numbers in the message can be equal.
    EXPECT_EQ(h.out.lines.back(), "error:64 KB needed but only 64 KB available.");
}

TEST_F(FilesTest, AbortedOrFailedSaveKeepsTheExistingFile) {
    for (bool abort : {true, false}) {
        DocHarness h;
        h.Connect(0);
        const std::string path = Write("keep.drd", "old contents\n");
        // Leaves the request for the first chunk open, so the test decides when each reply arrives
        // and what it says.
        h.frame.device = CFakeExerciser();   // saves are not answered
        ASSERT_TRUE(h.Line("s 0 5000 " + path));
        ASSERT_EQ(h.frame.sent.back().code, 534);
        EXPECT_EQ(Folder().size(), 2u);   // the file and the temporary beside it
        h.Pump();
        if (abort) {
            const std::size_t before = h.frame.sent.size();
            EXPECT_EQ(h.doc->GetPromptState().quit, 1u);
            h.doc->SendStepCommand(527, "q");   // outside a script: nothing is sent
            EXPECT_EQ(h.frame.sent.size(), before);
            // The abort takes effect when the next reply comes in, not at the moment of the quit:
            // a good chunk is delivered and the save ends instead of asking for another.
            h.Deliver(534, Le::Status(0).u64(0).u32(10240).zeros(10240).b);
            EXPECT_TRUE(h.out.Has("error:PCI Save operation aborted!"));
        } else {
            // The first chunk succeeds, so data has already been received when the second reply
            // reports status 2.
            h.Deliver(534, Le::Status(0).u64(0).u32(10240).zeros(10240).b);
            h.Deliver(534, Le::Status(2).b);
            EXPECT_TRUE(h.out.Has("error:Target Abort"));
            EXPECT_TRUE(h.out.Has("error:PCI Save operation failed"));
        }
        EXPECT_EQ(h.frame.sent.back().code, 523);
        // Chunks go to the temporary file and the target is left alone until the save completes,
        // so its old contents survive either way of ending.
        EXPECT_EQ(Read(path), "old contents\n");
        EXPECT_EQ(Folder(), Lines{"keep.drd"});
        h.Pump();
        EXPECT_TRUE(h.doc->IsReady());
    }
}

TEST_F(FilesTest, WrongChunkAddressFailsTheSave) {
    DocHarness h;
    h.Connect(0);
    h.frame.device = CFakeExerciser();
    ASSERT_TRUE(h.Line("s 0 fc " + PathOf("w.bin")));
    // The request was for address 0. Status and length are fine here, so the wrong address 4 alone
    // must fail the save.
    h.Deliver(534, Le::Status(0).u64(4).u32(256).zeros(256).b);
    EXPECT_TRUE(h.out.Has("error:PCI Save operation failed"));
    EXPECT_TRUE(Folder().empty());
    h.Deliver(534, Le::Status(0).u64(0).u32(256).zeros(256).b);   // late: no transfer
    EXPECT_TRUE(Folder().empty());
}

TEST_F(FilesTest, WrappingRangeAndReadOnlyFileAreRefused) {
    DocHarness h;
    h.Connect(0);
    h.out.lines.clear();
    // With the last word's four bytes added, the end passes the largest 64-bit value and wraps to
    // 0, so this is refused as an end below the start.
    EXPECT_FALSE(h.Line("s 0 fffffffffffffffc " + PathOf("w.drd")));
    EXPECT_TRUE(h.out.Has("error:End address must be higher or equal to the Start address!"));
    EXPECT_TRUE(Folder().empty());
    EXPECT_EQ(h.frame.sent.back().code, 523);
    const std::string ro = Write("ro.drd", "x");
    h.files.readOnly.push_back(ro);
    h.out.lines.clear();
    EXPECT_FALSE(h.Line("s 0 fc " + ro));
    EXPECT_TRUE(h.out.Has("error:Unable to save read only file " + ro));
    EXPECT_EQ(Read(ro), "x");
}

TEST_F(FilesTest, SaveDialogNamesAndCancel) {
    DocHarness h;
    h.Connect(0);
    h.out.lines.clear();
    // Without a path the command asks for one through the save dialog. The fake prompt gives no
    // name, which counts as a cancel.
    EXPECT_FALSE(h.Line("ls 0 fc"));
    EXPECT_TRUE(h.out.Has("error:Local Save operation canceled!"));
    ASSERT_EQ(h.prompts.dialogs.size(), 1u);
    // d refers into the list of recorded dialogs, so it is used up before the next command adds
    // another entry.
    const ExerciserFileDialog& d = h.prompts.dialogs[0];
    EXPECT_EQ(d.title, "Save Memory File");
    EXPECT_EQ(d.defaultName, "LocalSave.drd");
    EXPECT_EQ(d.filters, (std::vector<ExerciserFileFilter>{{"Exerciser Memory ASCII Files (*.drd)", "*.drd"},
                                                            {"Exerciser Memory Binary Files (*.bin)", "*.bin"},
                                                            {"All Files (*.*)", "*.*"}}));
    ASSERT_TRUE(d.typeChanged);
    // Filter numbers start at 1, in the order of the filter list above.
    EXPECT_EQ(d.typeChanged(1), "drd");
    EXPECT_EQ(d.typeChanged(2), "bin");
    EXPECT_FALSE(h.Line("s 0 fc"));
    EXPECT_EQ(h.prompts.dialogs.back().defaultName, "PciSave.drd");
    EXPECT_TRUE(h.out.Has("error:PCI Save operation canceled!"));
    EXPECT_FALSE(h.Line("l 0 fc"));
    EXPECT_EQ(h.prompts.dialogs.back().title, "Load Memory File");
    EXPECT_TRUE(h.out.Has("error:PCI Load operation canceled!"));
}

TEST_F(FilesTest, VmeChunksCarryTheModifierAndSlaveSelect) {
    DocHarness h;
    h.Connect(2);
    auto device = std::make_shared<SavingDevice>();
    device->bus = 2;
    h.frame.device = [device](const Sent& s) { return (*device)(s); };
    ASSERT_TRUE(h.Line("s 0 fc A32sBLT " + PathOf("v.drd")));
    h.Pump();
    ASSERT_EQ(device->requests.size(), 1u);
    // The modifier name is sent as a number, 0xF, between the address and the count. 256 is 0xFC +
    // 4.
    EXPECT_EQ(device->requests[0].payload, Le().u64(0).u32(0xF).u32(256).b);
    EXPECT_TRUE(h.out.Has("status:VME Save operation completed successfully!"));
    EXPECT_TRUE(Read(PathOf("v.drd")).starts_with("VME MEMORY VERSION 1\n"));
    device->requests.clear();
    ASSERT_TRUE(h.Line("l 0 fc A32D64_2eSSTBC 2 " + PathOf("v.drd")));
    h.Pump();
    ASSERT_EQ(device->requests.size(), 1u);
    // A VME load request has 20 bytes before its data: address, modifier, count and the slave
    // select given as 2 on the command line. The save request above has no such last word.
    Bytes head(device->requests[0].payload.begin(), device->requests[0].payload.begin() + 20);
    EXPECT_EQ(head, Le().u64(0).u32(0x2021).u32(256).u32(2).b);
}

TEST(ExerciserHexLines, ReaderSkipsLineEndsBetweenPairs) {
    char text[] = "0A0B\r\n0C\n\n0D\r";
    // The length leaves out the terminating zero, so the reader meets the end of the file and not
    // an extra character.
    std::FILE* f = ::fmemopen(text, sizeof text - 1, "r");
    ASSERT_NE(f, nullptr);
    std::uint8_t out[8] = {};
    // Set to true beforehand, so that false afterwards shows the reader itself cleared it.
    bool bad = true;
    // There is room for eight bytes, but the file ends after four pairs: a short count is reported
    // through the return value and does not set bad.
    EXPECT_EQ(exer::ReadHexBytes(f, out, bad), 4u);
    EXPECT_FALSE(bad);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xA, 0xB, 0xC, 0xD}));
    std::fclose(f);
    std::string s;
    // 33 bytes are one more than a line holds, giving 64 digits and then a line with a single
    // pair, which also gets its line end.
    exer::AppendHexLines(Bytes(33, 0xEE), s);
    EXPECT_EQ(s, std::string(64, 'E') + "\nEE\n");
}

} // namespace
