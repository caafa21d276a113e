/*
 * Reads each text as hex and keeps its low bits: device 3F becomes 1F, function 9 becomes 1.
 */
#include "exerciser/pages/RetrainRules.h"

#include "exerciser/pages/PageNumbers.h"

namespace exer::pages {

std::string RetrainDeviceText(const std::string& text) { return WriteHex(Hex32Or0(text) & 0x1F); }
std::string RetrainFunctionText(const std::string& text) { return WriteHex(Hex32Or0(text) & 7); }

} // namespace exer::pages
