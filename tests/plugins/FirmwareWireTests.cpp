// Firmware upload, flash programming and memory self test of both simulated
// boards over the wire: the real plug-in libraries on a private port,
// driven by the host link client.

#include "AnalyzerTestSupport.h"
#include "SimTestSupport.h"

#include "plugins/ISimInterface.h"
#include "plugins/framework/PortOverrides.h"

#include "comm/DeviceCommands.h"
#include "comm/FirmwareFolderWriter.h"
#include "comm/HwInfo.h"
#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

using plughost::ReceivedMessage;
using simtest::AnalyzerClient;
using simtest::Le32;

// One parameter set of the suite. The library path does double duty: it is loaded, and it keys the
// per-library state in FlashModel and SeedFactoryFlash, so two entries with the same path would
// share one flash model. busType goes unchanged into Start.
struct BoardKind {
    const char* name;
    const char* library;
    int busType;
};

// The names become gtest parameter suffixes, so they must be unique and hold only letters, digits
// and underscores. The paths rely on QB_TEST_PROGRAM_DIR being a string literal that joins with
// the next one.
const BoardKind kBoards[] = {
    {"Board25x", QB_TEST_PROGRAM_DIR "/Simulator/bin/libhalvarexsim25x.so", 1},
    {"Board27x", QB_TEST_PROGRAM_DIR "/Simulator/bin/libhalvarexsim27x.so", 4},
};

// Gives the one library object for a path, loading it on first use. A failed load is kept too and
// not tried again, which is why SetUp checks IsLoaded for each test.
plat::DynamicLibrary& Library(const std::string& path)
{
    // Kept for the life of the process, as the libraries stay loaded.
    static auto* libraries = new std::map<std::string, plat::DynamicLibrary*>;
    // A static initialiser runs once, here before the first Load, so a library already finds the
    // private runtime and config folders in the environment when it is loaded. Moving it below the
    // Load would let the first library see the user's own folders.
    static const bool environment = [] {
        static const std::string runtime = simtest::MakeTempFolder();
        static const std::string config = simtest::MakeTempFolder();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        return true;
    }();
    (void)environment;
    // This is a reference into the map: a new path first gets a null pointer, and the assignment
    // below stores the object in the map itself.
    plat::DynamicLibrary*& library = (*libraries)[path];
    if (!library) {
        library = new plat::DynamicLibrary;
        library->Load(path);
    }
    return *library;
}

// What each library's flash holds: the images committed so far (the flash
// keeps them while the library is loaded).
std::map<std::uint32_t, std::vector<std::uint8_t>>& FlashModel(const std::string& library)
{
    // Static because the flash outlives a single test: the next test in this process must start
    // from what the last one committed. Map references stay valid when other keys are added, so a
    // test can hold on to its model.
    static std::map<std::string, std::map<std::uint32_t, std::vector<std::uint8_t>>> models;
    return models[library];
}

// Works out the three checksums the board should report. Each is one running CRC-32 over the
// images of a destination range in rising order, and a range without images gives 0. With images
// only in 2 and 3, the result is {0, 0, CRC of image 2 followed by image 3}. The order of the
// ranges has to match the words of the reply read by Checksums.
std::array<std::uint32_t, 3> ModelChecksums(const std::map<std::uint32_t, std::vector<std::uint8_t>>& model)
{
    // Inclusive first and last destinations. Destination 14 lies in no range, so an upload to it
    // must leave all three sums as they were.
    const std::uint32_t chips[3][2] = {{0, 1}, {8, 11}, {2, 7}};
    std::array<std::uint32_t, 3> sums{};
    for (int c = 0; c < 3; ++c) {
        uLong crc = crc32(0L, Z_NULL, 0);
        bool any = false;
        for (std::uint32_t d = chips[c][0]; d <= chips[c][1]; ++d) {
            auto it = model.find(d);
            // A destination with no image adds no bytes, not even filler, so the CRC runs straight
            // on to the next image.
            if (it == model.end())
                continue;
            any = true;
            crc = crc32_z(crc, it->second.data(), it->second.size());
        }
        sums[c] = any ? static_cast<std::uint32_t>(crc) : 0;
    }
    return sums;
}

