#include "model/pcix/PcixSamplePatternMap.h"

namespace pcix {

// ByteCnt (sample bits 128-139) and ReqID/CompID (140-155) go to their event
// words 10 and 11; the tag bits 156-163 keep their place. From bit 164 on
// the runs and the extra pairs are those of the PCI map, the extra pair of
// Start (207 -> 232) included, which completes the state code at pattern
// bits 224-232 from the single signals.
const CSamplePatternMap& SamplePatternMap()
{
    static const CSamplePatternMap map(
        {
            {128, 139, 320}, {140, 155, 352}, {156, 163, 156},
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

} // namespace pcix
