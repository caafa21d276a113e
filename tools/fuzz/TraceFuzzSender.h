#pragma once
// The instrument link of the trace fuzz targets that need no answers: every
// request goes out (true) and is dropped.

#include "comm/Message.h"
#include "trace/ITraceSender.h"

namespace qbfuzz {

class DroppingTraceSender : public ITraceSender {
public:
    bool SendMessage(CMessage** message) override
    {
        delete *message;
        *message = nullptr;
        return true;
    }
};

} // namespace qbfuzz
