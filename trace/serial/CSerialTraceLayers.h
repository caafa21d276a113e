#pragma once
// The layers of a serial trace behind its views: the link layer (a TLP
// with the ACK or NAK DLLP that acknowledges it), the split layer (a
// non-posted request with its completions, link groups inside) and the
// data view list (the TLPs that carry or return data). They are built per
// upload block, in positions computed from the block table's line counts,
// so blocks can arrive in any order (an upload's replies, an opened file's
// build from the view's block on); RebuildLayers builds them for a whole
// file at once, the reference the per-block build must equal. A block's
// lines begin after the slots of its packets whose lines earlier blocks
// write (link targets and chain elements carried in) and end with the
// lines its own packets write for later blocks' packets (carried out);
// a block is placed again when what its predecessor carries out changes
// or a packet its scan wanted arrives.
//
// Only the blocks' places stay in memory (per block and layer: the lines
// it begins and ends at, the packets it takes in from and hands on to its
// neighbours, its data view entries): a block's lines are made again from
// its packets when they are read, the same scan with the same packets
// taken in, and kept in a cache of the blocks read last (kCacheBytes at
// most), so the layers of a trace of any length cost memory by its
// blocks. RebuildLayers' lines, the reference, stay whole in memory.
//
// An opened file (every packet there) builds no block ahead: SetOnDemand
// places each block when a read first meets it, from the packets its
// predecessor hands on when that one is placed, else from a quiet point
// found before it (a packet no link group or split chain of earlier
// packets reaches past: the whole-file scan's state there is empty, so a
// scan from it gives what the block takes in), else block by block from
// the nearest placed one. The proof looks back a bounded window
// (kMaxReach packets by the blocks' reach summaries); CheckBlock, the
// file's background pass, confirms that no packet reaches farther (when
// one does, every block is placed again in order from the first).
//
// Layer lines and the data view hold packet indexes (packet number -
// FirstSavedPacket); the block table holds packet numbers.
//
// Thread safety: the builds and the block table go alone; reads of lines
// and sizes may come from several threads at once and beside a build (the
// block cache's lock guards what they read), and they read the packet
// source given to the last build (which must allow reads from several
// threads then).

#include "trace/serial/ISerialPacketSource.h"
#include "trace/serial/SerialPacketKind.h"
#include "trace/serial/SerialTraceFormat.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class CSerialTraceFileHeader;

class CSerialTraceLayers {
public:
    // Sizes the layers for a header (N + Link, N + Link + Split lines, the
    // data view PayLoad or, with the all-TLPs flag, TLP entries; all empty)
    // and takes the block table (packet numbers from firstSaved) for the
    // block positions. No block is built.
    void Reset(const CSerialTraceFileHeader& header, const std::vector<_SerialTraceIndexAndTime>& blocks);
    // Only the block positions of Reset (time and memory grow with the
    // blocks, not the packets): the layers stay empty, so their lines read
    // as none until a Reset layers object takes this one's place.
    void PlaceBlocks(const CSerialTraceFileHeader& header, const std::vector<_SerialTraceIndexAndTime>& blocks);

