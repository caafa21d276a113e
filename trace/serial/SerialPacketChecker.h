#pragma once
// The CRC and sequence number check of a range of serial trace packets. The
// view's verification (texts of the status log, progress from the first
// packet) and the trace check dialog (its own sequence texts, progress
// counting the packet read, a packet not there yet read again) share it;
// the style picks the texts and rules.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// What the check needs of one packet.
struct SerialCheckPacket {
    std::uint16_t flags = 0;      // packet kind word: class in bits 8..11 (TLP 0x200), bit 12 upstream
    std::uint16_t sequence = 0;   // 12-bit sequence number of a TLP
    bool crcBad = false;          // a CRC of the packet is wrong
};

class ISerialCheckSource {
public:
    virtual ~ISerialCheckSource() = default;
    // Packet index 0 .. count - 1; false when it cannot be read.
    virtual bool ReadCheckPacket(std::uint32_t index, SerialCheckPacket& out) = 0;
    // True while the packet may still arrive (the trace still uploads).
    virtual bool MayArrive(std::uint32_t index) { (void)index; return false; }
};

class SerialPacketChecker {
public:
    enum class Style { View, Dialog };
    static constexpr int kMaxLines = 100;
    static constexpr std::uint16_t kClassMask = 0x0F00;
    static constexpr std::uint16_t kClassTlp = 0x0200;
    static constexpr std::uint16_t kUpstream = 0x1000;

    struct Range {
        std::int64_t first = 0;         // lines, counted from the trigger packet
        std::int64_t last = -1;         // below first: the whole trace
        std::uint32_t trigger = 0;      // trigger packet index
        std::uint32_t count = 0;        // packets in the trace
        bool checkCrc = true;
        bool checkSequence = true;
        bool storeQualified = false;    // no sequence check, no sequence summary
    };
    struct Result {
        bool errors = false;            // any CRC or sequence error
        bool summary = false;           // the summary was written
        bool stopped = false;
        int crcErrors = 0;
        int sequenceErrors = 0;
        std::uint32_t packetsRead = 0;
    };
    // colour: 0 default, 2 red.
    using LineSink = std::function<void(int colour, const std::string& text)>;
    using ProgressSink = std::function<void(int percent)>;

    explicit SerialPacketChecker(Style style) : style_(style) {}
    // Lines as they are found; progress only when it changes. stop (may be
    // null) is read before each packet and while a read is repeated.
    Result Run(ISerialCheckSource& source, const Range& range, const LineSink& line, const ProgressSink& progress,
               const std::atomic<bool>* stop = nullptr) const;

    // Whole trace as lines: -trigger .. count - trigger - 1.
    static std::int64_t FirstLine(std::uint32_t trigger) { return -std::int64_t(trigger); }
    static std::int64_t LastLine(std::uint32_t trigger, std::uint32_t count)
    {
        return std::int64_t(count) - std::int64_t(trigger) - 1;
    }
    // A line limited to the trace's range (an empty trace gives the first line).
    static std::int64_t ClampLine(std::int64_t line, std::uint32_t trigger, std::uint32_t count);

private:
    Style style_;
};
