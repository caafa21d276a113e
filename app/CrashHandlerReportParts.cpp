// The async-signal-safe pieces of the error reports (CrashHandlerReportParts.h).
#include "app/CrashHandlerReportParts.h"

#include "app/CrashHandlerState.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

// Supplies the steps that a report is put together from. A caller opens the log, lets ReadMaps
// fill its ReportBuffers and then has the sections written through the buffer's writer. The system
// lines and the module list both walk that maps text with NextMapLine, so ReadMaps has to run
// before them. Paths, names and status texts come from the globals prepared earlier and are only
// read here. StartReporter then hands the finished report to a separate process.
extern char** environ;

namespace app::crashdetail {

namespace {
// Five arguments and the null pointer that ends the list for execve. Static, so that StartReporter
// needs no heap to build it.
char* g_reporterArgv[6] = {};
} // namespace

// Ends a forked child at once (the system call itself: no exit handlers, and
// no sanitizer bookkeeping that a no-return call would bring).
void ExitChild(int code)
{
    // The loop keeps control from running on into the parent's code in the child, should the call
    // ever come back.
    for (;;) ::syscall(SYS_exit_group, code);
}

// Reads memory that may be unmapped without faulting; the bytes read.
std::size_t SafeRead(void* to, std::uintptr_t from, std::size_t size)
{
    iovec local{to, size};
    iovec remote{reinterpret_cast<void*>(from), size};
    // The kernel does the copying on the process's own memory, so a bad address comes back as an
    // error and not as SIGSEGV. An error counts as 0 bytes, so callers compare the result with the
    // size they asked for.
    const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void ReadMaps(ReportBuffers& b)
{
    b.mapsLength = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // One read gives only part of the map, so it goes on until read returns 0. One byte stays free
    // for the terminator: a map longer than 524287 bytes is cut there.
    while (b.mapsLength + 1 < kMapsSize) {
        const ssize_t n = ::read(fd, b.maps + b.mapsLength, kMapsSize - 1 - b.mapsLength);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        b.mapsLength += static_cast<std::size_t>(n);
    }
    b.maps[b.mapsLength] = '\0';
    ::close(fd);
}

namespace {

// Leaves p on the first character that is no digit, which is how NextMapLine finds the separators.
// Takes lower case only, as the kernel prints the map; without any digit the result is 0.
std::uintptr_t ParseHex(const char*& p, const char* end)
{
    std::uintptr_t v = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') v = v * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<unsigned>(c - 'a' + 10);
        else break;
    }
    return v;
}

// Local time without localtime: the offset taken at install.
void WriteTime(plat::SafeWriter& w, long long utcSeconds)
{
    long long t = utcSeconds + g_utcOffset;
    long long days = t / 86400;
    long long rest = t % 86400;
    // Division truncates toward zero, so a time before 1970 leaves a negative rest. For t = -1,
    // days 0 and rest -1 become day -1 and 86399, which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // civil from days (proleptic Gregorian)
    days += 719468;
    // Days now count from 1 March of year 0, in eras of 400 years or 146097 days. 1 January 1970
    // is day 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1, month 1 and
    // year 1969 before the correction below.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // The computed year starts in March, so January and February belong to the next calendar year:
    // 1969 becomes 1970 in the example.
    if (month <= 2) ++year;
    w.Dec(month).Char('/').Dec(day).Char('/').Dec(year).Char(' ');
    w.UDec(static_cast<unsigned long long>(rest / 3600), 2, '0').Char(':');
    w.UDec(static_cast<unsigned long long>(rest / 60 % 60), 2, '0').Char(':');
    w.UDec(static_cast<unsigned long long>(rest % 60), 2, '0');
}

long long NowUtc()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

// Rounds up, so a single byte counts as 1 MByte while 0 stays 0.
unsigned long long Megabytes(unsigned long long bytes) { return (bytes + 0xFFFFF) >> 20; }

} // namespace

// The next line of the maps text from *pos; false at the end.
bool NextMapLine(const ReportBuffers& b, std::size_t& pos, MapLine& line)
{
    if (pos >= b.mapsLength) return false;
    const char* p = b.maps + pos;
    const char* end = b.maps + b.mapsLength;
    const char* eol = p;
    while (eol < end && *eol != '\n') ++eol;
    // Steps over the line break. After a last line without one, pos lies beyond mapsLength, which
    // the first test takes as the end.
    pos = static_cast<std::size_t>(eol - b.maps) + 1;
    line = MapLine{};
    line.start = ParseHex(p, eol);
    if (p < eol && *p == '-') ++p;
    line.end = ParseHex(p, eol);
    if (p < eol) ++p;
    // The fifth byte of perms stays 0 from the reset above and ends the text.
    for (int i = 0; i < 4 && p < eol; ++i) line.perms[i] = *p++;
    if (p < eol) ++p;
    line.offset = ParseHex(p, eol);
    // device and inode, then the path
    for (int field = 0; field < 2; ++field) {
        while (p < eol && *p == ' ') ++p;
        while (p < eol && *p != ' ') ++p;
    }
    while (p < eol && *p == ' ') ++p;
    // The path is not terminated and lies in b.maps, so it holds only until the next ReadMaps. An
    // anonymous mapping has length 0.
    line.path = p;
    line.pathLength = static_cast<std::size_t>(eol - p);
    return true;
}

bool FindMapping(const ReportBuffers& b, std::uintptr_t address, MapLine& found)
{
    std::size_t pos = 0;
    MapLine line;
    // The end address is exclusive. Without a match, found is left unchanged.
    while (NextMapLine(b, pos, line))
        if (address >= line.start && address < line.end) {
            found = line;
            return true;
        }
    return false;
}


// From "%s, run by %s." to the free user address space.
void WriteSystemLines(plat::SafeWriter& w, const ReportBuffers& b)
{
    w.Piece().Text(g_programPath).Text(", run by ").Text(g_userName).Text(".\r\n");
    w.Piece().Text("Operating system:  ").Text(g_osName).Text(" (").Text(g_osVersion).Text(").\r\n");
    w.Piece().Dec(g_cpuCount).Text(" processor(s), type ").Dec(8664).Text(".\r\n");
    struct sysinfo si {};
    unsigned long long unit = 1, total = 0, freeRam = 0, swap = 0, swapFree = 0;
    if (::sysinfo(&si) == 0) {
        // sysinfo counts in units of mem_unit bytes; a unit of 0 is taken as 1. If the call fails,
        // the memory figures are all written as 0.
        unit = si.mem_unit ? si.mem_unit : 1;
        total = si.totalram * unit;
        freeRam = si.freeram * unit;
        swap = si.totalswap * unit;
        swapFree = si.freeswap * unit;
    }
    // the user address space of x86_64 (47 bits); what the mappings leave free
    const unsigned long long space = 1ULL << 47;
    // Only mappings that end below the limit are added, so space - used cannot wrap below zero.
    // With an empty maps text the whole space shows as free.
    unsigned long long used = 0;
    std::size_t pos = 0;
    MapLine line;
    while (NextMapLine(b, pos, line))
        if (line.end < space) used += line.end - line.start;
    // The test for 0 avoids a division by zero after a failed sysinfo. With 16000 in total and
    // 4000 free the result is 75.
    const unsigned long long percent = total ? (total - freeRam) * 100 / total : 0;
    w.Piece().UDec(percent).Text("% memory in use.\r\n");
    w.Piece().UDec(Megabytes(total)).Text(" MBytes physical memory.\r\n");
    w.Piece().UDec(Megabytes(freeRam)).Text(" MBytes physical memory free.\r\n");
    w.Piece().UDec(Megabytes(swap)).Text(" MBytes paging file.\r\n");
    w.Piece().UDec(Megabytes(swapFree)).Text(" MBytes paging file free.\r\n");
    w.Piece().UDec(Megabytes(space)).Text(" MBytes user address space.\r\n");
    w.Piece().UDec(Megabytes(space - used)).Text(" MBytes user address space free.\r\n");
}

void WriteSystemInformation(plat::SafeWriter& w, const ReportBuffers& b)
{
    w.Piece().Text("\r\n\r\nSystem Information:\r\n");
    w.Piece().Text("Error occurred at ");
    WriteTime(w, NowUtc());
    w.Text(".\r\n");
    WriteSystemLines(w, b);
}

void WriteStatus(plat::SafeWriter& w)
{
    w.Piece().Text("\r\nQuorbit Status:\r\n");
    w.Piece().Text("Version: ").Text(g_version).Text("\r\n");
    w.Piece().Text(g_hiddenMode ? "Hidden Mode: TRUE\r\n" : "Hidden Mode: FALSE\r\n");
    w.Piece().Text(g_status).Text("\r\n");
    w.Piece().Text("\r\nHw Info:\r\n");
    const std::size_t length = plat::SafeLength(g_hwInfo);
    // The hardware text can be 8191 characters long, so it goes out in parts of at most
    // kPieceLimit, the last one taking what remains.
    for (std::size_t at = 0; at < length; at += plat::SafeWriter::kPieceLimit) {
        const std::size_t n = length - at < plat::SafeWriter::kPieceLimit ? length - at : plat::SafeWriter::kPieceLimit;
        w.Piece().Text(g_hwInfo + at, n);
    }
    w.Piece().Text("\r\n");
}

void WriteModuleList(plat::SafeWriter& w, const ReportBuffers& b)
{
    w.Piece().Text("\r\n\r\nModules:\r\n");
    std::size_t pos = 0;
    MapLine line;
    int number = 0;
    const char* lastPath = nullptr;
    std::size_t lastLength = 0;
    while (NextMapLine(b, pos, line)) {
        // An image is recognised by the mapping of its file's start (offset 0). Anonymous memory
        // and entries such as [stack] have no path beginning with '/'.
        if (line.offset != 0 || line.pathLength == 0 || line.path[0] != '/') continue;
        if (lastPath && lastLength == line.pathLength) {
            bool same = true;
            for (std::size_t i = 0; i < lastLength && same; ++i) same = lastPath[i] == line.path[i];
            if (same) continue;
        }
        char magic[4] = {};
        // Mapped data files are left out by the ELF magic. SafeRead is needed because the mapping
        // may be unreadable or gone since the map was read.
        if (SafeRead(magic, line.start, 4) != 4 || magic[0] != 0x7F || magic[1] != 'E' || magic[2] != 'L' ||
            magic[3] != 'F')
            continue;
        lastPath = line.path;
        lastLength = line.pathLength;
        // the image's size: its consecutive mappings
        std::uintptr_t imageEnd = line.end;
        // Looks ahead with its own position, so the outer loop still goes on from the next line.
        // Mappings 0x1000-0x3000 and 0x3000-0x8000 of one file give a size of 0x7000; a gap or
        // another path ends the image.
        std::size_t scan = pos;
        MapLine next;
        while (NextMapLine(b, scan, next) && next.start == imageEnd && next.pathLength == line.pathLength &&
               next.path[0] == '/') {
            bool same = true;
            for (std::size_t i = 0; i < line.pathLength && same; ++i) same = next.path[i] == line.path[i];
            if (!same) break;
            imageEnd = next.end;
        }
        // stat needs a terminated path, which the maps text does not have; a longer path is cut.
        char path[kPathSize];
        const std::size_t n = line.pathLength < kPathSize - 1 ? line.pathLength : kPathSize - 1;
        for (std::size_t i = 0; i < n; ++i) path[i] = line.path[i];
        path[n] = '\0';
        w.Piece().Text("Module ").Dec(++number).Text("\r\n");
        w.Piece().Text(path).Text("\r\n");
        w.Piece().Text("Image Base: 0x").Hex(line.start, 16).Text("  Image Size: 0x").Hex(imageEnd - line.start, 16)
            .Text("\r\n");
        struct stat st {};
        // When the file cannot be examined, the module is still listed, with size 0 and an empty
        // time.
        const bool known = ::stat(path, &st) == 0;
        w.Piece().Text("File Size:  ").UDec(known ? static_cast<unsigned long long>(st.st_size) : 0, 10, ' ', true)
            .Text("  File Time:  ");
        if (known) WriteTime(w, st.st_mtime);
        w.Text("\r\n");
        w.Piece().Text("\r\n");
    }
}

void WriteFallback(const char* text)
{
    plat::SafeWriteAll(STDERR_FILENO, text, plat::SafeLength(text));
    plat::SafeWriteAll(STDERR_FILENO, "\n", 1);
}

bool MakeFolderLevels(const char* folder)
{
    char path[kPathSize];
    const std::size_t n = plat::SafeLength(folder);
    // A path too long is refused, since a cut one would create a different folder.
    if (n == 0 || n >= sizeof path) return false;
    for (std::size_t i = 0; i <= n; ++i) path[i] = folder[i];
    // Each level from the top: "/a", "/a/b", ... and the whole path.
    for (std::size_t end = 1; end <= n; ++end) {
        // Stops at each '/' and at the end. Starting at 1 skips the leading '/', which would give
        // an empty path.
        if (end < n && path[end] != '/') continue;
        const char kept = path[end];
        path[end] = '\0';
        const bool made = ::mkdir(path, 0700) == 0 || errno == EEXIST;
        path[end] = kept;
        if (!made) return false;
    }
    return true;
}

int OpenReportFile(const char* path, bool createFolder, bool* folderFailed)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Only a missing or unusable path level is worth making folders for. If the second open fails
    // too, folderFailed stays unset, so OpenErrorLog can tell the two cases apart.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && createFolder) {
        if (!MakeFolderLevels(g_logFolder)) {
            if (folderFailed) *folderFailed = true;
            return -1;
        }
        fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    return fd;
}

