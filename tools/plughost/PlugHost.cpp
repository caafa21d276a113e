// qb-plughost: a command-line host for the board plug-ins. Loads a plug-in by
// path, calls GetInfo, Start and Stop, connects to its host link on
// loopback and sends scripted device messages, printing the replies.
//
//   qb-plughost LIBRARY [--bus N] [--mac] [--port P] [--folder DIR] [--info]
//                    [--script FILE] [-e LINE]...
//
// Script lines (from --script and -e, in order):
//   send CMD [HEX]     a device message (bus type and data type 0)
//   raw HEX            raw bytes, for malformed input
//   recv [N] [MS]      wait for N replies (default 1, 5000 ms each)
//   expect CMD [MS]    wait for a reply with this command, skipping others
//   closed [MS]        expect the plug-in to close the link
//   sleep MS
//   reconnect          close and connect again
//   close
// --port moves the plug-in's host link to that port (QB_SIM_TCP_PORT).
// Exit code: 0 success, 1 a step failed, 2 usage, 3 the plug-in refused to load.

#include "tools/plughost/HostLinkClient.h"

#include "plugins/ISimInterface.h"

#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/Files.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: qb-plughost LIBRARY [--bus N] [--mac] [--port P] [--folder DIR] [--info]\n"
                 "                   [--script FILE] [-e LINE]...\n");
    return 2;
}

bool ParseNumber(const std::string& text, long minimum, long maximum, long* out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || value < minimum || value > maximum)
        return false;
    *out = value;
    return true;
}

void Print(const plughost::ReceivedMessage& m)
{
    std::printf("<- cmd %u bus %u type %u len %zu %s\n", m.command, m.busType, m.dataType, m.payload.size(),
                plughost::HostLinkClient::ToHex(m.payload).c_str());
}

