// Feeds the exerciser's file readers: command lists (.rcl) for each bus,
// memory text images (.drd) through the header and hex readers, and
// scripts (.scr) through the document's verification and a short run.
// The memory images also go through the command pages' header probe.
// Checks: a command list that reads writes back to a text that reads to
// the same buffer, its size matches its row count, and the refusal leaves
// no buffer; the hex reader never reads more than asked; the probe takes
// a range only from a text that starts with a header it knows.

#include "ExerciserFuzzDoc.h"
#include "FuzzSupport.h"

#include "exerciser/ExerciserFileFormats.h"
#include "exerciser/pages/MemoryFileHeader.h"

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::size_t kind = in.Index(3);
    const int bus = static_cast<int>(in.Index(3));
    const std::string text = in.RestText();
    if (kind == 0) {
        std::vector<std::uint8_t> buffer;
        std::string error;
        const bool ok = exer::ParseCommandList(text, bus, "x.rcl", CExerciserDoc::kMessageLimit, buffer, error);
        if (!ok) {
            if (!buffer.empty() || error.empty()) std::abort();
            return 0;
        }
        const std::size_t header = exer::CommandListHeaderSize(bus), row = exer::CommandListRowSize(bus);
        const std::uint32_t rows = static_cast<std::uint32_t>(buffer[0] | buffer[1] << 8 | buffer[2] << 16 |
                                                              static_cast<std::uint32_t>(buffer[3]) << 24);
        if (buffer.size() != header + row * rows || buffer.size() > CExerciserDoc::kMessageLimit) std::abort();
        std::string written;
        if (!exer::FormatCommandList(buffer, bus, written, error)) std::abort();
        std::vector<std::uint8_t> again;
        if (!exer::ParseCommandList(written, bus, "x.rcl", CExerciserDoc::kMessageLimit, again, error)) std::abort();
        if (again != buffer) std::abort();
        std::string rewritten;
        if (!exer::FormatCommandList(again, bus, rewritten, error) || rewritten != written) std::abort();
    } else if (kind == 1) {
        for (const bool vme : {false, true}) {
            if (exer::pages::ProbeMemoryFileHeader(text, vme)) {
                const bool known = text.rfind(exer::pages::kLocalMemoryHeader, 0) == 0 ||
                                   text.rfind(exer::pages::kPciMemoryHeader, 0) == 0 ||
                                   (vme && text.rfind(exer::pages::kVmeMemoryHeader, 0) == 0);
                if (!known) std::abort();
            }
        }
        std::FILE* file = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        if (!file) return 0;
        std::uint64_t held = 0;
        if (exer::ReadMemoryImageHeader(file, bus, held)) {
            if (held == 0 || held % 4) std::abort();
            std::vector<std::uint8_t> chunk(held < 10240 ? static_cast<std::size_t>(held) : 10240);
            bool bad = false;
            const std::size_t got = exer::ReadHexBytes(file, chunk, bad);
            if (got > chunk.size()) std::abort();
        }
        std::fclose(file);
    } else {
        qbfuzz::FuzzDoc f(bus, 0, false);
        f.Connect();
        const std::string path = qbfuzz::WriteTempFile("fuzz.scr", text.data(), text.size());
        if (f.doc->LoadScript(path)) {
            for (const _ScriptLoopInfo& loop : f.doc->LoopTable())
                if (loop.start < 1 || loop.end <= loop.start ||
                    loop.end > static_cast<std::int32_t>(f.doc->ScriptLines().size()))
                    std::abort();
            f.doc->RunScript(1, false);
            // No device answers: each step sends at most one command.
            f.RunPosted(200);
            f.Check();
        } else if (f.doc->IsScriptLoaded()) {
            std::abort();
        }
    }
    return 0;
}
