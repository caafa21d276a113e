// The texts of the error reports outside the handler: exception code names,
// the connection status text, the system lines for the problem report and
// the fallback texts.
#include "app/CrashHandler.h"
#include "app/CrashHandlerReportParts.h"
#include "app/CrashHandlerState.h"

#include <csignal>
#include <memory>

namespace app {

const char* DescribeExceptionCode(std::uint32_t code)
{
    using namespace crashdetail;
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
    using namespace crashdetail;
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

std::string FormatSystemInformationLines()
{
    using namespace crashdetail;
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
    using namespace crashdetail;
    const char* name = state == 0 ? "Unconnected" : state == 1 ? "Connected" : state == 2 ? "Reconnected" : "Undefined";
    return std::string(name) + " (Change Status: " + change + ", Type: " + type + ", Serial number: " + serial + ")";
}

std::string WithCrLf(const std::string& text)
{
    using namespace crashdetail;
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
    using namespace crashdetail;
    const std::string folder = g_logFolder;
    if (!deviceFailure) return g_fallbackCrash;
    return "The Halvarex device encountered a problem on last connection.\r\n"
           "The automatic error report failed to start!\r\nPlease send the files:\r\n\t'" +
           folder + "ERRORLOG.TXT'\r\n\t'" + folder + "DEVICEMESSAGES.LOG'\r\nto " + g_supportAddress +
           ".\r\n\r\nWe are sorry for the inconvenience.";
}

} // namespace app
