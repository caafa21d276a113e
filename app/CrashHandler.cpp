// The crash handler, ERRORLOG.TXT, CRASH.DMP and the start of the crash
// report program. See CrashHandler.h for what runs inside the handler.
#include "app/CrashHandler.h"

#include "crashreport/LogFolder.h"
#include "platform/Files.h"
#include "platform/SafeWriter.h"
#include "platform/SettingsStore.h"
#include "platform/SignalStack.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace app {

namespace {

constexpr std::size_t kPathSize = 4096;
constexpr const char* kHandlerName = "gQuorbitCrashHandlerExceptionFilter";
constexpr std::size_t kMapsSize = 512 * 1024;
constexpr std::size_t kStackCopySize = 1024 * 1024;
constexpr std::size_t kStackTextBytes = 12288;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The report state.
char g_version[64] = "5.40.000";
char g_status[128] = "Unconnected";
char g_hwInfo[8192] = "";
volatile sig_atomic_t g_hiddenMode = 0;
std::atomic<int> g_frameGone{0};
std::atomic<int> g_reportState{0};   // 0 none yet, 1 being written, 2 written
std::atomic<long> g_reportOwner{0};  // thread id of the writer
std::atomic<int> g_running{0};

// Prepared at install.
char g_programPath[kPathSize] = "Unknown";
char g_programName[256] = "Unknown";
char g_userName[198] = "Unknown";
char g_osName[256] = "";
char g_osVersion[128] = "";
bool g_osKnown = false;
long g_cpuCount = 1;
long g_utcOffset = 0;   // seconds east of UTC at install
char g_logFolder[kPathSize] = "";
char g_errorLogPath[kPathSize + 16] = "";
char g_dumpPath[kPathSize + 16] = "";
char g_reporterPath[kPathSize] = "";
char g_fallbackCrash[16384] = "";
char g_crashCodeText[16] = "";
char g_deviceAddressText[16] = "";
char g_modeCrash[] = "0";
char g_modeDevice[] = "2";
char* g_reporterArgv[6] = {};

// Buffers of the crash path and of the device failure path.
struct ReportBuffers {
    plat::SafeWriter writer;
    char maps[kMapsSize];
    std::size_t mapsLength = 0;
};
ReportBuffers g_crashBuffers;
ReportBuffers g_deviceBuffers;
unsigned char g_stackCopy[kStackCopySize];
void* g_frames[128];

// Ends a forked child at once (the system call itself: no exit handlers, and
// no sanitizer bookkeeping that a no-return call would bring).
void ExitChild(int code)
{
    for (;;) ::syscall(SYS_exit_group, code);
}

long CurrentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

// Reads memory that may be unmapped without faulting; the bytes read.
std::size_t SafeRead(void* to, std::uintptr_t from, std::size_t size)
{
    iovec local{to, size};
    iovec remote{reinterpret_cast<void*>(from), size};
    const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void ReadMaps(ReportBuffers& b)
{
    b.mapsLength = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    while (b.mapsLength + 1 < kMapsSize) {
        const ssize_t n = ::read(fd, b.maps + b.mapsLength, kMapsSize - 1 - b.mapsLength);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        b.mapsLength += static_cast<std::size_t>(n);
    }
    b.maps[b.mapsLength] = '\0';
    ::close(fd);
}

struct MapLine {
    std::uintptr_t start = 0, end = 0, offset = 0;
    char perms[5] = {};
    const char* path = nullptr;   // points into the maps text, up to the line end
    std::size_t pathLength = 0;
};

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

// The next line of the maps text from *pos; false at the end.
bool NextMapLine(const ReportBuffers& b, std::size_t& pos, MapLine& line)
{
    if (pos >= b.mapsLength) return false;
    const char* p = b.maps + pos;
    const char* end = b.maps + b.mapsLength;
    const char* eol = p;
    while (eol < end && *eol != '\n') ++eol;
    pos = static_cast<std::size_t>(eol - b.maps) + 1;
    line = MapLine{};
    line.start = ParseHex(p, eol);
    if (p < eol && *p == '-') ++p;
    line.end = ParseHex(p, eol);
    if (p < eol) ++p;
    for (int i = 0; i < 4 && p < eol; ++i) line.perms[i] = *p++;
    if (p < eol) ++p;
    line.offset = ParseHex(p, eol);
    // device and inode, then the path
    for (int field = 0; field < 2; ++field) {
        while (p < eol && *p == ' ') ++p;
        while (p < eol && *p != ' ') ++p;
    }
    while (p < eol && *p == ' ') ++p;
    line.path = p;
    line.pathLength = static_cast<std::size_t>(eol - p);
    return true;
}

bool FindMapping(const ReportBuffers& b, std::uintptr_t address, MapLine& found)
{
    std::size_t pos = 0;
    MapLine line;
    while (NextMapLine(b, pos, line))
        if (address >= line.start && address < line.end) {
            found = line;
            return true;
        }
    return false;
}

// Local time without localtime: the offset taken at install.
void WriteTime(plat::SafeWriter& w, long long utcSeconds)
{
    long long t = utcSeconds + g_utcOffset;
    long long days = t / 86400;
    long long rest = t % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // civil from days (proleptic Gregorian)
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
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

unsigned long long Megabytes(unsigned long long bytes) { return (bytes + 0xFFFFF) >> 20; }

// From "%s, run by %s." to the free user address space.
void WriteSystemLines(plat::SafeWriter& w, const ReportBuffers& b)
{
    w.Piece().Text(g_programPath).Text(", run by ").Text(g_userName).Text(".\r\n");
    w.Piece().Text("Operating system:  ").Text(g_osName).Text(" (").Text(g_osVersion).Text(").\r\n");
    w.Piece().Dec(g_cpuCount).Text(" processor(s), type ").Dec(8664).Text(".\r\n");
    struct sysinfo si {};
    unsigned long long unit = 1, total = 0, freeRam = 0, swap = 0, swapFree = 0;
    if (::sysinfo(&si) == 0) {
        unit = si.mem_unit ? si.mem_unit : 1;
        total = si.totalram * unit;
        freeRam = si.freeram * unit;
        swap = si.totalswap * unit;
        swapFree = si.freeswap * unit;
    }
    // the user address space of x86_64 (47 bits); what the mappings leave free
    const unsigned long long space = 1ULL << 47;
    unsigned long long used = 0;
    std::size_t pos = 0;
    MapLine line;
    while (NextMapLine(b, pos, line))
        if (line.end < space) used += line.end - line.start;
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
        if (line.offset != 0 || line.pathLength == 0 || line.path[0] != '/') continue;
        if (lastPath && lastLength == line.pathLength) {
            bool same = true;
            for (std::size_t i = 0; i < lastLength && same; ++i) same = lastPath[i] == line.path[i];
            if (same) continue;
        }
        char magic[4] = {};
        if (SafeRead(magic, line.start, 4) != 4 || magic[0] != 0x7F || magic[1] != 'E' || magic[2] != 'L' ||
            magic[3] != 'F')
            continue;
        lastPath = line.path;
        lastLength = line.pathLength;
        // the image's size: its consecutive mappings
        std::uintptr_t imageEnd = line.end;
        std::size_t scan = pos;
        MapLine next;
        while (NextMapLine(b, scan, next) && next.start == imageEnd && next.pathLength == line.pathLength &&
               next.path[0] == '/') {
            bool same = true;
            for (std::size_t i = 0; i < line.pathLength && same; ++i) same = next.path[i] == line.path[i];
            if (!same) break;
            imageEnd = next.end;
        }
        char path[kPathSize];
        const std::size_t n = line.pathLength < kPathSize - 1 ? line.pathLength : kPathSize - 1;
        for (std::size_t i = 0; i < n; ++i) path[i] = line.path[i];
        path[n] = '\0';
        w.Piece().Text("Module ").Dec(++number).Text("\r\n");
        w.Piece().Text(path).Text("\r\n");
        w.Piece().Text("Image Base: 0x").Hex(line.start, 16).Text("  Image Size: 0x").Hex(imageEnd - line.start, 16)
            .Text("\r\n");
        struct stat st {};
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

// Opens a report file anew (0600); with createFolder, a missing log folder
// (one level) is made and the open tried once more.
int OpenReportFile(const char* path, bool createFolder, bool* folderFailed)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT && createFolder) {
        if (::mkdir(g_logFolder, 0700) != 0 && errno != EEXIST) {
            if (folderFailed) *folderFailed = true;
            return -1;
        }
        fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    return fd;
}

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
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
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
                if (null != STDIN_FILENO) ::close(null);
            }
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(g_reporterPath, g_reporterArgv, environ);
            const int error = errno;
            plat::SafeWriteAll(pipeFds[1], &error, sizeof error);
            ExitChild(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            plat::SafeWriteAll(pipeFds[1], &error, sizeof error);
        }
        ExitChild(0);
    }
    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do {
        n = ::read(pipeFds[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    return n == 0;
}

void WriteRegisters(plat::SafeWriter& w, const ucontext_t* uc)
{
    const greg_t* r = uc->uc_mcontext.gregs;
    auto reg = [&](const char* name, int index, const char* after) {
        w.Text(name).Text("0x").Hex(static_cast<unsigned long long>(r[index]), 16).Text(after);
    };
    w.Piece().Text("\r\nRegisters:\r\n");
    w.Piece().Text("Context:\r\n");
    w.Piece(); reg("RDI:    ", REG_RDI, "  "); reg("RSI: ", REG_RSI, "  "); reg("RAX:   ", REG_RAX, "\r\n");
    w.Piece(); reg("RBX:    ", REG_RBX, "  "); reg("RCX: ", REG_RCX, "  "); reg("RDX:   ", REG_RDX, "\r\n");
    w.Piece(); reg("RIP:    ", REG_RIP, "  "); reg("RBP: ", REG_RBP, "  ");
    w.Text("SegCs: 0x").Hex(static_cast<unsigned long long>(r[REG_CSGSFS]) & 0xFFFF, 16).Text("\r\n");
    w.Piece(); reg("EFlags: ", REG_EFL, "  "); reg("RSP: ", REG_RSP, "  "); reg("R8:    ", REG_R8, "\r\n");
    w.Piece(); reg("R9:     ", REG_R9, "  "); reg("R10: ", REG_R10, "  "); reg("R11:   ", REG_R11, "\r\n");
    w.Piece(); reg("R12:    ", REG_R12, "  "); reg("R13: ", REG_R13, "  "); reg("R14:   ", REG_R14, "\r\n");
    w.Piece(); reg("R15:    ", REG_R15, "  "); reg("Err: ", REG_ERR, "  "); reg("Trap:  ", REG_TRAPNO, "\r\n");
}

void WriteCodeBytes(plat::SafeWriter& w, std::uintptr_t ip)
{
    w.Piece().Text("\r\nBytes at CS:RIP:\r\n");
    w.Piece();
    for (int i = 0; i < 16; ++i) {
        unsigned char byte = 0;
        if (SafeRead(&byte, ip + static_cast<std::uintptr_t>(i), 1) == 1) w.Hex(byte, 2).Char(' ');
        else w.Text("?? ");
    }
    w.Text("\r\n");
}

// Copies the stack from sp to the end of its mapping (at most 1 MiB); the bytes copied.
std::size_t CopyStack(const ReportBuffers& b, std::uintptr_t sp)
{
    MapLine stack;
    std::size_t limit = kStackCopySize;
    if (FindMapping(b, sp, stack) && stack.end - sp < limit) limit = stack.end - sp;
    std::size_t done = 0;
    while (done < limit) {
        const std::size_t chunk = limit - done < 4096 ? limit - done : 4096;
        const std::size_t n = SafeRead(g_stackCopy + done, sp + done, chunk);
        done += n;
        if (n < chunk) break;
    }
    return done;
}

void WriteStackDump(plat::SafeWriter& w, std::uintptr_t sp, std::size_t copied, bool complete)
{
    w.Piece().Text("\r\nStack:\r\n");
    const std::size_t bytes = (copied < kStackTextBytes ? copied : kStackTextBytes) / 4 * 4;
    for (std::size_t line = 0; line < bytes; line += 16) {
        w.Piece().Text("0x").Hex(sp + line, 16).Text(": ");
        std::size_t words = 0;
        for (; words < 4 && line + words * 4 < bytes; ++words) {
            const unsigned char* p = g_stackCopy + line + words * 4;
            const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                    static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
            w.Hex(v, 8).Char(' ');
        }
        for (std::size_t i = words; i < 4; ++i) w.Text("         ");
        for (std::size_t i = 0; i < words * 4; ++i) {
            const unsigned char c = g_stackCopy[line + i];
            w.Char(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.');
        }
        w.Text("\r\n");
    }
    if (!complete && copied < kStackTextBytes) w.Piece().Text("Exception encountered during stack dump.\r\n");
    w.Piece().Text("\r\n");
}

void WriteDumpSection(int fd, std::uint32_t tag, const void* data, std::uint64_t length)
{
    plat::SafeWriteAll(fd, &tag, sizeof tag);
    plat::SafeWriteAll(fd, &length, sizeof length);
    plat::SafeWriteAll(fd, data, static_cast<std::size_t>(length));
}

void WriteCrashDump(const siginfo_t* info, const ucontext_t* uc, const ReportBuffers& b, std::uintptr_t sp,
                    std::size_t copied)
{
    const int fd = OpenReportFile(g_dumpPath, false, nullptr);
    if (fd < 0) return;
    plat::SafeWriteAll(fd, "QB5DUMP", 8);
    WriteDumpSection(fd, 1, info, sizeof *info);
    WriteDumpSection(fd, 2, uc->uc_mcontext.gregs, sizeof uc->uc_mcontext.gregs);
    WriteDumpSection(fd, 3, b.maps, b.mapsLength);
    const std::uint32_t tag = 4;
    const std::uint64_t length = 8 + copied;
    const std::uint64_t address = sp;
    plat::SafeWriteAll(fd, &tag, sizeof tag);
    plat::SafeWriteAll(fd, &length, sizeof length);
    plat::SafeWriteAll(fd, &address, sizeof address);
    plat::SafeWriteAll(fd, g_stackCopy, copied);
    ::close(fd);
}

void ModuleNameOf(const ReportBuffers& b, std::uintptr_t ip, char* out, std::size_t size)
{
    plat::SafeCopy(out, size, "Unknown");
    MapLine line;
    if (!FindMapping(b, ip, line) || line.pathLength == 0) return;
    const char* name = line.path;
    for (std::size_t i = 0; i < line.pathLength; ++i)
        if (line.path[i] == '/') name = line.path + i + 1;
    const std::size_t n = static_cast<std::size_t>(line.path + line.pathLength - name);
    std::size_t i = 0;
    for (; i < n && i + 1 < size; ++i) out[i] = name[i];
    out[i] = '\0';
}

// The report of a program crash: 1 when the reporter should be started
// (written, no tracer), 0 otherwise.
int WriteCrashReport(int signo, const siginfo_t* info, const ucontext_t* uc)
{
    ReportBuffers& b = g_crashBuffers;
    bool folderFailed = false;
    const int fd = OpenReportFile(g_errorLogPath, true, &folderFailed);
    if (fd < 0) {
        WriteFallback(folderFailed ? "Error creating exception report, unable to create log dir\r\n"
                                   : "Error creating exception report\r\n");
        return 0;
    }
    ReadMaps(b);
    const std::uint32_t code = ExceptionCodeOfSignal(signo, info->si_code);
    const greg_t* r = uc->uc_mcontext.gregs;
    const std::uintptr_t ip = static_cast<std::uintptr_t>(r[REG_RIP]);
    const std::uintptr_t sp = static_cast<std::uintptr_t>(r[REG_RSP]);
    char module[256];
    ModuleNameOf(b, ip, module, sizeof module);

    plat::SafeWriter& w = b.writer;
    w.Open(fd);
    w.Piece().Text(g_programName).Text(" caused ").Text(DescribeExceptionCode(code)).Text(" (0x").Hex(code, 8)
        .Text(") \r\nin module ").Text(module).Text(" at ")
        .Hex(static_cast<unsigned long long>(r[REG_CSGSFS]) & 0xFFFF, 4).Char(':').Hex(ip, 16).Text(".\r\n\r\n");
    w.Piece().Text("Exception handler called in ").Text(kHandlerName).Text(".\r\n");
    WriteSystemInformation(w, b);
    if (code == 0xC0000005u) {
        const bool write = (r[REG_ERR] & 2) != 0;
        w.Piece().Text(write ? "Write to" : "Read from").Text(" location ")
            .Hex(reinterpret_cast<std::uintptr_t>(info->si_addr), 16).Text(" caused an access violation.\r\n");
    }
    WriteStatus(w);
    WriteRegisters(w, uc);
    WriteCodeBytes(w, ip);
    const std::size_t copied = CopyStack(b, sp);
    MapLine stackMap;
    const bool complete = FindMapping(b, sp, stackMap) && (copied == stackMap.end - sp || copied == kStackCopySize);
    WriteStackDump(w, sp, copied, complete);
    w.Piece().Text("\r\nCall stack:\r\n");
    w.Flush();
    const int frames = ::backtrace(g_frames, static_cast<int>(sizeof g_frames / sizeof g_frames[0]));
    ::backtrace_symbols_fd(g_frames, frames, fd);
    WriteModuleList(w, b);
    w.Piece().Text("\r\n===== [end of ").Text("ERRORLOG.TXT").Text("] =====\r\n");
    w.Flush();
    ::fsync(fd);
    ::close(fd);

    WriteCrashDump(info, uc, b, sp, copied);
    if (Traced()) return 0;
    return 1;
}

void ReRaise(int signo, const siginfo_t* info)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signo, &dfl, nullptr);
    // A fault re-runs its instruction on return; a sent signal is sent again
    // (delivered when the handler returns, the signal being blocked now).
    if (info->si_code <= 0 || signo == SIGABRT) ::raise(signo);
}

bool IsStackOverflow(int signo, const siginfo_t* info, const ucontext_t* uc)
{
    if (signo != SIGSEGV) return false;
    const std::uintptr_t sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    const std::uintptr_t addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return addr + 65536 >= sp && addr <= sp + 256;
}

void CrashSignalHandler(int signo, siginfo_t* info, void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    const int savedErrno = errno;
    g_running.fetch_add(1);
    if (g_frameGone.load() != 0 || IsStackOverflow(signo, info, uc)) {
        ReRaise(signo, info);
        g_running.fetch_sub(1);
        errno = savedErrno;
        return;
    }
    int expected = 0;
    if (!g_reportState.compare_exchange_strong(expected, 1)) {
        // Another thread writes the one report: wait for it to end the
        // process; this thread's own second fault, or one after the report,
        // takes the default action.
        if (expected == 1 && g_reportOwner.load() != CurrentThreadId()) {
            const timespec pause{0, 50 * 1000 * 1000};
            while (g_reportState.load() == 1) ::nanosleep(&pause, nullptr);
        }
        ReRaise(signo, info);
        g_running.fetch_sub(1);
        errno = savedErrno;
        return;
    }
    g_reportOwner.store(CurrentThreadId());
    if (WriteCrashReport(signo, info, uc) == 1) {
        const std::uint32_t code = ExceptionCodeOfSignal(signo, info->si_code);
        g_crashCodeText[0] = '0';
        g_crashCodeText[1] = 'x';
        const char* hex = "0123456789ABCDEF";
        for (int i = 0; i < 8; ++i) g_crashCodeText[2 + i] = hex[(code >> (28 - 4 * i)) & 0xF];
        g_crashCodeText[10] = '\0';
        if (!StartReporter(g_modeCrash, g_crashCodeText)) WriteFallback(g_fallbackCrash);
    }
    ReRaise(signo, info);
    g_reportState.store(2);
    g_running.fetch_sub(1);
    errno = savedErrno;
}

std::string ReadOsReleaseName()
{
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
            return value;
        }
    return {};
}

void PreparePaths(const std::string& logFolder, const std::string& supportAddress)
{
    plat::SafeCopy(g_logFolder, sizeof g_logFolder, logFolder.c_str());
    plat::SafeCopy(g_errorLogPath, sizeof g_errorLogPath, (logFolder + "ERRORLOG.TXT").c_str());
    plat::SafeCopy(g_dumpPath, sizeof g_dumpPath, (logFolder + "CRASH.DMP").c_str());
    std::string text = "The application has encountered a problem and needs to close.\r\n"
                       "The automatic error report failed to start!\r\nPlease send the files:\r\n\t'" +
                       logFolder + "CRASH.DMP'\r\n\t'" + logFolder + "ERRORLOG.TXT'\r\n\t'" + logFolder +
                       "DEVICEMESSAGES.LOG'\r\nto " + supportAddress + ".\r\n\r\nWe are sorry for the inconvenience.";
    plat::SafeCopy(g_fallbackCrash, sizeof g_fallbackCrash, text.c_str());
}

std::string g_supportAddress;   // only outside the handler

} // namespace

