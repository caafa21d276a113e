// The bus utilization pane's reply (107): the reader on a heap copy of
// exactly the payload's size, then the shares of what it read for a bus, a
// link by 1 and by 16, a link that is down and no connection. Only 20 or 40
// bytes may be read; every share of an active direction lies in 0..101
// except the efficiency, which is D over B.

#include "FuzzSupport.h"

#include "panes/busutil/BusUtilShares.h"
#include "panes/busutil/UtilizationReply.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> copy(size ? new std::uint8_t[size] : nullptr);
    if (copy) std::memcpy(copy.get(), data, size);
    const auto reply = busutil::ReadUtilizationReply(copy.get(), static_cast<std::uint32_t>(size));
    if (!reply) {
        if (size == 20 || size == 40) std::abort();
        return 0;
    }
    if (size != 20 && size != 40) std::abort();
    const meters::MeterStatus boards[] = {{1, 0, 0, false}, {1, 4, 1, false}, {1, 4, 16, false},
                                          {1, 4, 0, false}, {0, 0, 0, false}};
    for (const meters::MeterStatus& board : boards) {
        busutil::CBusUtilShares shares;
        shares.Apply(*reply, board);
        for (int d = 0; d < reply->directions; ++d) {
            const busutil::DirectionShares& s = shares.Direction(d);
            for (double v : {s.utilization, s.dataSingle, s.retry, s.overhead, s.idle})
                if (v < 0) std::abort();
            if (s.dataSingle > 101 || s.overhead > 101 || s.idle > 100) std::abort();
            if (!board.Connected() && s.active) std::abort();
            busutil::CBusUtilShares::FormatPercent(s.utilization, board);
        }
    }
    return 0;
}
