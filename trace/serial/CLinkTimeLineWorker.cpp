/*
 * Turns packet records into a picture on a worker thread. Paint stores the wanted request and
 * wakes Run, whose Calculate walks the records, counts packet ends per pixel column and then draws
 * either bars or single boxes; a later Paint copies the result. The first walk after an attach may
 * also build checkpoints, which let later walks start near the view. Where locks nest, calcLock_
 * is taken before requestLock_ or tooltipLock_, and new code must keep that order.
 */
#include "trace/serial/CLinkTimeLineWorker.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr unsigned kRedrawSlot = 1;
constexpr std::uint32_t kChunk = 65536;
constexpr int kTop = 16;
constexpr std::uint32_t kBlack = 0xFF000000u;

std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

// Reads the records in chunks: Get(i) and Next(i) for i walking upwards.
class RecordCursor {
public:
    RecordCursor(const ILinkPacketRecords& records, std::uint32_t count, std::uint32_t firstOffset,
                 std::uint32_t dataSize)
        : records_(records), count_(count), firstOffset_(firstOffset), dataSize_(dataSize)
    {
    }
    // false when the records cannot be read.
    bool Load(std::uint32_t i)
    {
        // A buffered record counts as loaded only if its successor is buffered too, or if it is
        // the last of all, because Next reads the successor's offset.
        if (i >= first_ && i < first_ + loaded_ && (i + 1 < first_ + loaded_ || first_ + loaded_ == count_))
            return true;
        // One record more than a chunk is read as look-ahead. With 100000 records, Load(0) reads
        // 65537 and Ready gives 65536; Load(65536) then reads the remaining 34464 and Ready gives
        // 100000. The caller keeps i below count_, or the subtraction wraps.
        const std::uint32_t n = std::min(kChunk + 1, count_ - i);
        buffer_.resize(n);
        if (!records_.Read(i, n, buffer_.data())) {
            // The buffer was already resized, so the old range no longer describes it; zero makes
            // the next Load read again.
            loaded_ = 0;
            return false;
        }
        first_ = i;
        loaded_ = n;
        return true;
    }
    // After Load(i): the end of the packets Get and Next answer without another load.
    std::uint32_t Ready() const { return first_ + loaded_ == count_ ? count_ : first_ + loaded_ - 1; }
    const _SerialTracePacketInfo& Get(std::uint32_t i) const { return buffer_[i - first_]; }
    std::uint32_t Next(std::uint32_t i) const
    {
        // A packet ends where the next one begins; the last ends with the trace data, counted from
        // the first packet's offset.
        return i + 1 < count_ ? buffer_[i + 1 - first_].Offset : firstOffset_ + dataSize_;
    }

private:
    const ILinkPacketRecords& records_;
    std::uint32_t count_;
    std::uint32_t firstOffset_;
    std::uint32_t dataSize_;
    std::vector<_SerialTracePacketInfo> buffer_;
    std::uint32_t first_ = 0;
    std::uint32_t loaded_ = 0;
};

void VLine(CLinkTimeLineWorker::Picture& p, int x, int y0, int y1, std::uint32_t colour)
{
    // A column outside the picture is dropped and the rows are clipped, so callers may pass shapes
    // that overhang it. y1 is exclusive.
    if (x < 0 || x >= p.width)
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, p.height);
    for (int y = y0; y < y1; ++y)
        p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = colour;
}

void HLine(CLinkTimeLineWorker::Picture& p, int x0, int x1, int y, std::uint32_t colour)
{
    if (y < 0 || y >= p.height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, p.width);
    for (int x = x0; x < x1; ++x)
        p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = colour;
}

// A dotted line: every other pixel from the top.
void DottedVLine(CLinkTimeLineWorker::Picture& p, int x)
{
    if (x < 0 || x >= p.width)
        return;
    for (int y = 0; y < p.height; y += 2)
        p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = kBlack;
}