const char* DescribeExceptionCode(std::uint32_t code)
{
    struct Name {
        std::uint32_t code;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {0x40010005, "a Control-C"},
        {0x40010008, "a Control-Break"},
        {0x80000002, "a Datatype Misalignment"},
        {0x80000003, "a Breakpoint"},
        {0xC0000005, "an Access Violation"},
        {0xC0000006, "an In Page Error"},
        {0xC0000017, "a No Memory"},
        {0xC000001D, "an Illegal Instruction"},
        {0xC0000025, "a Noncontinuable Exception"},
        {0xC0000026, "an Invalid Disposition"},
        {0xC000008C, "a Array Bounds Exceeded"},
        {0xC000008D, "a Float Denormal Operand"},
        {0xC000008E, "a Float Divide by Zero"},
        {0xC000008F, "a Float Inexact Result"},
        {0xC0000090, "a Float Invalid Operation"},
        {0xC0000091, "a Float Overflow"},
        {0xC0000092, "a Float Stack Check"},
        {0xC0000093, "a Float Underflow"},
        {0xC0000094, "an Integer Divide by Zero"},
        {0xC0000095, "an Integer Overflow"},
        {0xC0000096, "a Privileged Instruction"},
        {0xC00000FD, "a Stack Overflow"},
        {0xC0000142, "a DLL Initialization Failed"},
        {0xE06D7363, "a Microsoft C++ Exception"},
    };
    for (const Name& n : kNames)
        if (n.code == code) return n.text;
    return "an Unknown exception type";
}