// Makes repeatable pseudo-random bytes: the same seed gives the same sequence, and a longer size
// only extends it. A failing checksum can therefore be reproduced.
std::vector<std::uint8_t> Image(std::uint32_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        // The arithmetic wraps modulo 2^32, which is well defined for unsigned values. Bits 16 to
        // 23 are taken because the lowest bits of such a generator repeat after very few steps.
        // With seed 0, x starts at 1, becomes 0x41C67EA6 and yields the byte 0xC6.
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

// Builds a payload of little-endian words followed by raw bytes, whatever the byte order of the
// host: 0x11223344 becomes 44 33 22 11. The tail carries the image data of an upload block.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words, const std::vector<std::uint8_t>& tail = {})
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// Turns a payload back into words for comparison with literal lists. Only whole words count: 14
// bytes give three words, an empty payload gives none.
std::vector<std::uint32_t> AllWords(const ReceivedMessage& m)
{
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i + 4 <= m.payload.size(); i += 4)
        words.push_back(Le32(m.payload, i));
    return words;
}

// A message to the board, held as raw bytes so that a case can also send cut or oversized
// payloads.
struct Sent {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
};

// An answer from the board, held as decoded words so that a mismatch prints readable numbers.
struct Expected {
    std::uint16_t command;
    std::vector<std::uint32_t> words;
};

