#pragma once
// The trace search pattern file (.spf): the kind text, version 1.0, and
// the frame's keyed search setup records (CSearchSetupList).

#include <string>
#include <vector>

class CSearchSetup;
class CSearchSetupList;

namespace plat {
class Archive;
class ByteStream;
}

namespace searchfile {

inline constexpr const char* kKindText = "Quorbit Trace Search Pattern File";
inline constexpr const char* kNotPatternFileText = "This is not a trace search pattern file!";
inline constexpr const char* kUnknownVersionText = "Unknown version of the trace search pattern file!";
inline constexpr const char* kReadFailedText = "Failed to open document.";
inline constexpr const char* kCreateFailedText = "Incorrect filename.";
inline constexpr const char* kWriteFailedText = "Failed to save document.";

// ok is FALSE when the file could not be opened or the archive failed (a
// short or malformed file: nothing is merged); messages are the texts to
// show, in order. A header error shows its text, merges nothing and still
// counts as success; so does an empty file, silently.
struct Outcome {
    bool ok = true;
    std::vector<std::string> messages;
};

// The header and all setups of the list, or only `one` (n = 1).
void Store(plat::Archive& ar, CSearchSetupList& list, const CSearchSetup* one = nullptr);
Outcome Load(plat::ByteStream& stream, CSearchSetupList& list);

Outcome ReadFile(const std::string& path, CSearchSetupList& list);
Outcome WriteFile(const std::string& path, CSearchSetupList& list, const CSearchSetup* one = nullptr);

} // namespace searchfile
