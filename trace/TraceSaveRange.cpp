/*
 * Turns a trace's stored save range into dialog values and the dialog's answer into absolute
 * sample numbers, and tells whether two paths name one file and whether a file lacks write
 * permission. Both range functions change the caller's range, so a later prepare call starts from
 * the last answer.
 */
#include "trace/TraceSaveRange.h"

#include <sys/stat.h>

CTraceSaveRangeDialogValues PrepareTraceSaveRange(CTraceSaveRange& range, std::uint32_t count,
                                                   std::uint32_t trigger)
{
    if (range.first == INT32_MAX || range.last == INT32_MAX) {
        range.first = 0;
        range.last = static_cast<std::int32_t>(count) - 1;
    }
    const std::int32_t t = static_cast<std::int32_t>(trigger);
    CTraceSaveRangeDialogValues values;
    values.choice = range.choice;
    values.from = range.first - t;
    values.to = range.last - t;
    values.lowest = -t;
    values.highest = static_cast<std::int32_t>(count) - t - 1;
    return values;
}

CTraceSavedLines ApplyTraceSaveRange(CTraceSaveRange& range, int choice, std::int32_t from, std::int32_t to,
                                     std::uint32_t count, std::uint32_t firstSample, std::uint32_t trigger,
                                     std::int32_t visibleFirst, std::int32_t visibleLast)
{
    range.choice = choice;
    CTraceSavedLines lines;
    switch (choice) {
    case 1:
        range.first = visibleFirst;
        range.last = visibleLast;
        break;
    case 2:
        range.first = static_cast<std::int32_t>(trigger) + from;
        range.last = static_cast<std::int32_t>(trigger) + to;
        break;
    default:
        // The stored first and last stay untouched here, so saving all lines keeps the earlier
        // limits for the next dialog.
        lines.first = firstSample;
        lines.last = firstSample + count - 1;
        return lines;
    }
    lines.first = firstSample + static_cast<std::uint32_t>(range.first);
    lines.last = firstSample + static_cast<std::uint32_t>(range.last);
    return lines;
}

bool IsSameTraceFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa {};
    struct stat sb {};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    // An inode number is unique only within its device, so both must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsTraceFileReadOnly(const std::string& path)
{
    struct stat st {};
    // A single write bit, even the group's, makes the answer false, as does a failed stat.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}
