// Per-thread alternate signal stacks.
#include "platform/SignalStack.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace plat {

SignalStack::SignalStack()
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t total = kSize + page;
    void* map = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (map == MAP_FAILED) return;
    ::mprotect(map, page, PROT_NONE);   // a fault inside the handler's own stack does not run into other memory
    stack_t ss{};
    ss.ss_sp = static_cast<char*>(map) + page;
    ss.ss_size = kSize;
    ss.ss_flags = 0;
    if (::sigaltstack(&ss, nullptr) != 0) {
        ::munmap(map, total);
        return;
    }
    base_ = map;
    mapped_ = total;
}

SignalStack::~SignalStack()
{
    if (!base_) return;
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    ::sigaltstack(&ss, nullptr);
    ::munmap(base_, mapped_);
}

} // namespace plat