// Fixture for one board. SetUp only prepares the library, port and data folder; each test calls
// StartBoard itself, so it can change the environment first or start the board a second time.
// Flash contents are not reset between tests in a process, so a test that commits an image must
// also update FlashModel.
class FirmwareWire : public ::testing::TestWithParam<BoardKind> {
protected:
    void SetUp() override
    {
        library_ = GetParam().library;
        ASSERT_TRUE(Library(library_).IsLoaded()) << Library(library_).Error();
        port_ = simtest::FreeTcpPort();
        // Held in a member rather than a local so that the variable is still set when a test
        // starts the board again.
        env_ = std::make_unique<simtest::ScopedEnv>(sim::kTcpPortVariable, std::to_string(port_));
        folder_ = simtest::MakeDataFolder();
    }
    void TearDown() override
    {
        // The client lets go before the board stops. sim_ is still null if SetUp or the start
        // failed, and TearDown runs in those cases as well.
        client_.Close();
        if (sim_) {
            sim_->Stop();
            delete sim_;
        }
    }
    // Creates and starts a board, then connects to it. On success the client is connected and
    // ready, with the messages of the start already drained. sim_ is overwritten, so an earlier
    // board must be stopped and deleted first.
    void StartBoard()
    {
        auto get = Library(library_).Function<GetSimInterfaceFunction>(kGetSimInterfaceName);
        ASSERT_NE(get, nullptr);
        sim_ = get(nullptr);
        ASSERT_NE(sim_, nullptr);
        std::int32_t serial = 0;
        ASSERT_EQ(sim_->Start(GetParam().busType, folder_.c_str(), folder_.c_str(), folder_.c_str(), 0, &serial), 1);
        Reconnect();
    }
    // Replaces the connection while the board keeps running, which is how the tests provoke a
    // disconnect in the middle of an upload. sim_ must be set, since the link key is taken from
    // it, and the key has to be in place before Connect.
    void Reconnect()
    {
        client_.Close();
        std::string error;
        client_.SetLinkKey(plughost::LinkKeyOf(*sim_));
        ASSERT_TRUE(client_.Connect(port_, simtest::kReplyWait, &error)) << error;
        ASSERT_TRUE(client_.WaitReady());
        client_.Sync();
    }
    // A board leaves the factory with its image set in the flash: the
    // folder's images for the board its record names (seeded once per
    // library, as the flash outlives the board's stops).
    void SeedFactoryFlash(std::map<std::uint32_t, std::vector<std::uint8_t>>& model)
    {
        // Marked as seeded before the steps that can fail, so a failed attempt is not repeated for
        // this library. The first call must come before any committed upload, because the factory
        // images overwrite the model's entries.
        static std::map<std::string, bool> seeded;
        if (seeded[library_])
            return;
        seeded[library_] = true;
        ASSERT_TRUE(client_.SendWords(HOST_CMD_GET_BOARD_INFO, {}));
        ReceivedMessage m;
        ASSERT_TRUE(client_.WaitFor(HOST_CMD_BOARD_INFO, &m, simtest::kReplyWait));
        // Starts zeroed, and the copy is bounded by both sizes: a shorter reply leaves zeros at
        // the end, a longer one is cut off.
        alignas(8) HwInfo_T record{};
        std::memcpy(&record, m.payload.data(), std::min(m.payload.size(), sizeof record));
        // Cleared only in this local copy, before the record is used to choose the image set.
        record.capabilityFlags &= ~static_cast<std::uint32_t>(kHwCapSimulator);
        std::uint16_t version[2] = {0, 0};
        std::int32_t kind = 0;
        ASSERT_EQ(sim_->GetInfo(version, &kind), 1);
        qbfw::FirmwareFolderVersions versions;
        // Both families get the version the board reports, so no branch on the board kind is
        // needed here; the record decides which images come back.
        versions.main25x[0] = versions.main27x[0] = version[0];
        versions.main25x[1] = versions.main27x[1] = version[1];
        for (auto& [destination, image] : qbfw::FactoryFlashImages(record, versions))
            model[static_cast<std::uint32_t>(destination)] = std::move(image);
        ASSERT_FALSE(model.empty()) << "the board's image set is known";
    }
    // Asks the board for its three flash checksums, in the order ModelChecksums uses. It returns a
    // value, so it cannot use ASSERT macros: a reply of the wrong size is recorded as a failure
    // and answered with zeros instead of being read past its end.
    std::array<std::uint32_t, 3> Checksums()
    {
        EXPECT_TRUE(client_.SendWords(HOST_CMD_CREATE_CHECKSUMS, {0}));
        ReceivedMessage m;
        EXPECT_TRUE(client_.WaitFor(HOST_CMD_CHECKSUMS, &m, simtest::kReplyWait));
        EXPECT_EQ(m.payload.size(), 12u);
        if (m.payload.size() != 12)
            return {};
        return {Le32(m.payload, 0), Le32(m.payload, 4), Le32(m.payload, 8)};
    }
public:
    // The upload's messages: START, the image in blocks, END.
    static std::vector<Sent> Upload(std::uint32_t destination, const std::vector<std::uint8_t>& image,
                                    std::uint32_t blockSize = 10240)
    {
        // Public because the free function UploadCases calls it. The block count rounds up: 300000
        // bytes in blocks of 10240 make 30 blocks, 29 full ones (296960 bytes) and a last one of
        // 3040. An empty image gives START and END with no block between them.
        const std::uint32_t size = static_cast<std::uint32_t>(image.size());
        const std::uint32_t blocks = (size + blockSize - 1) / blockSize;
        std::vector<Sent> sent{{HOST_CMD_FIRMWARE_UPLOAD_START, Words({destination, size, blocks})}};
        for (std::uint32_t i = 0; i < blocks; ++i) {
            const auto first = image.begin() + i * blockSize;
            // Clamps the last block to the image: for block 29 of that example, 307200 becomes
            // 300000.
            const auto last = image.begin() + std::min<std::size_t>(size, (i + 1) * std::size_t{blockSize});
            sent.push_back({HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({destination, i}, {first, last})});
        }
        sent.push_back({HOST_CMD_FIRMWARE_UPLOAD_END, {}});
        return sent;
    }
protected:
    // Sends everything, then the upload answers (104, 105 and 4) up to the echo.
    std::vector<Expected> SendAndCollect(const std::vector<Sent>& sent)
    {
        // Everything goes out without waiting for answers, so the board also sees the messages
        // that follow a refused one. Unrelated messages, such as sensor data, are dropped below so
        // that the expected lists can be exact.
        for (const Sent& s : sent)
            EXPECT_TRUE(client_.Send(s.command, s.payload));
        std::vector<Expected> got;
        for (const ReceivedMessage& m : client_.Sync())
            if (m.command == HOST_CMD_ANALYZER_104 || m.command == HOST_CMD_PROGRESS ||
                m.command == HOST_CMD_FIRMWARE_UPLOAD_STATUS)
                got.push_back({m.command, AllWords(m)});
        return got;
    }
    // Waits by the clock for a self-test record with this status; every
    // message of the self test until then (with its arrival time) in *seen.
    struct Timed {
        // Pairs a message with the tick count at which the client took it, for checking the
        // spacing of progress reports.
        ReceivedMessage m;
        std::uint64_t ms;
    };
    std::optional<ReceivedMessage> WaitRecord(std::uint32_t status, int timeoutMs, std::vector<Timed>* seen = nullptr)
    {
        // One deadline covers the whole wait, so a stream of other messages cannot extend it.
        // Messages read on the way are consumed: a record with another status is gone for later
        // calls unless the caller passed seen.
        const std::uint64_t deadline = plat::GetTickCount64() + static_cast<std::uint64_t>(timeoutMs);
        for (;;) {
            const std::uint64_t now = plat::GetTickCount64();
            // Checked before the subtraction below, which is unsigned and would wrap to a huge
            // timeout once the deadline has passed.
            if (now >= deadline)
                return std::nullopt;
            ReceivedMessage m;
            if (client_.Receive(&m, static_cast<int>(deadline - now)) != plughost::ReceiveResult::Ok)
                return std::nullopt;
            // Stored before the status test, so the matching record is the last entry of seen. The
            // one-region test counts back from the end on that basis.
            if (seen && (m.command == HOST_CMD_PROGRESS || m.command == HOST_CMD_MEM_SELF_TEST_RESULT ||
                         m.command == HOST_CMD_ANALYZER_104))
                seen->push_back({m, plat::GetTickCount64()});
            // A self-test record is eight words (32 bytes) with the status in word 3, at offset
            // 12. The size check comes first so that a shorter payload is never read at that
            // offset.
            if (m.command == HOST_CMD_MEM_SELF_TEST_RESULT && m.payload.size() == 32 && Le32(m.payload, 12) == status)
                return m;
        }
    }
    // Builds a start request: a header of four words, then three words per region, so one region
    // makes 28 bytes. The count is passed separately from the regions so that a test can announce
    // more or fewer than it sends.
    static std::vector<std::uint8_t> SelfTestStart(std::uint32_t count, std::uint32_t passes,
                                                   std::vector<std::array<std::uint32_t, 3>> regions)
    {
        std::vector<std::uint8_t> bytes = Words({count, passes, 0, 0});
        for (const auto& r : regions) {
            const auto w = Words({r[0], r[1], r[2]});
            bytes.insert(bytes.end(), w.begin(), w.end());
        }
        return bytes;
    }