std::uint32_t ExceptionCodeOfSignal(int signo, int siCode)
{
    switch (signo) {
    case SIGSEGV: return 0xC0000005;
    case SIGBUS: return siCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL: return (siCode == ILL_PRVOPC || siCode == ILL_PRVREG) ? 0xC0000096 : 0xC000001D;
    case SIGABRT: return 0x40000015;
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000090;
        }
    default: return 0;
    }
}

void SetCrashReportVersion(const char* text) { plat::SafeCopy(g_version, sizeof g_version, text); }
void SetCrashReportStatus(const char* text) { plat::SafeCopy(g_status, sizeof g_status, text); }
void SetCrashReportHwInfo(const char* text) { plat::SafeCopy(g_hwInfo, sizeof g_hwInfo, text); }
std::string GetCrashReportStatus() { return g_status; }
void SetCrashReportHiddenMode(bool on) { g_hiddenMode = on ? 1 : 0; }
void SetCrashReportFrameGone() { g_frameGone.store(1); }
bool CrashHandlerRunning() { return g_running.load() != 0; }

bool GetOsVersionText(std::string& name, std::string& version)
{
    if (!g_osKnown) return false;
    name = g_osName;
    version = g_osVersion;
    return true;
}

void SetCrashReportLogFolder(const std::string& logFolder) { PreparePaths(logFolder, g_supportAddress); }

