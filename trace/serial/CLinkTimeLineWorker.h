#pragma once
// The link time line's calculation thread: on each redraw request it walks
// the attached packet records and paints the picture (a histogram bin per
// pixel column, or a hatched box per packet when no column holds two
// packets of one class and direction) into a raster of its own. It holds
// the calculation lock for a whole calculation; the GUI side only tries
// it, except when it attaches, detaches, aborts or ends the worker. It
// touches no window: everything it reads is copied in under its locks.

#include "comm/BasicThread.h"
#include "trace/serial/LinkTimeLine.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CLinkTimeLineWorker final : public CBasicThread {
public:
    // 32-bit 0xAARRGGBB pixels, rows top to bottom (the layout of a
    // QImage in Format_RGB32).
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
        bool IsNull() const { return width <= 0 || height <= 0; }
        std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    };
    // What one calculation draws: the client size, the view start and zoom.
    struct Request {
        int width = 0;
        int height = 0;
        std::int64_t viewStart = 0;
        double zoom = 1.0;
        bool operator==(const Request&) const = default;
    };
    // The attached trace (copied on the GUI thread).
    struct Input {
        LinkPacketRecords records;
        std::int64_t span = 0;
        linktime::TraceFacts facts;
    };
    enum class PaintResult {
        Detached,    // nothing attached: nothing to draw
        Requested,   // a new calculation was asked for
        Building,    // the checkpoint build runs and was left alone
        Busy,        // a calculation runs (animate)
        Copied,      // out holds the last picture
    };

    // onFinished runs on the worker thread after each calculation ended
    // (the lock released); the caller posts its repaint from it.
    explicit CLinkTimeLineWorker(std::function<void()> onFinished = {});
    ~CLinkTimeLineWorker() override;

    // Set abort, wait for the lock, attach (the checkpoints emptied).
    void Attach(Input input);
    // Set abort, wait for the lock, detach (checkpoints, picture, count gone).
    void Detach();
    bool IsAttached() const;
    // Class colours 0 to 4 and the window colour (0xRRGGBB), under the lock.
    void SetColours(const std::array<std::uint32_t, 5>& classColours, std::uint32_t windowColour);
    // The paint step: a request differing from the last calculation's asks
    // for a new one (a running non-building calculation is aborted and
    // waited for); an equal one copies the picture when the lock is free.
    PaintResult Paint(const Request& request, Picture* out);
    // The picture is stale: the next Paint asks for a new calculation.
    void Invalidate();
    void Abort() { abort_.store(1); }
    bool IsBuilding() const { return building_.load() != 0; }
    // true when the calculation lock is free now (the animation tick).
    bool IsIdle();
    // -1 while not calculated or after an abort.
    int GetPacketsInView() const { return packetsInView_.load(); }
    std::int64_t GetOriginOffset() const { return originOffset_.load(); }
    // The first tooltip area holding the point, when the tooltip lock is free at once.
    bool FindArea(int x, int y, linktime::TooltipArea& out);
    std::size_t CheckpointCount();
    std::size_t CompletedCalculations() const { return completed_.load(); }

    // Tests: runs on the worker inside each drawing calculation, the lock
    // held, just before the first pass (a checkpoint build already flagged).
    void SetCalculationHook(std::function<void()> hook);

protected:
    bool Init() override;
    int Run() override;

private:
    struct Box {
        int end = 0;
        int classIndex = 0;
    };
    void Calculate();
    static void DrawHistogram(Picture& pic, const std::vector<std::array<std::uint32_t, 10>>& bins,
                              std::uint32_t maxCount, int rowHeight, int edge,
                              const std::array<std::uint32_t, 5>& colours);
    static void DrawBoxes(Picture& pic, const std::vector<Box>& starts, bool upstream, int rowHeight, int edge,
                          const std::array<std::uint32_t, 5>& colours);

    std::function<void()> onFinished_;
    std::shared_ptr<plat::Event> redraw_;
    std::mutex calcLock_;
    std::mutex tooltipLock_;
    mutable std::mutex requestLock_;   // the request, the colours, the last calculation's request
    std::atomic<int> abort_{0};
    std::atomic<int> building_{0};
    std::atomic<std::int64_t> originOffset_{0};
    std::atomic<int> packetsInView_{-1};
    std::atomic<std::size_t> completed_{0};

    // Under calcLock_.
    Input input_;
    linktime::CheckpointTable checkpoints_;
    Picture picture_;
    bool havePicture_ = false;
    std::function<void()> hook_;
    // Under requestLock_.
    bool attached_ = false;
    Request request_;
    Request calculated_;
    std::array<std::uint32_t, 5> classColours_{};
    std::uint32_t windowColour_ = 0xFFFFFF;
    bool calculatedValid_ = false;
    // Under tooltipLock_.
    std::vector<linktime::TooltipArea> areas_;
};