    std::string library_;
    // Owned by the fixture: Stop first, then delete.
    ISimInterface* sim_ = nullptr;
    AnalyzerClient client_;
    std::uint16_t port_ = 0;
    std::string folder_;
    std::unique_ptr<simtest::ScopedEnv> env_;
};

// One upload scenario with its exact list of answers. An empty committed means that the checksums
// must stay as they are, either because the upload is refused or because its destination is in no
// checksum range.
struct UploadCase {
    const char* name;
    std::vector<Sent> sent;
    std::vector<Expected> expected;
    std::optional<std::pair<std::uint32_t, std::vector<std::uint8_t>>> committed;   // image now in that destination
};

// The cases run in this order on one connection and their flash changes add up. Each must
// therefore leave the board with no upload open, or the START of the next case would be refused.
std::vector<UploadCase> UploadCases()
{
    const auto big = Image(300000, 3);
    const auto logic = Image(5000, 14);
    const auto small = Image(100, 6);
    const auto four = Image(4, 9);
    std::vector<UploadCase> cases;
    // The percentages are sixths rounded down: 4 * 100 / 6 is 66 and 5 * 100 / 6 is 83. The value
    // 100 is expected twice before the status {3, 1}, where 1 means success.
    cases.push_back({"300000 bytes to 3: three pieces, six steps", FirmwareWire::Upload(3, big),
                     {{HOST_CMD_PROGRESS, {1, 0, 100}},
                      {HOST_CMD_PROGRESS, {1, 66, 100}},
                      {HOST_CMD_PROGRESS, {1, 83, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {3, 1}}},
                     std::make_pair(3u, big)});
    cases.push_back({"logic image to 14", FirmwareWire::Upload(14, logic),
                     {{HOST_CMD_PROGRESS, {1, 0, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {14, 1}}},
                     std::nullopt});
    cases.push_back({"boot flash 1 (one piece)", FirmwareWire::Upload(1, small),
                     {{HOST_CMD_PROGRESS, {1, 0, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {1, 1}}},
                     std::make_pair(1u, small)});
    // The first block carries index 1 where 0 is due. The refusal ends the upload, so the END
    // after it brings no further answer.
    cases.push_back({"wrong block index",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({3, 200, 2})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({3, 1}, Image(100, 1))},
                      {HOST_CMD_FIRMWARE_UPLOAD_END, {}}},
                     {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {3, 0}}},
                     std::nullopt});
    // No END is sent here, which shows that the block itself triggers the refusal. The status
    // names destination 3, the open upload, and not the 4 in the block.
    cases.push_back({"block for another destination",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({3, 200, 2})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({4, 0}, Image(100, 1))}},
                     {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {3, 0}}},
                     std::nullopt});
    cases.push_back({"block and end before START",
                     {{HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({3, 0}, Image(100, 1))},
                      {HOST_CMD_FIRMWARE_UPLOAD_END, {}}},
                     {},
                     std::nullopt});
    // Only 100 of the 200 announced bytes have arrived when END comes.
    cases.push_back({"END before all bytes",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({3, 200, 2})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({3, 0}, Image(100, 1))},
                      {HOST_CMD_FIRMWARE_UPLOAD_END, {}}},
                     {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {3, 0}}},
                     std::nullopt});
    // The second START closes the open upload to 5 without opening one to 6. The full upload
    // appended here proves it: its own START would be refused if 6 were already open.
    std::vector<Sent> second{{HOST_CMD_FIRMWARE_UPLOAD_START, Words({5, 100, 1})},
                             {HOST_CMD_FIRMWARE_UPLOAD_START, Words({6, 100, 1})}};
    for (const Sent& s : FirmwareWire::Upload(6, small))
        second.push_back(s);
    cases.push_back({"second START refused, the next accepted", second,
                     {{HOST_CMD_ANALYZER_104, {1, 0}},
                      {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {5, 0}},
                      {HOST_CMD_PROGRESS, {1, 0, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {6, 1}}},
                     std::make_pair(6u, small)});
    cases.push_back({"block past the announced size",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({7, 100, 1})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({7, 0}, Image(4096, 2))},
                      {HOST_CMD_FIRMWARE_UPLOAD_END, {}}},
                     {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {7, 0}}},
                     std::nullopt});
    // 60 + 41 = 101 bytes, one more than announced, so the limit applies to the running total and
    // not just to each block.
    cases.push_back({"second block past the size",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({7, 100, 2})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({7, 0}, Image(60, 2))},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({7, 1}, Image(41, 2))}},
                     {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {7, 0}}},
                     std::nullopt});
    // The first two sizes sit at the top of the 32-bit range, where adding even 8 to 0xFFFFFFF8
    // wraps to 0; the third is one byte over 64 MiB. No upload is opened, so the status names
    // destination 0 and the block and END go unanswered.
    for (std::uint32_t size : {0xFFFFFFF8u, 0xFFFFFFFFu, (64u << 20) + 1}) {
        cases.push_back({"size refused at START",
                         {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({3, size, 1})},
                          {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({3, 0}, Image(4096, 2))},
                          {HOST_CMD_FIRMWARE_UPLOAD_END, {}}},
                         {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {0, 0}}},
                         std::nullopt});
    }
    cases.push_back({"START of 8 bytes",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({3, 100})}},
                     {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {0, 0}}},
                     std::nullopt});
    // All four bytes have arrived, so the payload on END is the only thing wrong, and it is enough
    // to keep the image from being committed.
    cases.push_back({"END with a payload",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({3, 4, 1})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({3, 0}, four)},
                      {HOST_CMD_FIRMWARE_UPLOAD_END, Words({0})}},
                     {{HOST_CMD_ANALYZER_104, {1, 0}}, {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {3, 0}}},
                     std::nullopt});
    // The empty block neither fails the upload nor uses up its index: the real data follows under
    // index 0 again.
    cases.push_back({"a block without data is ignored",
                     {{HOST_CMD_FIRMWARE_UPLOAD_START, Words({8, 4, 1})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({8, 0})},
                      {HOST_CMD_FIRMWARE_UPLOAD_BLOCK, Words({8, 0}, four)},
                      {HOST_CMD_FIRMWARE_UPLOAD_END, {}}},
                     {{HOST_CMD_PROGRESS, {1, 0, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_PROGRESS, {1, 100, 100}},
                      {HOST_CMD_FIRMWARE_UPLOAD_STATUS, {8, 1}}},
                     std::make_pair(8u, four)});
    return cases;
}

