#pragma once
// Names and classes of scanned functions and slots: the name folder, the
// class row of a class code, the size text of a region.

#include "model/pcie/PcieClassCodes.h"

#include <cstdint>
#include <string>

namespace busdev {

// The folder of the five name files: the program's "Data/" folder.
std::string DefaultNameFolder();

// The class row of a function's class code bytes; the "Unknown" row when none fits.
const pcie::ClassCode& FindClassEntry(std::uint8_t interface, std::uint8_t subClass, std::uint8_t baseClass);

// "4 KBytes" and so on, named by the lowest set bit; "" for 0.
std::string FormatRegionSize(std::uint64_t sizing);

float PowerOf(float x, int n);

} // namespace busdev
