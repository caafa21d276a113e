#pragma once
// The user's messages of the statistics setup and template files, and the
// check that a record read by a reader which skips unknown versions
// silently was really read.

#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"

#include <cstdint>

namespace stats {

inline constexpr const char* kSetupFileKind = "Quorbit Statistics Setup File";
inline constexpr const char* kNotSetupFileText = "This is not a Statistics Setup file!";
inline constexpr const char* kUnknownVersionText = "Unknown version of the Statistics Setup file!";

// Every record starts with its version word; a reader that met a version it
// does not know consumed only that word. Such a record refuses the file.
inline void RequireRecordRead(plat::Archive& ar, std::uint64_t start)
{
    if (ar.Stream().Position() - start <= 4)
        throw setup::SetupFileError(kUnknownVersionText);
}

} // namespace stats
