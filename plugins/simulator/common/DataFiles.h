#pragma once
// Files of the simulator's data folder. The recorded traces and sample
// files are named with the folder parts the boards have always used
// ("PCIE/PCIe.pcs" beside "PCIe/pcie_transfer_0.trc"); a part that is not
// there as spelled is looked up regardless of case.

#include <cstdio>
#include <string>

namespace sim {

// folder + relative ('/' separated), each missing part replaced by the
// entry of its folder that matches it regardless of case; the path as
// spelled when nothing matches.
std::string ResolveDataPath(const std::string& folder, const std::string& relative);
std::FILE* OpenDataFile(const std::string& folder, const std::string& relative, const char* mode);

} // namespace sim
