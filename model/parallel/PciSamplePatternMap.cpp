#include "model/parallel/PciSamplePatternMap.h"

namespace pci {

// Sample bits 128-163 are not used by PCI (word 4 and the low nibble of word
// 5) and keep their place: their pattern bits are either unused or written
// again further down (Burst and Start at 128-129, the command at 160-163), so
// the data bits 64-127 copied from the sample stay intact. The extra pairs
// gather the state code at pattern bits 224-232 from the single signals,
// Start (sample bit 207) included.
const CSamplePatternMap& SamplePatternMap()
{
    static const CSamplePatternMap map(
        {
            {164, 167, 160}, {168, 169, 611}, {170, 177, 192}, {178, 194, 544}, {195, 195, 562},
            {196, 196, 617}, {197, 206, 563}, {207, 207, 129}, {208, 208, 128}, {209, 209, 228},
            {210, 210, 227}, {211, 216, 416}, {217, 219, 448}, {220, 227, 576}, {228, 243, 288},
            {244, 247, 613}, {248, 255, 584},
        },
        {
            {178, 230}, {180, 229}, {181, 226}, {183, 224}, {184, 225}, {196, 231},
            {199, 512}, {200, 513}, {201, 514}, {202, 515}, {207, 232},
        });
    return map;
}

} // namespace pci
