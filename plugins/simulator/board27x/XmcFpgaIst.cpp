#include "plugins/simulator/board27x/XmcFpgaIst.h"

namespace sim {

int CXmcFpgaIst::InterruptNumberOf(int kind)
{
    switch (kind) {
    case 1: return 20;
    case 2: return 22;
    case 3: return 23;
    case 4: return 21;
    default: return 0;
    }
}

} // namespace sim
