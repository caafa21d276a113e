#pragma once
// The two neighbours of the link time line: the bar that frames it (its
// time and packet-count texts and its zoom slider) and the serial trace
// view it shows (class colours, trace facts, packet records, clicks).
// The time line calls both on the GUI thread only.

#include "trace/serial/LinkTimeLine.h"

#include <QColor>

#include <cstdint>
#include <string>

class ILineHistoryBar {
public:
    virtual ~ILineHistoryBar() = default;
    // index 0 the low time, 1 the high time.
    virtual void SetTimeText(int index, const std::string& text) = 0;
    virtual void SetPacketCountText(const std::string& text) = 0;
    // The slider's range (both 1 when it cannot be read).
    virtual void GetScrollRange(int& maximum, int& minimum) = 0;
    virtual void SetScrollPosition(int position) = 0;
};

class ILineHistoryView {
public:
    virtual ~ILineHistoryView() = default;
    // Colour of packet class 0 to 4 (white beyond).
    virtual QColor GetPacketClassColor(int packetClass) const = 0;
    // Trigger index, clock period, link width, data size and type names.
    virtual linktime::TraceFacts GetLinkTimeFacts() const = 0;
    // A click: offset after packet 0 (view units), and the packet box hit.
    virtual void GoToTime(std::int64_t offset, bool hit, std::int64_t packet) = 0;
};
