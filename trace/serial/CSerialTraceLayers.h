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
// Layer lines and the data view hold packet indexes (packet number -
// FirstSavedPacket); the block table holds packet numbers.
//
// Thread safety: none of its own; the owner (the cache) builds under its
// packet lock and the views read under it.

#include "trace/serial/CPagedFillArray.h"
#include "trace/serial/ISerialPacketSource.h"
#include "trace/serial/SerialTraceFormat.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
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
    // Builds the layers of every packet of a file at once (the reference).
    bool RebuildLayers(const ISerialPacketSource& packets, const std::atomic<bool>* stop, std::string& error);

    // Pages of each layer kept plain (the rest packed): 2 MiB of layer
    // lines, 1 MiB of the data view at most.
    static constexpr std::size_t kPlainPages = 32;
    // (lines read as none until written: sizing commits no memory)
    using LayerLines = CPagedFillArray<_SerialRemap_T>;
    using DataLines = CPagedFillArray<std::uint32_t>;
    const LayerLines& GetLinkLayer() const { return link_; }
    const LayerLines& GetSplitLayer() const { return split_; }
    // Packet indexes; entries not used hold 0xFFFFFFFF.
    const DataLines& GetDataView() const { return data_; }
    bool GetAllTlps() const { return allTlps_; }
    // The PayLoad counter after the builds (raised when the list grew).
    std::uint32_t GetPayLoad() const { return payLoad_; }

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
    static bool IsDataViewKind(std::uint16_t kind);
    // The all-TLPs flag of a header's counters.
    static bool AllTlpsOf(const CSerialTraceFileHeader& header);

private:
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
    // handed on, and the lines it wrote, [begin, end).
    struct Placed {
        Carried in, out;
        std::uint64_t begin = 0, end = 0;
    };
    struct BlockState {
        bool built = false;
        Placed link, split;
    };

    static bool ScanLink(const PacketView& pv, std::uint32_t first, std::uint32_t end,
                         const Carried& in, const std::atomic<bool>* stop, Scan& scan);
    static bool ScanSplit(const PacketView& pv, std::uint32_t first, std::uint32_t end,
                          const Carried& in, const std::atomic<bool>* stop, Scan& scan);
    static Carried GuessIn(const PacketView& pv, Layer layer, std::uint32_t first, std::uint32_t end);
    bool PlaceBlock(const PacketView& pv, std::uint32_t block, const std::atomic<bool>* stop,
                    std::set<std::uint32_t>& work, std::string& error);
    void PlaceLayer(Layer layer, std::uint32_t block, Carried in, const Scan& scan,
                    std::set<std::uint32_t>& work);
    void BuildData(const PacketView& pv, std::uint32_t first, std::uint32_t end, std::uint64_t position);
    std::uint32_t BlockOfPacket(std::uint32_t index) const;

    LayerLines link_;
    LayerLines split_;
    DataLines data_;
    bool allTlps_ = false;
    std::uint32_t payLoad_ = 0;
    std::uint32_t packetCount_ = 0;
    // Per block: its end (packet index after it) and the prefix sums of its
    // predecessors' line counts.
    std::vector<std::uint32_t> blockEnd_;
    std::vector<std::uint64_t> linkBefore_, splitBefore_, dataBefore_;
    // Blocks built so far and where they placed their lines; blocks whose
    // scan wanted packets of a block not yet built (placed again when it is).
    std::vector<BlockState> state_;
    std::set<std::uint32_t> built_;
    std::map<std::uint32_t, std::set<std::uint32_t>> waiting_;
};