TEST_P(FirmwareWire, UploadAnswersAndFlashChecksums)
{
    auto& model = FlashModel(library_);
    StartBoard();
    SeedFactoryFlash(model);
    EXPECT_EQ(Checksums(), ModelChecksums(model)) << "a fresh board answers its factory images";
    for (const UploadCase& c : UploadCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<Expected> got = SendAndCollect(c.sent);
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].command, c.expected[i].command) << "message " << i;
            EXPECT_EQ(got[i].words, c.expected[i].words) << "message " << i;
        }
        // The model changes before the comparison. Checksums are compared after refused cases too,
        // which catches an upload that was refused but still wrote to the flash.
        if (c.committed)
            model[c.committed->first] = c.committed->second;
        EXPECT_EQ(Checksums(), ModelChecksums(model));
    }
}

TEST_P(FirmwareWire, AClosedConnectionOrAStopKeepsTheFlash)
{
    auto& model = FlashModel(library_);
    StartBoard();
    SeedFactoryFlash(model);
    // 30000 bytes make three blocks, so the list holds five messages. After the two removals,
    // START and two blocks (20480 bytes) remain.
    const auto image = Image(30000, 77);
    std::vector<Sent> sent = Upload(2, image);
    sent.pop_back();   // no END
    sent.pop_back();   // nor the last block
    for (const Sent& s : sent)
        ASSERT_TRUE(client_.Send(s.command, s.payload));
    // Waits for the echo, so the board has taken the partial upload before the connection closes.
    client_.Sync();
    Reconnect();   // the disconnect drops the upload without an answer
    EXPECT_EQ(Checksums(), ModelChecksums(model));
    // The board is idle again: a whole upload is accepted and committed.
    const auto got = SendAndCollect(Upload(2, image));
    // back() on an empty vector is undefined, so this must end the test first.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().words, (std::vector<std::uint32_t>{2, 1}));
    model[2] = image;
    EXPECT_EQ(Checksums(), ModelChecksums(model));
    // The flash outlives a stop and a start of the board.
    client_.Close();
    sim_->Stop();
    delete sim_;
    // Cleared so that TearDown does not stop and delete the old board again if the second start
    // fails before it sets sim_.
    sim_ = nullptr;
    StartBoard();
    EXPECT_EQ(Checksums(), ModelChecksums(model));
}