void PrepareCrashReport(const CrashHandlerConfig& config)
{
    const std::string program = config.programPath.empty() ? plat::ProgramPath() : config.programPath;
    plat::SafeCopy(g_programPath, sizeof g_programPath, program.empty() ? "Unknown" : program.c_str());
    std::string name = plat::FileNameOf(g_programPath);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    plat::SafeCopy(g_programName, sizeof g_programName, name.empty() ? "Unknown" : name.c_str());
    const passwd* pw = ::getpwuid(::getuid());
    const char* user = pw && pw->pw_name ? pw->pw_name : ::getenv("USER");
    plat::SafeCopy(g_userName, sizeof g_userName, user && *user ? user : "Unknown");
    utsname un{};
    if (::uname(&un) == 0) {
        const std::string pretty = ReadOsReleaseName();
        plat::SafeCopy(g_osName, sizeof g_osName, (std::string(un.sysname) + (pretty.empty() ? "" : " ") + pretty).c_str());
        plat::SafeCopy(g_osVersion, sizeof g_osVersion, un.release);
        g_osKnown = true;
    }
    g_cpuCount = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (g_cpuCount < 1) g_cpuCount = 1;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local)) g_utcOffset = local.tm_gmtoff;

    g_supportAddress = config.supportAddress.empty() ? crash::GetSupportAddress(plat::SettingsStore::User())
                                                     : config.supportAddress;
    PreparePaths(config.logFolder.empty() ? crash::GetLogFolderPath() : config.logFolder, g_supportAddress);
    const std::string reporter =
        config.reporterPath.empty() ? plat::ProgramFolder() + "ErrorHandling/QuorbitCrashReport" : config.reporterPath;
    plat::SafeCopy(g_reporterPath, sizeof g_reporterPath, reporter.c_str());

    // The unwinder (libgcc_s) is loaded now, not in the handler.
    void* frames[4];
    (void)::backtrace(frames, 4);
}

