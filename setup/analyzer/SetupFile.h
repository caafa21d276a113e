#pragma once
// The setup file (.stp): its header ("Quorbit Setup File", version 1.0),
// the view state and the setup body; and the setup template file
// ("Quorbit Setup Template File", version 1.0) with the template body.
// Loading reads into copies and takes them only when the whole file reads:
// a file that cannot be taken raises setup::SetupFileError with the user's
// message, a file cut short plat::ArchiveError; the targets are then
// unchanged.

#include "setup/analyzer/CSetupViewState.h"

class CSetup;

namespace plat { class Archive; }

namespace setup {

inline constexpr const char* kSetupFileKind = "Quorbit Setup File";
inline constexpr const char* kTemplateFileKind = "Quorbit Setup Template File";
inline constexpr const char* kNotSetupFileText = "This is not a setup file!";
inline constexpr const char* kNotTemplateFileText = "This is not a setup template file!";
inline constexpr const char* kUnknownTemplateVersionText = "Unknown version of the setup template file!";

// The header of every setup and setup template file, the statistics ones
// included: the kind text, u32 major and u32 minor version (written 1.0).
// Loading refuses another kind with notKindText, and a version above 1.0 (a
// major above 1, or major 1 with a minor above 0) with versionText, as
// SetupFileError; older versions are read.
void StoreFileHeader(plat::Archive& ar, const char* kind);
void LoadFileHeader(plat::Archive& ar, const char* kind, const char* notKindText, const char* versionText);

void StoreSetupFile(plat::Archive& ar, CSetup& setup, CSetupViewState& view);
void LoadSetupFile(plat::Archive& ar, CSetup& setup, CSetupViewState& view);

void StoreTemplateFile(plat::Archive& ar, CSetup& setup);
void LoadTemplateFile(plat::Archive& ar, CSetup& setup);

} // namespace setup
