#pragma once
// What a meter and the panes that host meters know of the connected
// instrument: the connection state (0 none, 1 connected, 2 being
// re-established), the bus type (below 4 a parallel bus), the link width
// (0 while the link is down) and whether it is the host exerciser. Only
// PCI Express (4) is a link: the bus type of no board (5) counts as a bus.

#include <cstdint>
#include <functional>

namespace meters {

struct MeterStatus {
    int connectionState = 0;
    int busType = 5;
    std::uint32_t linkWidth = 0;
    bool hostExerciser = false;

    bool Connected() const { return connectionState != 0; }
    bool IsLink() const { return busType == 4; }
};

using MeterStatusSource = std::function<MeterStatus()>;

} // namespace meters
