#pragma once
// What a device maintenance dialog needs of the main window, given by the
// caller instead of the window itself: the dispatcher (consumer slot 6), the
// board record, the connection, the send door, the status log and the status
// bar's progress.

#include "comm/HwInfo.h"

#include <functional>
#include <string>

class CCommDispatcher;
class CMessage;

struct DeviceDialogContext {
    CCommDispatcher* dispatcher = nullptr;
    HwInfo_T record{};
    bool exerciserEnabled = false;
    std::function<int()> connectionState;                          // 1 while connected
    std::function<bool(CMessage**)> send;                          // the main frame's SendDeviceMessage
    std::function<void(int kind, const std::string&)> statusLog;  // 1 information, 2 error
    std::function<void(int percent, const std::string&)> showProgress;
    std::function<void()> hideProgress;
};
