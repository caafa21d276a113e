// The crash handler: the signal handler that writes ERRORLOG.TXT and
// CRASH.DMP and starts the crash report program, and its installation. See
// CrashHandler.h for what runs inside the handler.
#include "app/CrashHandler.h"
#include "app/CrashHandlerReportParts.h"
#include "app/CrashHandlerState.h"
#include "grid/CHistoryLog.h"

#include "platform/SafeWriter.h"
#include "platform/SignalStack.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace app::crashdetail {
namespace {

constexpr const char* kHandlerName = "gQuorbitCrashHandlerExceptionFilter";
constexpr std::size_t kStackCopySize = 1024 * 1024;
constexpr std::size_t kStackTextBytes = 12288;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<int> g_frameGone{0};
std::atomic<int> g_reportState{0};   // 0 none yet, 1 being written, 2 written
std::atomic<long> g_reportOwner{0};  // thread id of the writer
std::atomic<int> g_running{0};

char g_crashCodeText[16] = "";
char g_modeCrash[] = "0";

// The buffers of the crash path.
ReportBuffers g_crashBuffers;
unsigned char g_stackCopy[kStackCopySize];
void* g_frames[128];

long CurrentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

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
    const int fd = OpenErrorLog();
    if (fd < 0)
        return 0;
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
    if (info->si_code <= 0) {
        // Sent by kill(), sigqueue() or tkill(): si_addr holds no address
        // (it overlays the sender's pid and uid), and nothing faulted here.
        // The program's own abort() sends itself SIGABRT that way.
        if (info->si_pid != ::getpid())
            w.Piece().Text("Signal ").Dec(signo).Text(" was sent by process ").Dec(info->si_pid)
                .Text(" (user ").UDec(info->si_uid).Text("); no instruction of the program faulted.\r\n");
    } else if (code == 0xC0000005u) {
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
    if (signo != SIGSEGV || info->si_code <= 0) return false;   // a sent signal has no fault address
    const std::uintptr_t sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    const std::uintptr_t addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // The first touch past the stack's end may come from either end of the
    // frame being made: the call's return address and the callee's saved
    // registers and arguments lie at its top, far above the stack pointer
    // already moved past the end. Within 64 KiB on either side of it, only
    // the stack itself can fault: above the stack pointer it is mapped up to
    // the frame that overflowed.
    return addr + 65536 >= sp && addr <= sp + 65536;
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
    const int reportWritten = WriteCrashReport(signo, info, uc);
    // The output logs' waiting lines, after the report so a fault here costs
    // only the lines.
    grid::CHistoryLog::FlushAllForCrash();
    if (reportWritten == 1) {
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

} // namespace
} // namespace app::crashdetail

namespace app {

void SetCrashReportFrameGone() { crashdetail::g_frameGone.store(1); }
bool CrashHandlerRunning() { return crashdetail::g_running.load() != 0; }

bool InstallCrashHandler(const CrashHandlerConfig& config)
{
    using namespace crashdetail;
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

} // namespace app
