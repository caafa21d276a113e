/*
 * Stores report lines in memory with their colours and dumps them as marked text.
 */
#include "panes/busdevices/ReportSink.h"

namespace busdev {

void RecordingSink::Append(const std::string& line) {
    // limit_ is at least 1, so a full deque has a line to drop.
    if (lines_.size() >= limit_) lines_.pop_front();
    lines_.push_back({line, colour_});
}

std::string RecordingSink::Dump() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.colour == kHeadingColour ? "B|" : l.colour == kErrorColour ? "R|" : "  ";
        out += l.text;
        out += '\n';
    }
    return out;
}

} // namespace busdev
