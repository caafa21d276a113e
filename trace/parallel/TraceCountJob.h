#pragma once
// The counting of a trace count: every sample or packet of a range goes
// into the bus model's statistics engine. Runs on the count dialog's worker
// (or anywhere); it touches no window: progress leaves through a callback.

#include "model/FieldTypes.h"
#include "trace/parallel/TraceCountRange.h"

#include <cstdint>
#include <functional>
#include <vector>

class CModelDefinition;

// Where the samples or packets come from.
class ITraceCountSource {
public:
    virtual ~ITraceCountSource() = default;
    // Reads record index (from the first saved one) into buffer (at least
    // kTraceCountBufferSize bytes): the words the model takes and the kind
    // word of a packet (0 for a sample). false when it is not there.
    virtual bool Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words, std::uint32_t& kind) = 0;
    // Whether a failed read can succeed later (the trace still uploads).
    virtual bool MayRetry() = 0;
};

inline constexpr std::size_t kTraceCountBufferSize = 10350;

struct TraceCountParameters {
    std::int32_t from = 0;        // relative to the trigger
    std::int32_t to = 0;
    std::int64_t trigger = 0;     // from the first saved sample or packet
    TraceCountWindow window;
    std::uint32_t period = 0;     // picoseconds
    int direction = 2;
    int modeValue = 0;            // sampling mode, or the link width of a serial trace
    bool serial = false;
};

enum class TraceCountEnd { kDone, kStopped, kUnreadable };

struct TraceCountHooks {
    std::function<bool()> stopped;                 // the stop flag
    // Waits before a read is tried again; true when the stop came meanwhile.
    std::function<bool()> waitBeforeRetry;
    std::function<void(int percent)> progress;     // only when it changed
};

// Resets the model's statistics for the range, feeds it every record and,
// unless stopped (or a record could not be read while no retry can help),
// finishes the statistics (kDone).
TraceCountEnd RunTraceCount(CModelDefinition& model, const TraceCountParameters& parameters,
                            ITraceCountSource& source, const TraceCountHooks& hooks);
