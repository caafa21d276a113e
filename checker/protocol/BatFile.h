#pragma once
// The protocol checker setup file (.pck): a counted header text, version
// 1.0, the bus mode, the operating mode, the enable and violation bit
// arrays as counted byte collections, and the view's presentation word.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat { class Archive; }

namespace pchk {

inline constexpr const char* kBatFileHeader = "Quorbit Protocol Checker File";
inline constexpr const char* kNotBatFileText = "This is not a protocol checker file!";
inline constexpr const char* kBatVersionText = "Unknown protocol checer file version!";

struct BatFileContents {
    std::int32_t busMode = 0;
    std::uint32_t operatingMode = 4;
    std::vector<std::uint8_t> checkMask;
    std::vector<std::uint8_t> violationFlags;
    std::optional<std::uint32_t> viewMode;   // written when the document has a view
};

enum class BatFileResult {
    Ok,
    NotBatFile,    // kNotBatFileText
    BadVersion,    // kBatVersionText
    Damaged,       // cut short or a count past its end
};

// Writes the file's fields (always version 1.0). Raises plat::ArchiveError
// when the sink fails.
void WriteBatFile(plat::Archive& archive, const BatFileContents& contents);

// Reads a file. Both arrays come back sized for the loaded bus mode: a
// stored array longer than that loses its extra bytes, a shorter one is
// filled with zeros. A file without the view word leaves viewMode empty.
// On anything but Ok, contents is left as it was.
BatFileResult ReadBatFile(plat::Archive& archive, BatFileContents& contents, std::string* error = nullptr);

// Whole files in memory (the fuzz target and tests use these).
std::vector<std::uint8_t> BatFileBytes(const BatFileContents& contents);
BatFileResult ReadBatFileBytes(const std::vector<std::uint8_t>& bytes, BatFileContents& contents,
                               std::string* error = nullptr);

} // namespace pchk
