// Feeds one exerciser command line to the command parser. The first bytes
// choose the command set, the script state, the host exerciser's memory
// size and whether named files exist; the rest is the line. Checks: a
// success carries the payload length of its code, a failure leaves no
// payload and no current line, the error text stays below 256 bytes, and
// the same line parsed again gives the same result.

#include "FuzzSupport.h"

#include "exerciser/ExerciserCmdParser.h"
#include "tests/exerciser/ExerciserTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Result {
    int ok;
    std::uint32_t code;
    std::vector<std::uint8_t> payload;
    std::string error, line;
    bool operator==(const Result&) const = default;
};

Result Parse(CExerciserCmdParser& parser, const std::string& line) {
    Result r;
    r.ok = parser.ParseCommand(line);
    r.code = parser.GetCommandCode();
    r.payload.assign(parser.Payload().begin(), parser.Payload().end());
    r.error = parser.GetErrorText();
    r.line = parser.GetCurrentLine();
    return r;
}

class CAnyFileSystem final : public IExerciserFileSystem {
public:
    bool exists = false;
    bool FileExists(const std::string&) const override { return exists; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qbfuzz::FuzzInput in(data, size);
    static constexpr int kSets[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 5}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}};
    const auto& set = kSets[in.Index(6)];
    exertest::CFakeDocument doc;
    doc.state = static_cast<exertest::ScriptState>(in.Index(5));
    static constexpr std::uint32_t kSizes[] = {0, 0x10000, 0x800000, 0xFFFFFFFF};
    doc.PutU32(306, kSizes[in.Index(4)]);
    for (std::size_t at = 72; at < 174; ++at) doc.block[at] = in.U8() & (in.Bool() ? 0xFF : 0x07);
    CAnyFileSystem fs;
    fs.exists = in.Bool();
    const std::string line(reinterpret_cast<const char*>(data) + (size - in.Remaining()), in.Remaining());

    CExerciserCmdParser parser(set[0], set[1], set[2], &doc, &fs);
    const Result first = Parse(parser, line);
    if (first.error.size() >= CExerciserCmdParser::kErrorTextSize) std::abort();
    if (first.ok) {
        const auto length = exertest::ExpectedPayloadLength(set[0] == 2, first.code);
        if (!length || first.payload.size() != *length) std::abort();
        if (first.code != 540 && first.error != " ") std::abort();
    } else {
        if (!first.payload.empty() || !first.line.empty() || parser.GetPayload() != nullptr) std::abort();
        if (first.error.empty() || first.error == " ") std::abort();
    }
    if (!(Parse(parser, line) == first)) std::abort();
    std::vector<std::string> help;
    if (parser.GetHelpLines(help) && help.empty()) std::abort();
    return 0;
}
