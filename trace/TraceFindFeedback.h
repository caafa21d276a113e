#pragma once
// What the status bar says (with a beep) about a find of either trace kind
// that meets an end of the trace: one that cannot go on, because it starts
// at the end in its direction with wrap-around off, and one that went on at
// the other end (wrap-around on).

#include <cstdint>

namespace tracefind {

inline constexpr const char* kEndOfTraceText = "Search reached the end of the trace";
inline constexpr const char* kBeginningOfTraceText = "Search reached the beginning of the trace";
inline constexpr const char* kWrappedAtEndText = "Search passed the end of the trace and went on at its beginning";
inline constexpr const char* kWrappedAtBeginningText = "Search passed the beginning of the trace and went on at its end";

inline const char* EndOfTraceText(bool up) { return up ? kBeginningOfTraceText : kEndOfTraceText; }
inline const char* WrappedText(bool up) { return up ? kWrappedAtBeginningText : kWrappedAtEndText; }

// Whether the first line (or packet) that a find gave lies behind its start:
// the find went on at the other end of the trace.
inline bool FindWrapped(bool up, std::int64_t start, std::int64_t found)
{
    return up ? found > start : found < start;
}

} // namespace tracefind