TEST_P(FirmwareWire, ADroppedUploadRestartsTheSensorTimer)
{
    // The upload is left open right after START, and Sync makes sure the board has received it
    // before the connection drops. Sensor data must then arrive on the new connection within five
    // seconds.
    StartBoard();
    ASSERT_TRUE(client_.Send(HOST_CMD_FIRMWARE_UPLOAD_START, Words({3, 1000, 1})));
    client_.Sync();
    Reconnect();
    ASSERT_TRUE(client_.SendWords(HOST_CMD_IDENTIFY, {}));
    ReceivedMessage sample;
    EXPECT_TRUE(client_.WaitFor(HOST_CMD_SENSOR_DATA, &sample, 5000)) << "no sensor data after the dropped upload";
}

TEST_P(FirmwareWire, SelfTestOfOneRegionRunsTenSpacedSteps)
{
    StartBoard();
    ASSERT_TRUE(client_.Send(HOST_CMD_MEM_SELF_TEST_START, SelfTestStart(1, 1, {{2, 0x11, 0}})));
    // Collects the whole run in order: the region's start record, an opening progress of {2, 0,
    // 0}, the step reports, the region's own record with status 1, and the final record with
    // status 4.
    std::vector<Timed> seen;
    const auto done = WaitRecord(4, 10000, &seen);
    ASSERT_TRUE(done.has_value()) << "no status 4";
    EXPECT_EQ(AllWords(*done), (std::vector<std::uint32_t>{0, 0, 0, 4, 0, 0, 0, 0}));
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(AllWords(seen[0].m), (std::vector<std::uint32_t>{2, 0x11, 0, 3, 1, 0, 0, 0}));
    EXPECT_EQ(AllWords(seen[1].m), (std::vector<std::uint32_t>{2, 0, 0}));
    std::vector<Timed> progress;
    // Begins at 2 to skip the start record and the opening progress, whose total is 0 and not the
    // 10 checked below.
    for (std::size_t i = 2; i < seen.size(); ++i)
        if (seen[i].m.command == HOST_CMD_PROGRESS)
            progress.push_back(seen[i]);
    ASSERT_GE(progress.size(), 3u);
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < progress.size(); ++i) {
        const auto w = AllWords(progress[i].m);
        ASSERT_EQ(w.size(), 3u);
        EXPECT_EQ(w[0], 2u);
        EXPECT_EQ(w[2], 10u);
        // Strictly rising but not necessarily by one: steps may pass without a report. As last
        // starts at 0, the first report must already show at least step 1.
        EXPECT_GT(w[1], last);
        last = w[1];
        // Reports are spaced by 300 ms on the board (a little jitter on
        // the way); only the last step is always reported.
        if (i > 0 && i + 1 < progress.size()) {
            EXPECT_GE(progress[i].ms - progress[i - 1].ms, 280u) << "report " << i;
        }
    }
    EXPECT_EQ(last, 10u);
    // The region's own record before the end, then the control module's
    // thread-exit handling: no module left, the result kept for the host.
    EXPECT_EQ(Le32(seen[seen.size() - 2].m.payload, 12), 1u);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_MEM_SELF_TEST_GET_STATUS, {}));
    // The final record has already been received once above; the status request must deliver it a
    // second time, and after that no more.
    const auto pending = WaitRecord(4, 10000);
    ASSERT_TRUE(pending.has_value()) << "no pending result";
    EXPECT_EQ(AllWords(*pending), (std::vector<std::uint32_t>{0, 0, 0, 4, 0, 0, 0, 0}));
    // Once taken, the result is gone.
    ASSERT_TRUE(client_.SendWords(HOST_CMD_MEM_SELF_TEST_GET_STATUS, {}));
    for (const ReceivedMessage& m : client_.Sync())
        EXPECT_NE(m.command, HOST_CMD_MEM_SELF_TEST_RESULT);
}

