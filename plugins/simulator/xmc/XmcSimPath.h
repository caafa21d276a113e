#pragma once
// Paths below the simulator's data folder. The recorded files name their
// folders in the case the instrument's firmware used ("PCIE/PCIe.pcs",
// "PCIe/pcie_transfer_0.trc"); a part of such a path that does not exist as
// spelled is looked up regardless of case.

#include <string>

// folder (ending with '/' or empty) joined with relative ('/' or '\'
// separated). Each part that is missing as spelled takes the first entry of
// its folder (in name order) that equals it regardless of case; a part
// with no such entry is kept as spelled.
std::string XmcResolveSimPath(const std::string& folder, const std::string& relative);