// Rows [top, bottom): the hatch (lines rising to the right every 8 pixels)
// inside, the outline around [left, right).
void HatchedBox(CLinkTimeLineWorker::Picture& p, int left, int right, int top, int bottom, std::uint32_t colour)
{
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x)
            if ((x + y) % 8 == 0)
                p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = colour;
    HLine(p, left, right, top, colour);
    HLine(p, left, right, bottom - 1, colour);
    VLine(p, left, top, bottom, colour);
    VLine(p, right - 1, top, bottom, colour);
}

} // namespace

CLinkTimeLineWorker::CLinkTimeLineWorker(std::function<void()> onFinished)
    : CBasicThread("qb-timeline"), onFinished_(std::move(onFinished))
{
    // Started from the body, when the members that the thread uses have been constructed.
    Start(this);
}

CLinkTimeLineWorker::~CLinkTimeLineWorker()
{
    // The abort shortens a running calculation and taking the lock waits for it to let go. The
    // thread must have ended before this destructor returns, since it uses members that are
    // destroyed next.
    abort_.store(1);
    {
        std::lock_guard<std::mutex> guard(calcLock_);
    }
    StopAndWait();
}

bool CLinkTimeLineWorker::Init()
{
    try {
        redraw_ = plat::Event::Create(false, false);
    } catch (const std::exception&) {
        return false;
    }
    return SetHandle(kRedrawSlot, redraw_);
}

int CLinkTimeLineWorker::Run()
{
    while (!IsStopRequested()) {
        const int r = WaitTable(plat::kInfinite);
        // Any wait result but the redraw slot ends the thread, and a stop that arrives together
        // with a redraw wins over it.
        if (r != int(kRedrawSlot) || IsStopRequested())
            break;
        Calculate();
    }
    return 0;
}

void CLinkTimeLineWorker::Attach(Input input)
{
    // Set before locking, so that a running calculation gives up at its next check instead of
    // holding the caller for a full walk.
    abort_.store(1);
    std::lock_guard<std::mutex> guard(calcLock_);
    input_ = std::move(input);
    checkpoints_.Clear();
    havePicture_ = false;
    picture_ = {};
    packetsInView_.store(-1);
    {
        std::lock_guard<std::mutex> r(requestLock_);
        calculatedValid_ = false;
        // Without records or with a zero span the worker counts as detached, and Paint then asks
        // for nothing.
        attached_ = input_.records != nullptr && input_.span != 0;
    }
}

void CLinkTimeLineWorker::Detach()
{
    abort_.store(1);
    std::lock_guard<std::mutex> guard(calcLock_);
    input_ = {};
    checkpoints_.Clear();
    havePicture_ = false;
    picture_ = {};
    packetsInView_.store(-1);
    {
        std::lock_guard<std::mutex> r(requestLock_);
        calculatedValid_ = false;
        attached_ = false;
    }
    // Tooltip areas belong to the old trace's packets, so they go together with its picture.
    std::lock_guard<std::mutex> t(tooltipLock_);
    areas_.clear();
}

bool CLinkTimeLineWorker::IsAttached() const
{
    std::lock_guard<std::mutex> r(requestLock_);
    return attached_;
}

void CLinkTimeLineWorker::SetColours(const std::array<std::uint32_t, 5>& classColours, std::uint32_t windowColour)
{
    std::lock_guard<std::mutex> r(requestLock_);
    classColours_ = classColours;
    windowColour_ = windowColour;
    // The colours are not part of the request, so an equal request would otherwise go on copying
    // the picture in the old colours.
    calculatedValid_ = false;
}

void CLinkTimeLineWorker::Invalidate()
{
    std::lock_guard<std::mutex> r(requestLock_);
    calculatedValid_ = false;
}

void CLinkTimeLineWorker::SetCalculationHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(calcLock_);
    hook_ = std::move(hook);
}

