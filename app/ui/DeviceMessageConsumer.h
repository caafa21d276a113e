#pragma once
// The receivers of device replies are shared with the dispatcher.
#include "comm/DeviceMessageConsumer.h"