int OpenErrorLog()
{
    bool folderFailed = false;
    const int fd = OpenReportFile(g_errorLogPath, true, &folderFailed);
    if (fd < 0)
        WriteFallback(folderFailed ? "Error creating exception report, unable to create log dir\r\n"
                                   : "Error creating exception report\r\n");
    return fd;
}

// Looks for the TracerPid line in the process status: "TracerPid: 0" gives false, "TracerPid:
// 1234" true. When the status cannot be read the answer is false.
bool Traced()
{
    char status[4096];
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = ::read(fd, status, sizeof status - 1);
    ::close(fd);
    if (n <= 0) return false;
    status[n] = '\0';
    const char* key = "TracerPid:";
    for (ssize_t i = 0; i < n; ++i) {
        std::size_t k = 0;
        while (key[k] && status[i + static_cast<ssize_t>(k)] == key[k]) ++k;
        if (key[k] != '\0') continue;
        const char* p = status + i + k;
        while (*p == ' ' || *p == '\t') ++p;
        return *p >= '1' && *p <= '9';
    }
    return false;
}

// Starts the reporter (a grandchild, so that nobody has to reap it); true
// when execve succeeded. Async-signal-safe.
bool StartReporter(char* modeText, char* codeText)
{
    if (g_reporterPath[0] == '\0') return false;
    g_reporterArgv[0] = g_reporterPath;
    g_reporterArgv[1] = g_programPath;
    g_reporterArgv[2] = g_version;
    g_reporterArgv[3] = modeText;
    g_reporterArgv[4] = codeText;
    g_reporterArgv[5] = nullptr;
    int pipeFds[2];
    // The pipe tells whether execve worked. Close-on-exec shuts the write end on success, so the
    // parent reads end of file; on failure the grandchild writes its errno first.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    // _Fork runs no fork handlers, which keeps it usable inside a signal handler.
    const pid_t child = ::_Fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        const pid_t grandchild = ::_Fork();
        if (grandchild == 0) {
            // the reporter's standard input is not the crashed program's
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                // If standard input was closed before, open may return descriptor 0 itself, which
                // must then stay open.
                if (null != STDIN_FILENO) ::close(null);
            }
            // A signal mask survives execve, so signals blocked here would stay blocked in the
            // reporter.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(g_reporterPath, g_reporterArgv, environ);
            const int error = errno;
            plat::SafeWriteAll(pipeFds[1], &error, sizeof error);
            ExitChild(127);
        }
        if (grandchild < 0) {
            // A failed second fork goes through the same pipe, otherwise the parent would take the
            // silence for success.
            const int error = errno;
            plat::SafeWriteAll(pipeFds[1], &error, sizeof error);
        }
        ExitChild(0);
    }
    ::close(pipeFds[1]);
    // Reaps the middle child, which exits right after its fork, so this does not wait for the
    // reporter to finish.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do {
        n = ::read(pipeFds[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    // Nothing read means the write end closed through execve; an errno or a read error counts as
    // not started.
    return n == 0;
}


} // namespace app::crashdetail