bool CLinkTimeLineWorker::IsIdle()
{
    // The lock is released again on return, so the answer is only a snapshot.
    std::unique_lock<std::mutex> lock(calcLock_, std::try_to_lock);
    return lock.owns_lock();
}

std::size_t CLinkTimeLineWorker::CheckpointCount()
{
    std::lock_guard<std::mutex> guard(calcLock_);
    return checkpoints_.Size();
}

bool CLinkTimeLineWorker::FindArea(int x, int y, linktime::TooltipArea& out)
{
    // The box pass holds this lock for its whole walk; trying it keeps a mouse move from waiting,
    // at the price of no tooltip meanwhile.
    std::unique_lock<std::mutex> lock(tooltipLock_, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    for (const linktime::TooltipArea& a : areas_)
        if (a.Contains(x, y)) {
            out = a;
            return true;
        }
    return false;
}

CLinkTimeLineWorker::PaintResult CLinkTimeLineWorker::Paint(const Request& request, Picture* out)
{
    bool differs = false;
    {
        std::lock_guard<std::mutex> r(requestLock_);
        if (!attached_)
            return PaintResult::Detached;
        // Compares with the request last taken up by the worker, not the one last asked for, so a
        // request passed over during a build still differs at the next Paint.
        differs = !(calculatedValid_ && calculated_ == request);
        request_ = request;
    }
    std::unique_lock<std::mutex> lock(calcLock_, std::try_to_lock);
    if (differs) {
        if (!lock.owns_lock()) {
            if (IsBuilding())
                return PaintResult::Building;
            // The running calculation draws an outdated view. It is aborted, and the lock is
            // waited for so that its end cannot be confused with the new request.
            abort_.store(1);
            lock.lock();
        }
        redraw_->Set();
        return PaintResult::Requested;
    }
    if (!lock.owns_lock())
        return PaintResult::Busy;
    // The request was taken up but its calculation was aborted, so no picture exists and it has to
    // be asked for again.
    if (!havePicture_) {
        {
            std::lock_guard<std::mutex> r(requestLock_);
            calculatedValid_ = false;
        }
        redraw_->Set();
        return PaintResult::Requested;
    }
    if (out)
        *out = picture_;
    return PaintResult::Copied;
}

void CLinkTimeLineWorker::Calculate()
{
    // Clears the abort that ended the previous calculation; left set, it would end this one at its
    // first check.
    abort_.store(0);
    Request request;
    std::array<std::uint32_t, 5> colours{};
    std::uint32_t window = 0;
    bool same = false;
    {
        std::lock_guard<std::mutex> r(requestLock_);
        if (!attached_ || request_.zoom == 0.0 || request_.width <= 0 || request_.height <= 0)
            return;
        request = request_;
        colours = classColours_;
        window = windowColour_;
        same = calculatedValid_ && calculated_ == request;
        // Marked as calculated before the work starts, so that a Paint of the same request
        // meanwhile reports Busy rather than aborting its own calculation.
        calculated_ = request;
        calculatedValid_ = true;
    }
    bool aborted = false;
    {
        std::unique_lock<std::mutex> guard(calcLock_);
        // Detached meanwhile, or the picture of this request is there already.
        if (!input_.records || input_.span == 0 || (same && havePicture_))
            return;
        const linktime::TraceFacts& facts = input_.facts;
        // View start and span are multiplied by the lane factor, the same factor the packet clock
        // is given, so that packet times and the view share one scale.
        const std::uint32_t f = linktime::LaneFactor(facts.linkWidth);
        linktime::Mapping map;
        map.width = request.width;
        map.viewStartC = request.viewStart * f;
        map.spanC = input_.span * f;
        map.zoom = request.zoom;
        const int edge = map.Edge();
        // Eight rows share the height below the top margin: four upstream, then four downstream. A
        // height of 176 gives (176 - 16) / 8 = 20 pixels a row.
        const int c = (request.height - kTop) / 8;
        {
            std::lock_guard<std::mutex> t(tooltipLock_);
            areas_.clear();
        }
        Picture pic;
        pic.width = request.width;
        pic.height = request.height;
        pic.pixels.assign(std::size_t(pic.width) * std::size_t(pic.height), Opaque(window));
        DottedVLine(pic, 5);
        DottedVLine(pic, pic.width - 5);

        const ILinkPacketRecords& records = *input_.records;
        const std::uint32_t n = records.GetCount();
        int count = 0;
        // When this is false the calculation still succeeds, with a picture of background and
        // dotted lines and a count of 0.
        const bool drawable = linktime::IsDrawableWidth(facts.linkWidth) && edge >= 0 && n > 0;
        _SerialTracePacketInfo first{};
        if (drawable && !records.Read(0, 1, &first))
            aborted = true;
        if (drawable && !aborted) {
            RecordCursor cursor(records, n, first.Offset, facts.traceDataSize);
            // Histogram pass.
            std::vector<std::array<std::uint32_t, 10>> bins(std::size_t(edge) + 1, std::array<std::uint32_t, 10>{});
            std::uint32_t maxUp = 0, maxDown = 0;
            const std::uint32_t step = linktime::CheckpointTable::Step(n);
            // Built once per attached trace, unless a build was aborted and its table emptied;
            // with a step below 2 no table is made.
            const bool build = checkpoints_.Empty() && step >= 2;
            if (build) {
                checkpoints_.Begin(n);
                // From here Paint leaves the calculation alone, because scrolling would otherwise
                // restart the long build again and again. Attach, Detach and Abort still end it.
                building_.store(1);
            }
            if (hook_)
                hook_();
            linktime::CheckpointTable::Start start =
                build ? linktime::CheckpointTable::Start{} : checkpoints_.FindStart(map.viewStartC);
            linktime::PacketClock clock(f, facts.linkWidth);
            clock.times = start.times;
            std::int64_t origin = start.origin;
            // (a build starts at packet 0: its checkpoints are the multiples of step)
            std::uint64_t nextCheckpoint = build ? 0 : std::numeric_limits<std::uint64_t>::max();
            linktime::ColumnWalk columns[2] = {linktime::ColumnWalk(map), linktime::ColumnWalk(map)};
            // The records a block at a time; the bins' largest counts after the pass.
            for (std::uint32_t i = start.packet; i < n && !aborted;) {
                if (!cursor.Load(i)) {
                    aborted = true;
                    break;
                }
                const std::uint32_t ready = cursor.Ready();
                bool ended = false;
                for (; i < ready; ++i) {
                    // Tested once in 1024 packets to keep the loop cheap. Relaxed order is enough,
                    // as the flag guards no other data.
                    if ((i & 1023u) == 0 && (abort_.load(std::memory_order_relaxed) || IsStopRequested())) {
                        aborted = true;
                        break;
                    }
                    linktime::TimedPacket tp;
                    if (i == nextCheckpoint) {
                        // Step advances the clock's times, so the state before the packet has to
                        // be copied first; the checkpoint takes both.
                        const linktime::RunningTimes before = clock.times;
                        tp = clock.Step(cursor.Get(i), cursor.Next(i));
                        checkpoints_.Record(i, step, before, clock.times);
                        nextCheckpoint += step;
                    } else {
                        tp = clock.Step(cursor.Get(i), cursor.Next(i));
                    }
                    // Columns are measured from the end of packet 0. A walk that starts later gets
                    // this origin from its checkpoint.
                    if (i == 0)
                        origin = tp.end;
                    const std::int64_t x = columns[tp.upstream ? 0 : 1].X(tp.end - origin);
                    if (x < 0)
                        continue;
                    if (x > edge) {
                        // A build must reach the last packet to complete its table, even past the
                        // right edge; other walks stop here.
                        if (build)
                            continue;
                        ended = true;
                        break;
                    }
                    ++bins[std::size_t(x)][std::size_t(tp.upstream ? 0 : 5) + std::size_t(tp.classIndex)];
                    // A packet in the edge column fills its bin but is left out of the count, and
                    // it ends a walk that is not building.
                    if (x < edge)
                        ++count;
                    else if (!build) {
                        ended = true;
                        break;
                    }
                }
                if (ended)
                    break;
            }
            for (const std::array<std::uint32_t, 10>& column : bins)
                for (std::size_t k = 0; k < 10; ++k)
                    (k < 5 ? maxUp : maxDown) = std::max(k < 5 ? maxUp : maxDown, column[k]);
            // Cleared before drawing, so a Paint with another request may abort the box pass that
            // can follow.
            building_.store(0);
            // A partial table would look complete to the next calculation; emptied, it is built
            // anew.
            if (aborted && build)
                checkpoints_.Clear();
            const std::uint32_t maxCount = std::max(maxUp, maxDown);
            // No bin holds two packets, so there is room for single boxes. A maximum of 0, an
            // empty view, goes to the histogram, which then draws nothing.
            if (!aborted && maxCount == 1) {
                // Packet-length pass: a hatched box per packet.
                std::lock_guard<std::mutex> t(tooltipLock_);
                count = 0;
                // Looked up again because the first pass may just have built the table, and the
                // clock has moved on and must be set back.
                start = checkpoints_.FindStart(map.viewStartC);
                clock.times = start.times;
                origin = start.origin;
                // One box per start column and direction, with an end of -1 meaning none. A later
                // packet starting in the same column replaces the earlier box.
                std::vector<std::vector<Box>> starts(2, std::vector<Box>(std::size_t(edge) + 1, Box{-1, 0}));
                // The smallest value keeps a direction without packets so far from counting as
                // past the edge.
                std::int64_t latest[2] = {std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::min()};
                const double marginD = std::floor(4200.0 / double(facts.linkWidth) * double(map.L()) /
                                                  double(map.spanC) * map.zoom);
                // Capped below the 64-bit maximum of about 9.2e18, so that neither the conversion
                // nor edge + margin overflows.
                const std::int64_t margin = marginD > 4e18 ? std::int64_t(4e18) : std::int64_t(marginD);
                for (std::uint32_t i = start.packet; i < n; ++i) {
                    if ((i & 1023u) == 0 && (abort_.load(std::memory_order_relaxed) || IsStopRequested())) {
                        aborted = true;
                        break;
                    }
                    if (!cursor.Load(i)) {
                        aborted = true;
                        break;
                    }
                    const _SerialTracePacketInfo& rec = cursor.Get(i);
                    const linktime::TimedPacket tp = clock.Step(rec, cursor.Next(i));
                    if (i == 0)
                        origin = tp.end;
                    std::int64_t endX = map.X(tp.end);
                    if (endX < 0)
                        continue;
                    // Clips to the view: a packet from column -12 to 30 is drawn from 0 to 30.
                    // Packets that end left of column 0 were skipped above.
                    const std::int64_t startX = std::max<std::int64_t>(map.X(tp.start), 0);
                    endX = std::min<std::int64_t>(endX, edge);
                    const int dir = tp.upstream ? 0 : 1;
                    latest[dir] = startX;
                    if (startX <= edge) {
                        starts[std::size_t(dir)][std::size_t(startX)] = Box{int(endX), tp.classIndex};
                        // Classes 3 and 4 share a row. Downstream class 4 gives 3 + 4 = 7, which
                        // with 20-pixel rows spans y from 156 to 176.
                        const int row = std::min(tp.classIndex, 3) + (tp.upstream ? 0 : 4);
                        areas_.push_back({i, tp.end, tp.symbols, rec.Kind, int(startX) + 5, row * c + kTop,
                                          int(endX) + 5, (row + 1) * c + kTop});
                        ++count;
                    }
                    // One direction at the edge is not enough, since the other may still have a
                    // packet starting in view. The margin bounds the walk when that other
                    // direction stays silent.
                    if ((latest[0] >= edge && latest[1] >= edge) || latest[0] > edge + margin ||
                        latest[1] > edge + margin)
                        break;
                }
                // Dividing by the lane factor takes the origin back to the unscaled units of the
                // view start.
                originOffset_.store(std::int64_t(std::uint32_t(origin) / f));
                if (!aborted) {
                    DrawBoxes(pic, starts[0], true, c, edge, colours);
                    DrawBoxes(pic, starts[1], false, c, edge, colours);
                }
            } else if (!aborted) {
                DrawHistogram(pic, bins, maxCount, c, edge, colours);
            }
        }
        if (aborted) {
            // With the picture gone, the next Paint of this same request asks again instead of
            // copying a half-finished result.
            havePicture_ = false;
            picture_ = {};
            packetsInView_.store(-1);
        } else {
            picture_ = std::move(pic);
            havePicture_ = true;
            packetsInView_.store(count);
        }
    }
    // Reached after an abort as well, and with the lock released, so a repaint started by the
    // callback can take it.
    completed_.fetch_add(1);
    if (onFinished_)
        onFinished_();
}

void CLinkTimeLineWorker::DrawHistogram(Picture& pic, const std::vector<std::array<std::uint32_t, 10>>& bins,
                                        std::uint32_t maxCount, int c, int edge,
                                        const std::array<std::uint32_t, 5>& colours)
{
    // The row height is 0 when the picture is less than 24 pixels high, and a maximum of 0 would
    // be divided by below.
    if (maxCount == 0 || c <= 0)
        return;
    for (int cls = 0; cls < linktime::kClassCount; ++cls) {
        const std::uint32_t colour = Opaque(colours[std::size_t(cls)]);
        // Class 4 is drawn after class 3 from the same base line, so it covers the lower part of a
        // taller class 3 bar.
        const int row = std::min(cls, 3);
        for (int x = 0; x <= edge && std::size_t(x) < bins.size(); ++x)
            for (int half = 0; half < 2; ++half) {
                const std::uint32_t k = bins[std::size_t(x)][std::size_t(half * 5 + cls)];
                if (k == 0)
                    continue;
                const int bottom = (row + 1 + half * 4) * c + kTop;
                // Height in proportion to the largest bin: with c = 20, k = 3 and maxCount = 8, 20
                // - floor(20 - 7.5 + 0.5) = 7. Small counts are raised to 4 pixels to stay
                // visible.
                int h = c - int(std::floor(double(c) - double(k) * double(c) / double(maxCount) + 0.5));
                h = std::max(h, 4);
                VLine(pic, x + 5, bottom - h, bottom, colour);
            }
    }
}

void CLinkTimeLineWorker::DrawBoxes(Picture& pic, const std::vector<Box>& starts, bool upstream, int c, int edge,
                                    const std::array<std::uint32_t, 5>& colours)
{
    for (int x = 0; x <= edge && std::size_t(x) < starts.size(); ++x) {
        const Box& b = starts[std::size_t(x)];
        if (b.end < 0)
            continue;
        const std::uint32_t colour = Opaque(colours[std::size_t(b.classIndex)]);
        const int row = std::min(b.classIndex, 3) + (upstream ? 0 : 4);
        const int top = row * c + kTop, bottom = (row + 1) * c + kTop;
        // A packet within one column becomes a plain line. Otherwise the end column is included: x
        // = 10 and end = 30 fill columns 15 to 35, as the right bound 36 is exclusive.
        if (b.end == x)
            VLine(pic, x + 5, top, bottom, colour);
        else
            HatchedBox(pic, x + 5, b.end + 5 + 1, top, bottom, colour);
    }
}
