#pragma once
// A setup file that is read to its end but cannot be taken: an unknown
// version, a bus of no model, values outside their range, a field the bus
// model does not know. The text is the message the user sees. A file cut
// short raises the plain plat::ArchiveError instead.

#include "platform/Archive.h"

#include <cstdint>

namespace setup {

class SetupFileError : public plat::ArchiveError {
public:
    using plat::ArchiveError::ArchiveError;
};

inline std::uint32_t ReadU32(plat::Archive& ar)
{
    std::uint32_t v = 0;
    ar >> v;
    return v;
}

inline constexpr const char* kUnknownVersionText = "Unknown version of the setup file!";
inline constexpr const char* kWrongModelText = "Wrong model definition in loaded file!\nCheck file etc.";
inline constexpr const char* kUnableToLoadText = "Unable to load file!\nCheck file type etc.";
inline constexpr const char* kTemplateOtherBusText =
    "This is a setup template file, but it is not for the current bus model.";

} // namespace setup
