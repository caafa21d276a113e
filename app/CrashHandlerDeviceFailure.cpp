// The device failure report (reply 37): ERRORLOG.TXT with the device's code
// and address, and the crash report program in mode "2".
#include "app/CrashHandler.h"
#include "app/CrashHandlerReportParts.h"
#include "app/CrashHandlerState.h"

#include <unistd.h>

namespace app::crashdetail {
namespace {

// Its own buffers, so that a crash on another thread does not mix into it.
ReportBuffers g_deviceBuffers;
char g_deviceAddressText[16] = "";
char g_modeDevice[] = "2";

} // namespace
} // namespace app::crashdetail

namespace app {

bool WriteDeviceFailureReport(std::uint32_t code, std::uint32_t address)
{
    using namespace crashdetail;
    ReportBuffers& b = g_deviceBuffers;
    const int fd = OpenErrorLog();
    if (fd < 0)
        return false;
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
