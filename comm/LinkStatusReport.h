#pragma once
// The PCI Express link status reply: its reader, the one register report
// that the link status dialog and the problem report both print (with the
// options where they differ), and the link view's decoding of the reply.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace linkstatus {

// The two register blocks of a HOST_CMD_READ_LINK_STATUS payload: n, then
// n/2 bytes upstream and n/2 bytes downstream from 4 + n/2. Each block holds
// only the bytes of its place that the payload has (the downstream one is
// empty when the payload ends inside the upstream one).
struct Reply {
    std::vector<std::uint8_t> upstream, downstream;
    // The register at a byte offset of a block; nullopt outside it.
    static std::optional<std::uint32_t> Register(const std::vector<std::uint8_t>& block, std::uint32_t offset);
};
// nullopt for a payload shorter than its count word.
std::optional<Reply> ReadReply(const std::uint8_t* payload, std::size_t length);

inline constexpr std::uint32_t kReportEnd = 952;   // offsets 0x000-0x3B4

struct Options {
    bool showAll = false;              // reserved and debug rows, lanes beyond the count
    bool closeAtLaneCount = true;      // without show-all a lane table closes after the last lane
    bool strikeAbsentLanes = true;     // with show-all, lanes beyond the count strike out their address
    bool loopbackRow = false;          // "Loopback for lanes 0-7" in the general table
    static Options Dialog(bool showAll) { return {showAll, true, true, showAll}; }
};

struct Line {
    std::string text;
    bool bold = false, underline = false;
    bool headerBackground = false, rowBackground = false;
    bool strikeAddress = false;        // characters 2 to 11
};

// laneCount: the link width, 0 taken as 8, at most 8.
std::vector<Line> BuildReport(const Reply& reply, int laneCount, const Options& options);
// Lines whose text differs from the line at the same index of the previous report.
std::vector<bool> ChangedLines(const std::vector<Line>& previous, const std::vector<Line>& current);
// "xxxxxxxx" with the lowest laneCount characters (right-most first) from the value's bits.
std::string LaneBits(std::uint32_t value, int laneCount);

// The link view.
enum class Order { Unknown, Normal, Reversed, NeedsTraining };
enum class Scrambling { Unknown, Rev10, Rev10a, NeedsTraining };
struct View {
    int width = 0;                     // 1, 2, 4, 8; 0 not detected
    Order upstreamOrder = Order::Unknown, downstreamOrder = Order::Unknown;
    // Polarity: a visible check per lane, its state, and the group text state.
    bool upstreamLaneVisible[8] = {}, downstreamLaneVisible[8] = {};
    std::uint8_t upstreamPolarity = 0, downstreamPolarity = 0;
    Order upstreamPolarityText = Order::Unknown, downstreamPolarityText = Order::Unknown;   // Normal: text hidden
    Scrambling scrambling = Scrambling::Unknown;
};
View DecodeView(const Reply& reply);
const char* OrderText(Order order);          // "Unknown", "Lanes in Normal Order", ...
const char* ScramblingText(Scrambling s);

} // namespace linkstatus
