#include "app/QuorbitCommandLineInfo.h"

#include "app/AppSettings.h"

namespace app {

void CQuorbitCommandLineInfo::ParseParam(const std::string& param, bool isSwitch, bool isLast) {
    if (isSwitch && !param.empty() && (param[0] == 'c' || param[0] == 'C')) {
        app_.SetDeviceListPath(param.substr(1));
        return;
    }
    if (isSwitch && param == "vistafileextreg") {
        app_.SetFileExtensionRegistration(1);
        return;
    }
    CCommandLineInfo::ParseParam(param, isSwitch, isLast);
}

} // namespace app
