// Any descriptor (usually a socket) as a waitable handle.
#include "platform/Event.h"

namespace plat {

FdWaitable::FdWaitable(int fd, short pollEvents) : fd_(fd), events_(pollEvents)
{
}

std::shared_ptr<FdWaitable> FdWaitable::Create(int fd, short pollEvents)
{
    return std::make_shared<FdWaitable>(fd, pollEvents);
}

} // namespace plat