// A start request that must be answered with status 9, kept as raw bytes because one of them is
// shorter than the header.
struct RefusedTest {
    const char* name;
    std::vector<std::uint8_t> payload;
};

TEST_P(FirmwareWire, SelfTestThatCannotRunAnswersNine)
{
    StartBoard();
    // Each entry breaks one rule. The third announces three regions but carries one, and the last
    // sends only 8 of the 16 header bytes.
    const RefusedTest cases[] = {
        {"kind 1", SelfTestStart(1, 1, {{1, 0, 0}})},
        {"count 0", SelfTestStart(0, 1, {{2, 0, 0}})},
        {"count beyond the payload", SelfTestStart(3, 1, {{2, 0, 0}})},
        {"setup cut", Words({1, 1})},
    };
    for (const RefusedTest& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client_.Send(HOST_CMD_MEM_SELF_TEST_START, c.payload));
        const auto nine = WaitRecord(9, 10000);
        ASSERT_TRUE(nine.has_value());
        EXPECT_EQ(AllWords(*nine), (std::vector<std::uint32_t>{0, 0, 0, 9, 0, 0, 0, 0}));
        // Nothing runs: no finished record, and a new start is not refused.
        for (const ReceivedMessage& m : client_.Sync()) {
            // This message would mean a start was refused because a test is still running, as the
            // endless test below expects it.
            EXPECT_NE(m.command, HOST_CMD_ANALYZER_104);
            if (m.command == HOST_CMD_MEM_SELF_TEST_RESULT) {
                EXPECT_NE(Le32(m.payload, 12), 4u);
            }
        }
    }
}

