#include "plugins/framework/AbstractThread.h"

#include "plugins/framework/Trace.h"

#include "platform/Log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace sim {

CAbstractThread::~CAbstractThread()
{
    // Owners stop their threads before deleting them; a thread still running
    // here gets a short last chance and is then waited for (WorkerThread).
    if (worker_.IsRunning() && !worker_.Join(50))
        plat::LogF(plat::LogLevel::Warning, "Thread %s still running at destruction", GetName());
}

bool CAbstractThread::Create()
{
    created_ = true;
    return true;
}

bool CAbstractThread::Start()
{
    if (!created_ || worker_.IsRunning())
        return false;
    Trace("Starting thread %s\n", GetName());
    return worker_.Start([this] { return ThreadProc(); }, std::string(GetName()).substr(0, 15));
}

int CAbstractThread::ThreadProc()
{
    threadId_.store(static_cast<std::uint32_t>(::syscall(SYS_gettid)));
    Trace("Entering ThreadProc for thread %s 0x%X\n", GetName(), threadId_.load());
    Run();
    Trace("Leaving ThreadProc for thread %s\n", GetName());
    return 1;
}

bool CAbstractThread::Stop(int ms)
{
    if (!worker_.IsRunning()) {
        worker_.Join(0);
        return true;
    }
    if (worker_.Join(ms)) {
        Trace("Wait on thread %s succeeded\n", GetName());
        return true;
    }
    plat::LogF(plat::LogLevel::Warning, "Wait on thread %s failed; the thread is left running", GetName());
    return false;
}

bool CAbstractThread::WaitEnded(int ms)
{
    return !worker_.IsRunning() || worker_.Join(ms);
}

namespace {

std::mutex g_keptLock;
std::vector<CAbstractThread*>* g_kept = new std::vector<CAbstractThread*>;

} // namespace

bool DestroyThread(std::unique_ptr<CAbstractThread> thread, int ms)
{
    if (!thread)
        return true;
    if (thread->Stop(ms)) {
        thread.reset();
        return true;
    }
    // Kept for the running thread: freeing it would pull its object away.
    std::lock_guard<std::mutex> lock(g_keptLock);
    plat::LogF(plat::LogLevel::Warning, "Thread %s kept after a stop time-out", thread->GetName());
    g_kept->push_back(thread.release());
    return false;
}

std::size_t KeptThreadCount()
{
    std::lock_guard<std::mutex> lock(g_keptLock);
    return g_kept->size();
}

} // namespace sim
