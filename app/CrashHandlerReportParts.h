#pragma once
// The pieces both error reports are made of (the crash report in the signal
// handler, the device failure report on the GUI thread): the memory map, the
// system information, the report state, the module list, the report files
// and the start of the crash report program. Everything here is
// async-signal-safe: no heap, no locks, no stdio.

#include "platform/SafeWriter.h"

#include <cstddef>
#include <cstdint>

namespace app::crashdetail {

inline constexpr std::size_t kMapsSize = 512 * 1024;

// The writer and the memory map text of one report.
struct ReportBuffers {
    plat::SafeWriter writer;
    char maps[kMapsSize];
    std::size_t mapsLength = 0;
};

// One line of /proc/self/maps.
struct MapLine {
    std::uintptr_t start = 0, end = 0, offset = 0;
    char perms[5] = {};
    const char* path = nullptr;   // points into the maps text, up to the line end
    std::size_t pathLength = 0;
};

// Ends a forked child at once (the system call itself: no exit handlers, and
// no sanitizer bookkeeping that a no-return call would bring).
void ExitChild(int code);   // not [[noreturn]]: see above
// Reads memory that may be unmapped without faulting; the bytes read.
std::size_t SafeRead(void* to, std::uintptr_t from, std::size_t size);
void ReadMaps(ReportBuffers& b);
// The next line of the maps text from *pos; false at the end.
bool NextMapLine(const ReportBuffers& b, std::size_t& pos, MapLine& line);
bool FindMapping(const ReportBuffers& b, std::uintptr_t address, MapLine& found);

// From "%s, run by %s." to the free user address space.
void WriteSystemLines(plat::SafeWriter& w, const ReportBuffers& b);
// "System Information:", the time of the error and the system lines.
void WriteSystemInformation(plat::SafeWriter& w, const ReportBuffers& b);
// "Quorbit Status:": version, hidden mode, connection and hardware texts.
void WriteStatus(plat::SafeWriter& w);
void WriteModuleList(plat::SafeWriter& w, const ReportBuffers& b);

// The text and a line break on stderr.
void WriteFallback(const char* text);
// Makes every missing level of a folder (0700); false when one cannot be
// made (a level is a file, no permission, a path too long).
bool MakeFolderLevels(const char* folder);
// Opens a report file anew (0600); with createFolder, the missing levels of
// the log folder are made and the open tried once more (folderFailed is set
// when they cannot be made).
int OpenReportFile(const char* path, bool createFolder, bool* folderFailed);
// Opens the error log for a report, making any missing folder level; when
// it cannot, says why on standard error and gives -1.
int OpenErrorLog();
// True under a debugger (a tracer).
bool Traced();
// Starts the reporter (a grandchild, so that nobody has to reap it); true
// when execve succeeded.
bool StartReporter(char* modeText, char* codeText);

} // namespace app::crashdetail
