#pragma once
// Quorbit5's own switches on top of the standard ones: -c<path> names the
// device list file, -vistafileextreg only registers the file types.

#include "app/CommandLineInfo.h"

namespace app {

class CAppSettings;

class CQuorbitCommandLineInfo : public CCommandLineInfo {
public:
    explicit CQuorbitCommandLineInfo(CAppSettings& app) : app_(app) {}
    void ParseParam(const std::string& param, bool isSwitch, bool isLast) override;

private:
    CAppSettings& app_;
};

} // namespace app