bool RunLine(plughost::HostLinkClient& client, std::uint16_t port, const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#')
        return true;
    std::string a, b;
    in >> a >> b;
    long n = 0, ms = 5000;
    if (verb == "send") {
        if (!ParseNumber(a, 0, 65535, &n)) {
            std::fprintf(stderr, "bad command: %s\n", line.c_str());
            return false;
        }
        std::string hex;
        std::getline(in, hex);
        hex = b + hex;
        const auto payload = plughost::HostLinkClient::ParseHex(hex);
        if (!payload) {
            std::fprintf(stderr, "bad hex payload: %s\n", line.c_str());
            return false;
        }
        std::printf("-> cmd %ld len %zu\n", n, payload->size());
        return client.Send(static_cast<std::uint16_t>(n), *payload);
    }
    if (verb == "raw") {
        std::string hex;
        std::getline(in, hex);
        const auto bytes = plughost::HostLinkClient::ParseHex(a + b + hex);
        if (!bytes) {
            std::fprintf(stderr, "bad hex: %s\n", line.c_str());
            return false;
        }
        std::printf("-> raw %zu bytes\n", bytes->size());
        return client.SendRaw(bytes->data(), bytes->size());
    }
    if (verb == "recv") {
        long count = 1;
        if ((!a.empty() && !ParseNumber(a, 1, 100000, &count)) || (!b.empty() && !ParseNumber(b, 0, 600000, &ms)))
            return false;
        for (long i = 0; i < count; ++i) {
            plughost::ReceivedMessage m;
            const plughost::ReceiveResult r = client.Receive(&m, static_cast<int>(ms));
            if (r != plughost::ReceiveResult::Ok) {
                std::printf("<- %s\n", r == plughost::ReceiveResult::Timeout ? "time-out" : "closed");
                return false;
            }
            Print(m);
        }
        return true;
    }
    if (verb == "expect") {
        if (!ParseNumber(a, 0, 65535, &n) || (!b.empty() && !ParseNumber(b, 0, 600000, &ms)))
            return false;
        plughost::ReceivedMessage m;
        if (!client.WaitFor(static_cast<std::uint16_t>(n), &m, static_cast<int>(ms))) {
            std::printf("<- no reply %ld\n", n);
            return false;
        }
        Print(m);
        return true;
    }
    if (verb == "closed") {
        if (!a.empty() && !ParseNumber(a, 0, 600000, &ms))
            return false;
        const bool closed = client.WaitClosed(static_cast<int>(ms));
        std::printf("<- %s\n", closed ? "link closed" : "link still open");
        return closed;
    }
    if (verb == "sleep") {
        if (!ParseNumber(a, 0, 600000, &ms))
            return false;
        plat::SleepMs(static_cast<int>(ms));
        return true;
    }
    if (verb == "close") {
        client.Close();
        return true;
    }
    if (verb == "reconnect") {
        client.Close();
        std::string error;
        if (!client.Connect(port, 5000, &error)) {
            std::printf("connect to 127.0.0.1:%u failed: %s\n", port, error.c_str());
            return false;
        }
        std::printf("connected to 127.0.0.1:%u\n", port);
        return true;
    }
    std::fprintf(stderr, "unknown script line: %s\n", line.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string library = argv[1];
    long bus = 1, port = 24001;
    bool mac = false, infoOnly = false;
    std::string folder;
    std::vector<std::string> script;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--bus") {
            if (!value(&v) || !ParseNumber(v, 0, 100, &bus))
                return Usage();
        } else if (arg == "--port") {
            if (!value(&v) || !ParseNumber(v, 1, 65535, &port))
                return Usage();
            setenv("QB_SIM_TCP_PORT", v.c_str(), 1);
        } else if (arg == "--mac") {
            mac = true;
        } else if (arg == "--info") {
            infoOnly = true;
        } else if (arg == "--folder") {
            if (!value(&folder))
                return Usage();
        } else if (arg == "--script") {
            if (!value(&v))
                return Usage();
            std::ifstream file(v);
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", v.c_str());
                return 2;
            }
            for (std::string line; std::getline(file, line);)
                script.push_back(line);
        } else if (arg == "-e") {
            if (!value(&v))
                return Usage();
            script.push_back(v);
        } else {
            return Usage();
        }
    }
    if (!plat::IsAbsolutePath(library))
        library = std::filesystem::absolute(library).string();
    if (folder.empty())
        folder = plat::FolderOf(library);

    // The library stays loaded until the process ends: the plug-in's own
    // process-wide objects must outlive every thread it started.
    static plat::DynamicLibrary* keptLibrary = new plat::DynamicLibrary;
    plat::DynamicLibrary& lib = *keptLibrary;
    if (!lib.Load(library)) {
        std::printf("load failed: %s\n", lib.Error().c_str());
        return 3;
    }
    auto get = lib.Function<GetSimInterfaceFunction>(kGetSimInterfaceName);
    if (!get) {
        std::printf("no %s in %s\n", kGetSimInterfaceName, library.c_str());
        return 3;
    }
    ISimInterface* sim = get(nullptr);
    if (!sim) {
        std::printf("load refused: GetSimInterface returned null\n");
        return 3;
    }
    std::uint16_t version[2] = {0, 0};
    std::int32_t kind = 0;
    const std::int32_t infoResult = sim->GetInfo(version, &kind);
    std::printf("GetInfo: %d version %u.%u kind %d\n", infoResult, version[0], version[1], kind);
    int exitCode = 0;
    if (!infoOnly) {
        std::int32_t serial = 0;
        const std::int32_t started = sim->Start(static_cast<std::int32_t>(bus), folder.c_str(), folder.c_str(),
                                                folder.c_str(), mac ? 1 : 0, &serial);
        std::printf("Start: %d serial %d\n", started, serial);
        if (!started) {
            exitCode = 1;
        } else if (!script.empty()) {
            plughost::HostLinkClient client;
            // The tool loaded the plug-in: it holds the key, as the program does.
            client.SetLinkKey(plughost::LinkKeyOf(*sim));
            std::string error;
            if (!client.Connect(static_cast<std::uint16_t>(port), 5000, &error)) {
                std::printf("connect to 127.0.0.1:%ld failed: %s\n", port, error.c_str());
                exitCode = 1;
            } else {
                std::printf("connected to 127.0.0.1:%ld\n", port);
                for (const std::string& line : script) {
                    if (!RunLine(client, static_cast<std::uint16_t>(port), line)) {
                        std::printf("step failed: %s\n", line.c_str());
                        exitCode = 1;
                        break;
                    }
                }
            }
            client.Close();
        }
        std::printf("Stop: %d\n", sim->Stop());
    }
    delete sim;
    std::fflush(stdout);
    return exitCode;
}
