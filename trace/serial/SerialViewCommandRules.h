#pragma once
// Rules of the serial trace view's position and display commands that do
// not need the windows: zoom steps, the absolute-time-zero checks and the
// bookmark steps, the bookmark mirrors over the five sets, the split
// completion moves and the enabling table of the view's commands.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CSerialTrace;

namespace serialview {

inline constexpr int kZoomMin = 40;
inline constexpr int kZoomMax = 180;
inline constexpr int kZoomStep = 20;
inline constexpr std::int64_t kAbsTimeAsRecorded = -2;
inline constexpr const char* kNoBookmarksText = "Warning: No bookmarks defined";
inline constexpr const char* kTriggerOutsideText = "Warning: Trigger line is outside trace";

// Zoom In (in) or Out: by 20 within 40..180.
int ZoomStep(int zoom, bool in);
bool ZoomEnabled(int zoom, bool in);

// The checks of 34309 (first packet), 34311 (trigger packet) and 34313 (as recorded).
struct AbsTimeChecks {
    bool first = false;
    bool trigger = false;
    bool recorded = false;
};
AbsTimeChecks AbsTimeZeroChecks(std::int64_t absTimeZero, std::int64_t triggerPacket);

// Next (forward) or previous bookmark from the current row among the sorted
// rows; past the last (first) it wraps. None without bookmarks.
std::optional<std::int64_t> StepBookmark(const std::vector<std::int64_t>& rows, std::int64_t current, bool forward);

// ---- Bookmark sets: 0 link layer, 1 packet layer, 2 split layer, 3 data, 4 lane.
inline constexpr int kLinkSet = 0, kPacketSet = 1, kSplitSet = 2, kDataSet = 3, kLaneSet = 4, kSetCount = 5;
// The set of a display (view type 1 packet with layer 0 packet, 1 split,
// 2 link; 3 data; 4 lane).
int BookmarkSetOf(int viewType, int layer);
// n of the mirror row in the link or split set for a bookmarked row of the
// packet display with its transaction kind (from another display: link 1, split 2).
int MirrorOrdinal(int targetSet, int kind, bool fromPacketDisplay);

// The rows of a packet in each set: set 1 the packet, 3 its data row (none
// without one), 4 its first lane row, 0 and 2 its n-th row in that layer.
class IBookmarkMirrorRows {
public:
    virtual ~IBookmarkMirrorRows() = default;
    virtual std::optional<std::int64_t> MirrorRow(int set, std::int64_t packet, int n) = 0;
};

struct BookmarkOp {
    int set = 0;
    std::int64_t row = 0;
    bool add = false;
    bool operator==(const BookmarkOp& o) const { return set == o.set && row == o.row && add == o.add; }
};
// What a toggle at a row of sourceSet (its packet, its transaction kind)
// that added or removed the bookmark does to the other sets.
std::vector<BookmarkOp> ToggleMirrorOps(int sourceSet, std::int64_t packet, int kind, bool added,
                                        IBookmarkMirrorRows& rows);

using BookmarkMarks = std::map<std::int64_t, std::optional<std::string>>;
// The five sets rebuilt from the bookmarks of the display of sourceSet
// (after the bookmark dialog): a packet-display bookmark with a text goes
// to the n-th row of its packet in the other layers, one without to row 0.
std::array<BookmarkMarks, kSetCount> RebuildBookmarkSets(int sourceSet, const BookmarkMarks& marks,
                                                         const std::function<std::int64_t(std::int64_t)>& rowToPacket,
                                                         const std::function<int(std::int64_t)>& rowKind,
                                                         IBookmarkMirrorRows& rows);

// ---- Split completions.
struct SplitEntry {
    std::uint16_t forward = 0;    // distance to the packet's completion
    std::uint16_t backward = 0;   // distance back to its request
    bool tlp = false;
};
using SplitReader = std::function<std::optional<SplitEntry>(std::int64_t packet)>;
// The split entries of a trace's packets (its link records and packet classes).
SplitReader TraceSplitReader(CSerialTrace& trace);
inline constexpr const char* kNoNextSplitText = "No next split completion!";
inline constexpr const char* kNoPreviousSplitText = "No previous split completion!";
// The packet Next (forward) or Previous Split Completion goes to from
// packet, among count packets; none (the message) when nothing is found.
// An unreadable packet ends a scan. A scan counts the packets it has read
// in done and ends without a result once stop is set.
std::optional<std::int64_t> StepSplitCompletion(const SplitReader& read, std::int64_t packet, std::int64_t count,
                                                bool forward, const std::atomic<bool>* stop = nullptr,
                                                std::atomic<std::int64_t>* done = nullptr);
// How many packets that scan reads at most (for its progress).
std::int64_t SplitScanLength(std::int64_t packet, std::int64_t count, bool forward);

// ---- Enabling and checking of the view's commands.
struct ViewCommandState {
    bool ready = false;
    int viewType = 1;
    int layer = 0;
    bool storeQualified = false;
    int zoom = 100;
    int activeMarker = 0;
    bool wordWrap = false;
    bool synchronize = true;
    std::int64_t absTimeZero = -1;
    std::int64_t triggerPacket = 0;
    bool countingOffered = false;
};
struct CommandUi {
    bool known = false;
    bool enabled = false;
    bool checked = false;
};
CommandUi ViewCommandUi(unsigned id, const ViewCommandState& s);

}  // namespace serialview
