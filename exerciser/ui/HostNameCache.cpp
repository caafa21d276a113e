/*
 * Turns addresses into host names without blocking the caller: Lookup answers from the cache or
 * starts a pool thread and returns nullopt, and the callback later runs on the application
 * object's thread. Names and pending addresses are shared between threads under one lock, which is
 * not held while resolving.
 */
#include "exerciser/ui/HostNameCache.h"

#include "exerciser/frame/ExerciserPaneRules.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace {

std::mutex g_lock;
std::map<std::uint32_t, std::string> g_names;
std::set<std::uint32_t> g_pending;

std::string Resolve(std::uint32_t address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes a missing name an error, so the address text is returned and cached
    // instead, and a failed lookup is not repeated.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return exer::IpAddressToString(address);
    std::string name(host);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

std::optional<std::string> CHostNameCache::Lookup(std::uint32_t address, std::function<void()> whenKnown) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (auto it = g_names.find(address); it != g_names.end()) return it->second;
        // An address already pending starts no second lookup.
        if (!g_pending.insert(address).second) return std::nullopt;
    }
    QThreadPool::globalInstance()->start([address, whenKnown = std::move(whenKnown)] {
        const std::string name = Resolve(address);
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_names[address] = name;
            g_pending.erase(address);
        }
        // Without an application object there is no thread to deliver to, and the callback is
        // skipped.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [whenKnown] { if (whenKnown) whenKnown(); }, Qt::QueuedConnection);
    });
    return std::nullopt;
}

void CHostNameCache::Seed(std::uint32_t address, const std::string& name) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_names[address] = name;
}
