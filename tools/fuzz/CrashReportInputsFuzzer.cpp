// The crash reporter's outside input: its command line (a counted run of
// bytes split into arguments at zero bytes) and a report file it shows (the
// rest). The archive must lie in the log folder whatever argument 1 says,
// the texts must build, and the file must show as text or as a hex dump
// with one line per 16 bytes.

#include "FuzzSupport.h"

#include "crashreport/CrashCommandLine.h"
#include "crashreport/FileView.h"
#include "crashreport/ReportFiles.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::vector<std::uint8_t> line = in.Bytes(in.U16() % 2048);
    std::vector<std::string> argv{"QuorbitCrashReport"};
    std::string item;
    for (std::uint8_t b : line) {
        if (b == 0) {
            argv.push_back(item);
            item.clear();
        } else {
            item += static_cast<char>(b);
        }
    }
    argv.push_back(item);

    if (const auto args = crash::ParseCrashArguments(argv)) {
        const std::string folder = "/log/";
        const std::string archive = crash::ArchivePathFor(folder, args->programPath);
        if (archive.compare(0, folder.size(), folder) != 0) std::abort();
        const std::string name = archive.substr(folder.size());
        if (name.find('/') != std::string::npos || name == "_Error.zip") std::abort();
        if (crash::CrashTitleText(*args).empty()) std::abort();
        if (crash::CrashMailSubject(*args).size() > 1022) std::abort();
    } else if (argv.size() >= 5) {
        std::abort();
    }

    const std::vector<std::uint8_t> file = in.Rest();
    const std::string path = qbfuzz::WriteTempFile("ERRORLOG.TXT", file.data(), file.size());
    std::string sizeText;
    if (crash::FormatFileSizeKB(path, sizeText) != !file.empty()) std::abort();
    const std::string view = crash::FormatFileView(file.data(), file.size());
    const bool text = crash::IsTextBuffer(file.data(), file.size() < 100 ? file.size() : 100, 5, 32, 126);
    if (!text) {
        if (view.rfind("0x00000000: ", 0) != 0) std::abort();
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = view.find("\r\n0x", at)) != std::string::npos; ++at) ++lines;
        if (lines + 1 != file.size() / 16 + 1) std::abort();
    }
    return 0;
}