    // Builds the three layers for the packets of block (an index into the
    // block table given to Reset). packets must hold the block's packets;
    // packets after it are used when available. stop (may be null) is
    // tested after each packet: a set stop fails the block (error empty).
    // False with the text for a packet that cannot be read.
    // Blocks built before are placed again when their lines depend on this
    // one: those whose scan wanted its packets, and those after whose
    // lines move with theirs. Once every block is built, in any order and
    // of any size, the layers equal RebuildLayers'.
    bool BuildBlock(const ISerialPacketSource& packets, std::uint32_t block, const std::atomic<bool>* stop,
                    std::string& error);
    // An opened file whose packets are all there (packets, which must allow
    // reads from several threads): blocks are placed when read (after Reset).
    void SetOnDemand(const ISerialPacketSource& packets);
    bool IsOnDemand() const { return onDemand_; }
    // The background pass of an on-demand file, block by block: the
    // block's reach summary and data view entries. False with the text for
    // a packet that cannot be read.
    bool CheckBlock(std::uint32_t block, std::string& error);
    // The same with the block's packet table entries and link records read
    // by the caller (its own check of the entries takes the same read),
    // from the block's first packet on; those after the block, when given,
    // serve the link groups that end past it.
    bool CheckBlock(std::uint32_t block, const std::vector<_SerialTracePacketInfo>& infos,
                    const std::vector<_SerialFilter_T>& links, std::string& error);
    // CheckBlock in two steps, so that a pass may measure several blocks
    // at once (beside each other and the views) and keep their results in
    // block order: MeasureBlock reads the given records only (the block's
    // from its first packet on, those after it for the link groups that
    // end past it; a link group ending farther reads the packet source)
    // and changes nothing; KeepCheck keeps what it found (the block's reach
    // summary and data view entries). MeasureBlock is false with the text
    // for a packet that cannot be read, false without one for records that
    // do not cover the block.
    struct BlockCheck {
        std::uint64_t reach = 0;         // the farthest packet the block's marks reach
        std::uint64_t dataEntries = 0;   // its TLPs the data view lists
        bool longReach = false;          // a packet reaching past kMaxReach
    };
    bool MeasureBlock(std::uint32_t block, const std::vector<_SerialTracePacketInfo>& infos,
                      const std::vector<_SerialFilter_T>& links, BlockCheck& check, std::string& error) const;
    // The same over the records as the file stores them: count packet
    // table entries (_SerialTracePacketInfo::kSize bytes each) at infoBytes
    // and as many link records (_SerialFilter_T::kSize bytes) at linkBytes.
    bool MeasureBlock(std::uint32_t block, const std::uint8_t* infoBytes, const std::uint8_t* linkBytes,
                      std::uint32_t count, BlockCheck& check, std::string& error) const;
    void KeepCheck(std::uint32_t block, const BlockCheck& check);
    // How far a packet's marks may reach on (link distances, split steps
    // with what their link group adds): the quiet point proof's window.
    static constexpr std::uint64_t kMaxReach = std::uint64_t(1) << 17;
    // How far before a block its quiet point is looked for.
    static constexpr std::uint32_t kQuietSearch = 4096;
    // Other windows for the layers placed after (tests: small ones let small
    // traces fail proofs and reach past them; 0, 0 gives the above again).
    static void SetWindowsForTesting(std::uint64_t maxReach, std::uint32_t quietSearch);
    // Blocks placed so far (link and split) and those placed from a quiet
    // point; true once a packet reaching past kMaxReach was found.
    std::uint32_t GetPlacedBlockCount() const;
    std::uint32_t GetQuietPlacements() const;
    bool HasLongReach() const;

    // Builds the layers of every packet of a file at once (the reference).
    bool RebuildLayers(const ISerialPacketSource& packets, const std::atomic<bool>* stop, std::string& error);

    // The bytes of block lines the cache keeps at most (the block read
    // last always stays).
    static constexpr std::size_t kCacheBytes = std::size_t(4) << 20;
    void SetCacheBytes(std::size_t bytes);
    // The limit of the layers made after (tests; 0 gives kCacheBytes again).
    static void SetDefaultCacheBytesForTesting(std::size_t bytes);
    // The bytes of block lines cached now.
    std::size_t CachedBytes() const;

    // A layer's lines as an array (read-only; a line no block holds reads
    // as none: {0, -1} in the layers, 0xFFFFFFFF in the data view).
    // A view stays good while its layers object lives and is not moved.
    template <class T>
    class Lines {
    public:
        std::size_t size() const { return owner_->SizeOf(kind_); }
        bool empty() const { return size() == 0; }
        T operator[](std::size_t i) const;
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = T;
            using difference_type = std::ptrdiff_t;
            using pointer = const T*;
            using reference = T;
            const_iterator() = default;
            const_iterator(const Lines* lines, std::size_t i) : lines_(lines), i_(i) {}
            T operator*() const { return (*lines_)[i_]; }
            const_iterator& operator++()
            {
                ++i_;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++i_;
                return before;
            }
            bool operator==(const const_iterator& other) const { return i_ == other.i_; }

        private:
            const Lines* lines_ = nullptr;
            std::size_t i_ = 0;
        };
        const_iterator begin() const { return const_iterator(this, 0); }
        const_iterator end() const { return const_iterator(this, size()); }
        // A copy of the lines (tests and references compare vectors).
        operator std::vector<T>() const { return std::vector<T>(begin(), end()); }
        bool operator==(const std::vector<T>& other) const
        {
            if (other.size() != size())
                return false;
            for (std::size_t i = 0; i < other.size(); ++i)
                if (!((*this)[i] == other[i]))
                    return false;
            return true;
        }

