#pragma once
// A trace file the XMC simulator fills its link trace memories from: a raw
// trace memory file ("Raw Trace Memory", versions 0 to 3, as the analyzer's
// raw read-out writes it) or a recorded packet trace (a serial trace file
// of a PCI Express capture). One object serves one load.
//
// Everything the file says is checked before use: memory sizes above
// CXmcLinkTrace::kMaxMemorySize refuse the header, offsets and counts are
// clipped to the file, and what the file does not hold stays zero.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CXmcLinkTrace;

class CXmcTraceFile {
public:
    static constexpr std::size_t kRawHeaderSize = 2400;
    static constexpr std::size_t kPacketHeaderSize = 511;
    static constexpr std::size_t kTraceHeaderImageSize = 304;

    explicit CXmcTraceFile(std::string path);
    ~CXmcTraceFile();
    CXmcTraceFile(const CXmcTraceFile&) = delete;
    CXmcTraceFile& operator=(const CXmcTraceFile&) = delete;

    bool Open();
    // A recorded packet trace is played at the depth a setup asks, in bytes
    // of trace memory of both directions (0: the file as recorded), with
    // the post-trigger part `post` of it. Set before ReadHeader. The
    // recorded packets play from the one that puts the file's trigger
    // packet where the setup's trigger lies, and go on from the file's
    // start again, time and again, until a direction's half of the depth is
    // full: each pass later in time by the recording's span (and a little),
    // its TLPs and Acks numbered on from the pass before, with their CRCs
    // made anew. A raw trace memory file is taken as it is.
    void SetPlayDepth(std::uint32_t depth, std::uint32_t post);
    // Tells the format, reads its header and sets both memory sizes. For a
    // recorded packet trace this reads the packet records once.
    bool ReadHeader();
    // Fills both memories (sized as GetMemorySize says).
    bool ReadMemories(CXmcLinkTrace& link1, CXmcLinkTrace& link0);

    bool IsRaw() const { return raw_; }
    int GetVersion() const { return version_; }
    const std::string& GetError() const { return error_; }

    // Per direction (link 0 or 1).
    std::uint32_t GetMemorySize(int link) const { return dir_[link & 1].memorySize; }
    std::uint32_t GetWritePointer(int link) const { return dir_[link & 1].writePointer; }
    bool GetWrapped(int link) const { return dir_[link & 1].wrapped; }
    std::uint32_t GetTriggerWord(int link) const { return dir_[link & 1].triggerWord; }
    bool GetTriggerBit(int link) const { return dir_[link & 1].triggerBit; }
    std::uint64_t GetNewestStamp(int link) const { return dir_[link & 1].newestStamp; }
    std::uint32_t GetPacketCount(int link) const { return dir_[link & 1].packets; }
    // After ReadMemories: the bytes of the memory the file filled. A raw
    // file cut short fills less than its memory (the rest stays zero).
    std::uint64_t GetLoadedBytes(int link) const { return dir_[link & 1].loaded; }
    // Raw files of version 1 and up: the register blocks of each direction.
    bool HasBlocks() const { return raw_ && version_ >= 1; }
    const std::uint8_t* GetControlBlock(int link) const { return dir_[link & 1].control.data(); }
    const std::uint8_t* GetStatusBlock(int link) const { return dir_[link & 1].status.data(); }

    int GetLinkWidth() const { return width_; }
    // Recorded packet trace: the trigger packet, relative to the first one.
    std::uint32_t GetTriggerPacket() const { return triggerPacket_; }
    int GetLinkOption() const { return 1; }
    // Raw files of version 2 and up: the word at offset 112 (twice the
    // usable trace size).
    std::uint32_t GetUsableSizeWord() const { return usableWord_; }
    // Recorded packet trace: the bytes of the packet records played
    // (packed symbols and 10-byte heads), as the upload carries them.
    std::uint64_t GetPlayedDataBytes() const { return playedBytes_; }
    // Recorded packet trace: the board's 304-byte trace header (first word 4).
    const std::array<std::uint8_t, kTraceHeaderImageSize>& GetTraceHeaderImage() const { return image_; }

    // Tests and the fuzzer keep the memories small.
    static void SetMemoryLimitForTesting(std::uint64_t bytes);
    static std::uint64_t MemoryLimit();

private:
    struct Direction {
        std::uint32_t memorySize = 0;
        std::uint32_t writePointer = 0;
        bool wrapped = false;
        std::uint32_t triggerWord = 0;
        bool triggerBit = false;
        std::uint64_t newestStamp = 0;
        std::uint32_t packets = 0;
        std::uint32_t amount = 0;        // raw version 3: bytes in the file
        std::uint32_t startOffset = 0;   // raw version 3: where they go
        std::uint64_t loaded = 0;        // bytes of the memory the file filled
        std::array<std::uint8_t, 48> control{};
        std::array<std::uint8_t, 1024> status{};
    };
    // One packet record of a recorded packet trace.
    struct Record {
        std::uint64_t offset = 0;     // of its 10-byte head
        std::uint64_t stamp = 0;
        std::uint32_t status = 0;     // record bytes 7-9
        std::uint32_t bytes = 0;      // packed symbol bytes
        std::uint32_t symbols = 0;    // the packet's own symbols (PAD not included)
        std::uint32_t entries = 0;    // trace memory entries it takes
        int link = 0;
    };
    // Where packet g of the played stream comes from: record g mod n of
    // pass floor(g / n) (g counts from the file's first record of pass 0).
    std::size_t RecordOf(std::int64_t g) const;
    std::int64_t PassOf(std::int64_t g) const;
    // Chooses the played packets for the depth (all records without one).
    bool ChoosePlay();

    bool ReadRawHeader();
    bool ReadPacketHeader();
    bool ReadRawMemories(CXmcLinkTrace& link1, CXmcLinkTrace& link0);
    bool ReadPacketMemories(CXmcLinkTrace& link1, CXmcLinkTrace& link0);
    // Reads up to n bytes at offset; returns how many were read.
    std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t n);
    std::uint64_t FileSize();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string error_;
    bool raw_ = false;
    int version_ = 0;
    int width_ = 0;
    std::uint32_t triggerPacket_ = 0;
    std::uint32_t usableWord_ = 0;
    Direction dir_[2];
    std::array<std::uint8_t, kTraceHeaderImageSize> image_{};
    std::vector<Record> records_;
    std::vector<std::uint8_t> data_;   // recorded packet trace: the file from its first record
    std::uint64_t dataStart_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint32_t depth_ = 0;
    std::uint32_t post_ = 0;
    std::int64_t playFirst_ = 0;      // stream number of the first packet played
    std::uint64_t playCount_ = 0;
    bool playTriggered_ = true;
    std::uint64_t passTicks_ = 0;     // how much later each pass lies, a multiple of 133 ticks
    std::uint32_t seqStep_[2] = {0, 0};   // TLP numbers each pass takes, per link
    std::uint64_t playedBytes_ = 0;
};
