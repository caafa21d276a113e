#pragma once
// The statistics setup file (.ssp): header "Quorbit Statistics Setup File",
// version 1.0, the window's view state and the setup record; and the
// statistics template file (.tpl): header "Quorbit Setup Template File",
// version 1.0, then the template body. Loading reads into copies and takes
// them only when the whole file reads and checks: a file that cannot be
// taken raises setup::SetupFileError with the user's message, a file cut
// short plat::ArchiveError; the targets are then unchanged.

#include "statistics/model/CStatisticsViewState.h"

#include <string>

class CStatisticsSetup;

namespace plat { class Archive; }

namespace stats {

void StoreSetupFile(plat::Archive& ar, CStatisticsSetup& setup, CStatisticsViewState& view);
void LoadSetupFile(plat::Archive& ar, CStatisticsSetup& setup, CStatisticsViewState& view);

void StoreTemplateFile(plat::Archive& ar, CStatisticsSetup& setup);
void LoadTemplateFile(plat::Archive& ar, CStatisticsSetup& setup);

// The template as a file on disk (written to a temporary file and renamed
// into place). False with the reason in error; on a failed load the setup
// is unchanged, on a failed save no file is written.
bool SaveTemplateFile(const std::string& path, CStatisticsSetup& setup, std::string& error);
bool LoadTemplateFile(const std::string& path, CStatisticsSetup& setup, std::string& error);

// "$DefaultStatisticsSetup$" + the bus model's name + ".tpl" in the folder
// (which ends with a separator).
std::string DefaultTemplatePath(const std::string& folder, const std::string& busName);

} // namespace stats