bool InstallCrashHandler(const CrashHandlerConfig& config)
{
    PrepareCrashReport(config);

    static plat::SignalStack mainStack;   // the calling thread's alternate stack
    struct sigaction sa {};
    sa.sa_sigaction = CrashSignalHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaddset(&sa.sa_mask, s);
    bool ok = mainStack.Installed();
    for (int s : kSignals) ok = ::sigaction(s, &sa, nullptr) == 0 && ok;
    return ok;
}

std::string FormatSystemInformationLines()
{
    auto buffers = std::make_unique<ReportBuffers>();
    ReadMaps(*buffers);
    std::string text;
    buffers->writer.OpenText(&text);
    WriteSystemLines(buffers->writer, *buffers);
    buffers->writer.Flush();
    return text;
}

std::string FormatCrashStatusText(int state, const std::string& change, const std::string& type,
                                  const std::string& serial)
{
    const char* name = state == 0 ? "Unconnected" : state == 1 ? "Connected" : state == 2 ? "Reconnected" : "Undefined";
    return std::string(name) + " (Change Status: " + change + ", Type: " + type + ", Serial number: " + serial + ")";
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string ReportFallbackText(bool deviceFailure)
{
    const std::string folder = g_logFolder;
    if (!deviceFailure) return g_fallbackCrash;
    return "The Halvarex device encountered a problem on last connection.\r\n"
           "The automatic error report failed to start!\r\nPlease send the files:\r\n\t'" +
           folder + "ERRORLOG.TXT'\r\n\t'" + folder + "DEVICEMESSAGES.LOG'\r\nto " + g_supportAddress +
           ".\r\n\r\nWe are sorry for the inconvenience.";
}

bool WriteDeviceFailureReport(std::uint32_t code, std::uint32_t address)
{
    ReportBuffers& b = g_deviceBuffers;
    bool folderFailed = false;
    const int fd = OpenReportFile(g_errorLogPath, true, &folderFailed);
    if (fd < 0) {
        WriteFallback(folderFailed ? "Error creating exception report, unable to create log dir\r\n"
                                   : "Error creating exception report\r\n");
        return false;
    }
    ReadMaps(b);
    plat::SafeWriter& w = b.writer;
    w.Open(fd);
    w.Piece().Text("The Halvarex Device failed with ").Text(DescribeExceptionCode(code)).Text(" (0x").Hex(code, 8)
        .Text(") at 0x").Hex(address, 8).Text(".\r\n");
    WriteSystemInformation(w, b);
    WriteStatus(w);
    WriteModuleList(w, b);
    w.Piece().Text("\r\n===== [end of ").Text("ERRORLOG.TXT").Text("] =====\r\n");
    w.Flush();
    ::fsync(fd);
    ::close(fd);
    const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < 8; ++i) g_deviceAddressText[i] = hex[(address >> (28 - 4 * i)) & 0xF];
    g_deviceAddressText[8] = '\0';
    return StartReporter(g_modeDevice, g_deviceAddressText);
}

} // namespace app
