#pragma once
// Which lines a Save As of an analyzer trace writes: the range dialog's
// values from the document's last choice, and the saved sample numbers from
// the dialog's answer. Line numbers in the dialog count from the trigger
// line (0); the stored range counts from the trace's first line.

#include <climits>
#include <cstdint>
#include <string>

struct CTraceSaveRange {
    int choice = 0;                  // 0 All, 1 Current View, 2 From/To
    std::int32_t first = INT32_MAX;  // INT32_MAX: never set
    std::int32_t last = INT32_MAX;
};

struct CTraceSaveRangeDialogValues {
    int choice = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
};

// The dialog's values for a trace of count lines with its trigger at line
// trigger (from the first line); an unset range becomes the whole trace.
CTraceSaveRangeDialogValues PrepareTraceSaveRange(CTraceSaveRange& range, std::uint32_t count,
                                                   std::uint32_t trigger);

struct CTraceSavedLines {
    std::uint32_t first = 0;   // sample numbers
    std::uint32_t last = 0;
};

// Takes the dialog's answer (choice, from, to) into the stored range and
// gives the sample numbers to save. firstSample: the trace's first sample
// number; visibleFirst and visibleLast: the lines in view (Current View).
CTraceSavedLines ApplyTraceSaveRange(CTraceSaveRange& range, int choice, std::int32_t from, std::int32_t to,
                                     std::uint32_t count, std::uint32_t firstSample, std::uint32_t trigger,
                                     std::int32_t visibleFirst, std::int32_t visibleLast);

// Two names of one file: the same text, or the same device and inode (a
// link onto the file, another spelling of its path).
bool IsSameTraceFile(const std::string& a, const std::string& b);

// The file's write permission bits are all clear.
bool IsTraceFileReadOnly(const std::string& path);