    private:
        friend class CSerialTraceLayers;
        Lines(const CSerialTraceLayers* owner, int kind) : owner_(owner), kind_(kind) {}
        const CSerialTraceLayers* owner_;
        int kind_;
    };
    using LayerLines = Lines<_SerialRemap_T>;
    using DataLines = Lines<std::uint32_t>;
    LayerLines GetLinkLayer() const { return LayerLines(this, kLinkKind); }
    LayerLines GetSplitLayer() const { return LayerLines(this, kSplitKind); }
    // Packet indexes; entries not used hold 0xFFFFFFFF.
    DataLines GetDataView() const { return DataLines(this, kDataKind); }
    // Lines [first, first + count) of the link or split layer appended to
    // out (one lock and one block look-up per block); false past the layer.
    bool CopyLines(bool split, std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out) const;
    bool GetAllTlps() const { return allTlps_; }
    // The PayLoad counter after the builds (raised when the list grew).
    std::uint32_t GetPayLoad() const;
    // True when building the block places it alone (its predecessor is
    // built, its successor not, no built block waits for it): readers
    // beside that build see each layer of the block placed or not, never
    // other blocks moving. (The builder's question: no lock.)
    bool IsBuildOfItsOwn(std::uint32_t block) const;

    // First line of a block in each layer.
    std::uint64_t GetLinkPosition(std::uint32_t block) const;
    std::uint64_t GetSplitPosition(std::uint32_t block) const;
    std::uint64_t GetDataPosition(std::uint32_t block) const;
    // Packet index range [first, end) of a block.
    std::uint32_t GetBlockFirst(std::uint32_t block) const;
    std::uint32_t GetBlockEnd(std::uint32_t block) const;
    std::uint32_t GetBlockCount() const { return static_cast<std::uint32_t>(blockEnd_.size()); }

    // A TLP of a kind the data view always lists (others only with the
    // all-TLPs flag).
    static bool IsDataViewKind(std::uint16_t kind)
    {
        const int c = serialkind::KindCode(kind);
        return serialkind::IsTlp(kind) && (c == 5 || c == 6 || c == 8 || c == 10 || c == 12 || (c >= 13 && c <= 18));
    }
    // A packet the data view lists (with the all-TLPs flag or not).
    static bool IsDataViewEntry(std::uint16_t kind, bool allTlps)
    {
        return serialkind::IsTlp(kind) && (allTlps || IsDataViewKind(kind));
    }
    // The all-TLPs flag of a header's counters.
    static bool AllTlpsOf(const CSerialTraceFileHeader& header);