// After a start that failed, the host's answer to the failure (continue or
// skip, for this error or all) ends the test with the final record: nothing
// runs that could send it. Without a failed start the answer changes nothing.
TEST_P(FirmwareWire, AnAnswerToAFailedStartFinishesTheTest)
{
    StartBoard();
    for (std::uint32_t answer : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(answer);
        // A count of 0 is the failing start here. It is repeated for each answer, since the first
        // answer already uses up the failure.
        ASSERT_TRUE(client_.Send(HOST_CMD_MEM_SELF_TEST_START, SelfTestStart(0, 1, {})));
        ASSERT_TRUE(WaitRecord(9, 10000).has_value());
        ASSERT_TRUE(client_.SendWords(HOST_CMD_MEM_SELF_TEST_STOP, {answer}));
        const auto finished = WaitRecord(4, 10000);
        ASSERT_TRUE(finished.has_value());
        EXPECT_EQ(AllWords(*finished), (std::vector<std::uint32_t>{0, 0, 0, 4, 0, 0, 0, 0}));
        // Answered once: a second answer finds nothing to end.
        ASSERT_TRUE(client_.SendWords(HOST_CMD_MEM_SELF_TEST_STOP, {answer}));
        for (const ReceivedMessage& m : client_.Sync())
            if (m.command == HOST_CMD_MEM_SELF_TEST_RESULT) {
                EXPECT_NE(Le32(m.payload, 12), 4u);
            }
    }
}

TEST_P(FirmwareWire, EndlessSelfTestAnswersStatusRefusesAStartAndCancels)
{
    // Must come before StartBoard so that the board starts with the shortened waits; the setting
    // is undone when the test ends.
    simtest::ScopedEnv fast(sim::kWaitPercentVariable, "10");
    StartBoard();
    ASSERT_TRUE(client_.Send(HOST_CMD_MEM_SELF_TEST_START, SelfTestStart(2, 0, {{3, 7, 1}, {5, 1, 5}})));
    // Pass 0 repeats the regions: wait by the clock for the third pass.
    const std::uint64_t deadline = plat::GetTickCount64() + 20000;
    // Word 4 of a start record carries the pass number, counted from 1. Reaching 3 shows that the
    // regions really repeat.
    std::uint32_t pass = 0;
    while (pass < 3 && plat::GetTickCount64() < deadline) {
        const auto started = WaitRecord(3, 20000);
        ASSERT_TRUE(started.has_value());
        pass = Le32(started->payload, 16);
    }
    ASSERT_GE(pass, 3u);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_MEM_SELF_TEST_GET_STATUS, {}));
    const auto status = WaitRecord(2, 10000);
    ASSERT_TRUE(status.has_value());
    // The request can land in either region, so both kinds are accepted, but the other two words
    // must belong to the same region: 7 and 1 with kind 3, or 1 and 5 with kind 5.
    const std::uint32_t kind = Le32(status->payload, 0);
    EXPECT_TRUE(kind == 3 || kind == 5) << kind;
    EXPECT_EQ(Le32(status->payload, 4), kind == 3 ? 7u : 1u);
    EXPECT_EQ(Le32(status->payload, 8), kind == 3 ? 1u : 5u);
    ASSERT_TRUE(client_.Send(HOST_CMD_MEM_SELF_TEST_START, SelfTestStart(1, 1, {{2, 0, 0}})));
    ReceivedMessage refused;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_ANALYZER_104, &refused, 10000));
    // The refusal leaves the running test alone; it is still there to be cancelled by the stop
    // below.
    EXPECT_EQ(AllWords(refused), (std::vector<std::uint32_t>{3, 9}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_MEM_SELF_TEST_STOP, {0}));
    std::vector<Timed> untilCancelled;
    // Keeps what arrives before the cancel record, so that a status 4 sent ahead of it is noticed
    // and not skipped as an unrelated record.
    const auto cancelled = WaitRecord(10, 10000, &untilCancelled);
    ASSERT_TRUE(cancelled.has_value());
    for (const Timed& t : untilCancelled)
        EXPECT_FALSE(t.m.command == HOST_CMD_MEM_SELF_TEST_RESULT && Le32(t.m.payload, 12) == 4) << "finished before cancelled";
    EXPECT_EQ(AllWords(*cancelled), (std::vector<std::uint32_t>{0, 0, 0, 10, 0, 0, 0, 0}));
    // Nothing of the test after its cancellation, no "finished" record either.
    plat::SleepMs(100);
    for (const ReceivedMessage& m : client_.Sync()) {
        EXPECT_NE(m.command, HOST_CMD_MEM_SELF_TEST_RESULT);
        EXPECT_NE(m.command, HOST_CMD_PROGRESS);
    }
}

// Runs each test once per board, with the board's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Boards, FirmwareWire, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<BoardKind>& info) { return std::string(info.param.name); });

} // namespace
