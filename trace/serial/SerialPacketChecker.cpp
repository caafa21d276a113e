/*
 * Walks a range of packets once, checking the CRC flag and the sequence numbers of TLPs, and sends
 * error lines and progress to the sinks as it goes. Sequence numbers are followed separately for
 * each direction. A failed read ends the walk and suppresses the summary, while a stop request
 * returns at once with the counts so far.
 */
#include "trace/serial/SerialPacketChecker.h"

#include "platform/Text.h"

#include <algorithm>

std::int64_t SerialPacketChecker::ClampLine(std::int64_t line, std::uint32_t trigger, std::uint32_t count)
{
    const std::int64_t lo = FirstLine(trigger);
    // An empty trace puts the last line below the first (0 and -1 with trigger 0), and std::clamp
    // needs ordered bounds, so hi is raised to lo.
    const std::int64_t hi = std::max(lo, LastLine(trigger, count));
    return std::clamp(line, lo, hi);
}

SerialPacketChecker::Result SerialPacketChecker::Run(ISerialCheckSource& source, const Range& range,
                                                     const LineSink& line, const ProgressSink& progress,
                                                     const std::atomic<bool>* stop) const
{
    Result result;
    const bool dialog = style_ == Style::Dialog;
    std::int64_t first = 0;
    std::int64_t last = std::int64_t(range.count) - 1;
    if (range.last >= range.first) {
        // Lines become packet indexes by adding the trigger: line -10 with trigger 50 is packet
        // 40.
        first = range.first + range.trigger;
        last = range.last + range.trigger;
    }
    first = std::max<std::int64_t>(first, 0);
    const bool checkSequence = range.checkSequence && !range.storeQualified;
    const auto stopped = [stop] { return stop && stop->load(); };
    int shown = -1;
    // -1 means no TLP seen yet, so the first one in each direction is accepted with whatever
    // number it has.
    std::int64_t tracker[2] = {-1, -1};   // downstream, upstream
    bool lastReadOk = true;
    for (std::int64_t j = first; j <= last && j < std::int64_t(range.count); ++j) {
        if (stopped()) {
            result.stopped = true;
            return result;
        }
        SerialCheckPacket packet;
        bool ok = source.ReadCheckPacket(std::uint32_t(j), packet);
        // The dialog waits for a packet that is still to come.
        while (!ok && dialog && !stopped() && source.MayArrive(std::uint32_t(j)))
            ok = source.ReadCheckPacket(std::uint32_t(j), packet);
        // Tested again because a stop may end the wait above with ok still false, which would
        // otherwise pass for a failed read.
        if (stopped()) {
            result.stopped = true;
            return result;
        }
        if (!ok) {
            lastReadOk = false;
            break;
        }
        ++result.packetsRead;
        // Over five packets the dialog reports 20 after the first and the view 0; both reach 100
        // at the fifth. A view range of one packet keeps 100 and avoids dividing by zero.
        int percent = 100;
        if (dialog)
            percent = int(100 * (j - first + 1) / (last - first + 1));
        else if (last > first)
            percent = int(100 * (j - first) / (last - first));
        if (percent != shown) {
            shown = percent;
            if (progress)
                progress(percent);
        }
        const std::int64_t lineNumber = j - std::int64_t(range.trigger);
        if (range.checkCrc && packet.crcBad) {
            // The limit applies to the lines only; errors past it are still counted for the
            // summary.
            if (result.crcErrors < kMaxLines && line)
                line(2, plat::Format("CRC error in packet %lld", static_cast<long long>(lineNumber)));
            ++result.crcErrors;
        }
        if (checkSequence && (packet.flags & kClassMask) == kClassTlp) {
            const bool up = (packet.flags & kUpstream) != 0;
            std::int64_t& last_ = tracker[up ? 1 : 0];
            const std::int64_t number = packet.sequence & 0xFFF;
            // The mask makes 0 the successor of 0xFFF, so a wrap is no error.
            if (last_ >= 0 && number != ((last_ + 1) & 0xFFF)) {
                if (result.sequenceErrors < kMaxLines && line) {
                    const char* format = dialog && !up ? "Sequence Number out of order in packet %lld"
                                                       : "Sequence Number error in packet %lld";
                    line(2, plat::Format(format, static_cast<long long>(lineNumber)));
                }
                ++result.sequenceErrors;
            }
            // Taken over even after an error, so one gap counts once: 5, 9, 10 gives a single
            // error at 9.
            last_ = number;
        }
    }
    result.errors = result.crcErrors > 0 || result.sequenceErrors > 0;
    // No summary after a failed read; the dialog also writes none for an empty range.
    const bool summary = lastReadOk && (!dialog || result.packetsRead > 0);
    if (!summary || !line)
        return result;
    result.summary = true;
    if (result.crcErrors > 0)
        line(2, plat::Format("--- %d CRC errors in trace ---", result.crcErrors));
    else if (range.checkCrc)
        line(0, "No CRC errors in trace.");
    if (result.sequenceErrors > 0)
        line(2, plat::Format(dialog ? "--- %d Sequence Numbers out of order in trace ---"
                                    : "--- %d Sequence Number errors in trace ---",
                             result.sequenceErrors));
    else if (checkSequence)
        line(0, dialog ? "No Sequence Numbers out of order in trace." : "No Sequence Number errors in trace.");
    return result;
}