private:
    static constexpr int kLinkKind = 0;
    static constexpr int kSplitKind = 1;
    static constexpr int kDataKind = 2;
    struct PacketView;
    // Packets whose lines an earlier packet's lines hold (link targets,
    // chain elements), each with its count of lines, in packet order.
    using Carried = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Lines of one layer for the packets [first, end), the whole-file rule
    // with the packets carried in (those of [first, N) whose lines earlier
    // packets write); out: those of [end, N) after the block.
    struct Scan {
        std::vector<_SerialRemap_T> lines;
        Carried out;
    };
    enum class Layer { Link, Split };
    // Where a built block placed one layer: the packets it took in, those it
    // handed on, and the lines it holds, [begin, end), the scan's first
    // line at want.
    struct Placed {
        Carried in, out;
        std::uint64_t want = 0, begin = 0, end = 0;
    };
    // (a block's places live apart from its state, made when it is
    // placed: the state of every block stays a few words)
    struct Places {
        Placed link, split;
    };
    struct BlockState {
        bool built = false;
        bool dataPlaced = false;   // (on demand: its data view entries)
        // The data view entries its build wrote from GetDataPosition (at
        // most its packets), and when (the later write of an entry holds).
        std::uint32_t dataCount = 0;
        std::uint64_t dataSeq = 0;
        std::unique_ptr<Places> places;
        Placed& Link() { return Made().link; }
        Placed& Split() { return Made().split; }
        const Placed& Link() const { return places ? places->link : None(); }
        const Placed& Split() const { return places ? places->split : None(); }
        Places& Made()
        {
            if (!places)
                places = std::make_unique<Places>();
            return *places;
        }
        static const Placed& None()
        {
            static const Placed none;
            return none;
        }
    };
    // The cache of block lines read last (its own lock: reads come from
    // several threads); key: block * 3 + kind.
    struct CachedBlock {
        std::uint64_t key = 0;
        std::uint64_t begin = 0;   // the first line or entry it holds
        std::vector<_SerialRemap_T> lines;
        std::vector<std::uint32_t> data;
        std::size_t Bytes() const { return lines.size() * sizeof(_SerialRemap_T) + data.size() * 4 + 64; }
    };
    struct BlockCache {
        std::mutex lock;
        std::list<CachedBlock> recent;   // most recent first
        std::unordered_map<std::uint64_t, std::list<CachedBlock>::iterator> byKey;
        std::size_t bytes = 0;
        std::size_t limit = DefaultCacheBytes();
    };
    static std::size_t DefaultCacheBytes();
    static std::uint64_t MaxReach();
    static std::uint32_t QuietSearch();

    static bool ScanLink(const PacketView& pv, std::uint32_t first, std::uint32_t end,
                         const Carried& in, const std::atomic<bool>* stop, Scan& scan);
    static bool ScanSplit(const PacketView& pv, std::uint32_t first, std::uint32_t end,
                          const Carried& in, const std::atomic<bool>* stop, Scan& scan);
    static Carried GuessIn(const PacketView& pv, Layer layer, std::uint32_t first, std::uint32_t end);
    bool PlaceBlock(const PacketView& pv, std::uint32_t block, const std::atomic<bool>* stop,
                    std::set<std::uint32_t>& work, std::string& error);
    void PlaceLayer(Layer layer, std::uint32_t block, Carried in, const Scan& scan,
                    std::set<std::uint32_t>& work);
    void BuildData(const PacketView& pv, std::uint32_t block);
    void BuildDataLocked(const PacketView& pv, std::uint32_t block);
    // (the block's data view entries placed from the count of its TLPs
    // the view lists)
    void PlaceDataLocked(std::uint32_t block, std::uint64_t entries);
    template <class Records>
    bool Measure(std::uint32_t block, const Records& records, BlockCheck& check, std::string& error) const;

    // On demand (the cache's lock held; reads place what they meet).
    static std::uint64_t ReachOf(const PacketView& pv, std::uint32_t e, bool& ok);
    bool EnsurePlaced(std::uint32_t block);
    bool EnsureData(std::uint32_t block);
    bool EnsureReach(std::uint32_t block, std::uint64_t& reach);
    bool QuietIn(std::uint32_t block, Carried& link, Carried& split);
    bool PlaceOwn(std::uint32_t block, Carried link, Carried split);
    void PlaceExact(Layer layer, std::uint32_t block, Carried in, const Scan& scan);
    void EnsureAroundLine(int kind, std::uint64_t line);
    void EnsureAroundEntry(std::uint64_t entry);
    std::uint32_t BlockAtLine(int kind, std::uint64_t line) const;
    void DropPlacements();
    CSerialTraceLayers* Mutable() const { return const_cast<CSerialTraceLayers*>(this); }
    std::uint32_t BlockOfPacket(std::uint32_t index) const;
    bool IsDataOverflow(std::uint32_t block) const;

    // Reads of the lines (Lines).
    std::size_t SizeOf(int kind) const;
    _SerialRemap_T LayerLineAt(int kind, std::uint64_t line) const;
    std::uint32_t DataEntryAt(std::uint64_t entry) const;
    // The cached lines of a block (made from its packets when not cached;
    // the cache's lock held); null when its packets cannot be read.
    const CachedBlock* CachedLines(std::uint32_t block, int kind) const;
    bool MakeLines(std::uint32_t block, int kind, CachedBlock& out) const;
    // (the cache's lock held)
    void DropCached(std::uint32_t block, int kind);
    void Evict() const;
    void ClearCacheLocked();
    void ClearCache();

    const ISerialPacketSource* source_ = nullptr;   // of the last build
    bool whole_ = false;   // RebuildLayers' lines held whole
    std::vector<_SerialRemap_T> wholeLink_, wholeSplit_;
    std::vector<std::uint32_t> wholeData_;
    std::uint64_t linkSize_ = 0, splitSize_ = 0, dataSize_ = 0;
    bool allTlps_ = false;
    std::uint32_t payLoad_ = 0;
    std::uint32_t packetCount_ = 0;
    // Per block: its end (packet index after it) and the prefix sums of its
    // predecessors' line counts (u32 sums, as the file's counts add up).
    std::vector<std::uint32_t> blockEnd_;
    std::vector<std::uint32_t> linkBefore_, splitBefore_, dataBefore_;
    // Blocks built so far and where they placed their lines; blocks whose
    // scan wanted packets of a block not yet built (placed again when it is).
    std::vector<BlockState> state_;
    std::set<std::uint32_t> built_;
    std::map<std::uint32_t, std::set<std::uint32_t>> waiting_;
    // The placed blocks of each layer by their first line (non-empty
    // ones), and of the data view by their first entry (those within
    // their own counts; the others, of damaged files, in dataOverflow_).
    std::map<std::uint64_t, std::uint32_t> linkAt_, splitAt_, dataAt_;
    std::set<std::uint32_t> dataOverflow_;
    std::uint64_t dataSeq_ = 0;
    // On demand: per block the farthest packet its packets' marks reach
    // (kReachUnknown until read), the placements from a quiet point.
    static constexpr std::uint64_t kReachUnknown = ~std::uint64_t(0);
    bool onDemand_ = false;
    bool longReach_ = false;
    std::vector<std::uint64_t> blockReach_;
    std::uint32_t placedCount_ = 0, quietPlacements_ = 0;
    std::unique_ptr<BlockCache> cache_ = std::make_unique<BlockCache>();
};

template <class T>
T CSerialTraceLayers::Lines<T>::operator[](std::size_t i) const
{
    if constexpr (std::is_same_v<T, std::uint32_t>)
        return owner_->DataEntryAt(i);
    else
        return owner_->LayerLineAt(kind_, i);
}
