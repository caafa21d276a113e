// The debug monitor's replies (commands 13 and 41) and its script files: a
// monitor on a fake instrument runs commands chosen by the input and is fed
// replies built from it (well-formed access headers with any words and data,
// raw trace headers with any sizes and block sizes, any bytes), keys and
// scripts between them. A raw trace save that ends leaves no partial file.

#include "FuzzSupport.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserDebugMonitor.h"
#include "platform/Files.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class SinkConsole final : public exer::IDebugMonitorConsole {
public:
    std::size_t printed = 0;
    void Print(const std::string& t) override { printed += t.size(); }
    void ShowPrompt(const std::string& p) override { printed += p.size(); }
    void SetInput(const std::string&) override {}
    void Beep() override {}
    std::optional<std::string> OpenFile(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> SaveFile(const std::string&, const std::string&) override { return std::nullopt; }
};

class SinkFrame final : public appbase::IFrameServices {
public:
    HwInfo_T record = MakeInitialHwInfo();
    int GetConnectionState() override { return 1; }
    HwInfo_T GetHwInfo() override { return record; }
    bool SendDeviceMessage(CMessage** message) override {
        delete *message;
        *message = nullptr;
        return true;
    }
};

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

const char* const kCommands[] = {"d", "td", "m", "w", "f", "seq", "tdu", "tdd", "ttu", "ttd", "rs", "h", "rec_scr", "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    SinkConsole console;
    SinkFrame frame;
    frame.record.busType = in.Bool() ? 4 : 0;
    const std::string trace = qbfuzz::TempFolder() + "fuzz.rts";
    {
        exer::CExerciserDebugMonitor monitor(console, &frame);
        monitor.Start();
        for (int step = 0; step < 64 && !in.Empty(); ++step) {
            switch (in.U8() % 9) {
            case 0: {   // a command line at the prompt
                std::string line = kCommands[in.Index(std::size(kCommands))];
                if (line == "rs") {
                    line += " " + trace;
                } else {
                    const int params = in.U8() % 4;
                    for (int i = 0; i < params; ++i) line += " " + std::to_string(static_cast<std::int32_t>(in.U32()));
                }
                monitor.Enter(monitor.Prompt() + line, line);
                break;
            }
            case 1: {
                const std::vector<std::uint8_t> typed = in.ShortBytes();
                monitor.Enter({}, std::string(typed.begin(), typed.end()));
                break;
            }
            case 2: monitor.QuitKey(); break;
            case 3: monitor.Escape(); break;
            case 4: {   // an access reply: six words, then data
                std::vector<std::uint8_t> p(24, 0);
                for (int i = 0; i < 6; ++i) Put32(p, 4 * i, in.U32());
                if (in.Bool()) Put32(p, 8, 1 + in.U8() % 5);
                const std::vector<std::uint8_t> extra = in.Bytes(in.U16() % 2048);
                p.insert(p.end(), extra.begin(), extra.end());
                CMessage m(HOST_CMD_DEBUG_MEMORY_ACCESS, 0, static_cast<std::uint32_t>(p.size()), p.data());
                monitor.OnReply(m);
                break;
            }
            case 5: {   // a raw trace header: mark, sizes, extra length, block size
                std::vector<std::uint8_t> p(256 + in.U8(), 0);
                std::memcpy(p.data(), "Raw Trace Memory", 16);
                Put32(p, 72, in.U16());
                Put32(p, 100, in.Bool() ? in.U32() : in.U8());
                Put32(p, 104, in.U8());
                Put32(p, 108, in.U16() % 300);
                CMessage m(HOST_CMD_READ_RAW_TRACE, 0, static_cast<std::uint32_t>(p.size()), p.data());
                monitor.OnReply(m);
                break;
            }
            case 6: {   // any payload of 13 or 41
                const std::vector<std::uint8_t> p = in.Bytes(in.U16() % 1024);
                CMessage m(in.Bool() ? HOST_CMD_READ_RAW_TRACE : HOST_CMD_DEBUG_MEMORY_ACCESS, 0,
                           static_cast<std::uint32_t>(p.size()), p.empty() ? nullptr : p.data());
                monitor.OnReply(m);
                break;
            }
            case 7: {   // a script file, run
                std::vector<std::uint8_t> text = in.Bytes(in.U16() % 1024);
                // A script saves no raw trace: "rs" is run with a name in the
                // process's folder only (case 0), never one the input names.
                for (std::size_t i = 0; i + 1 < text.size(); ++i)
                    if (text[i] == 'r' && text[i + 1] == 's') text[i + 1] = 'x';
                const std::string path = qbfuzz::WriteTempFile("fuzz.txt", text.data(), text.size());
                const std::string line = "run_scr " + std::to_string(in.U8() % 3) + " " + path;
                monitor.Enter(monitor.Prompt() + line, line);
                break;
            }
            default: {   // a prompt reply
                std::vector<std::uint8_t> p(24, 0);
                Put32(p, 8, 5);
                CMessage m(HOST_CMD_DEBUG_MEMORY_ACCESS, 0, 24, p.data());
                monitor.OnReply(m);
                break;
            }
            }
            monitor.HistoryUp();
        }
        if (monitor.History().size() > exer::CExerciserDebugMonitor::kHistoryLines) std::abort();
    }
    // Nothing half-written stays behind the monitor.
    if (plat::FileExists(trace + ".part")) std::abort();
    plat::RemoveFile(trace);
    return 0;
}
