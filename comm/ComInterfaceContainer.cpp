/*
 * Owns the device entries and gives each its id. Callers get plain pointers from Lookup, which are
 * valid only until the entry is removed.
 */
#include "comm/ComInterfaceContainer.h"

#include "platform/Log.h"

CComInterfaceContainer::~CComInterfaceContainer()
{
    entries_.clear();
}

std::uint16_t CComInterfaceContainer::Add(std::unique_ptr<CComInterface> entry)
{
    if (!entry)
        return CScanInfo::kNoId;
    // The last usable id is kNoId - 1: with lastId_ at kNoId - 2 one more entry fits, and the next
    // call is refused and its entry destroyed. Ids of removed entries are not reused.
    if (lastId_ >= CScanInfo::kNoId - 1) {
        plat::Log(plat::LogLevel::Error, "Device table: no device id left");
        return CScanInfo::kNoId;
    }
    const std::uint16_t id = ++lastId_;
    entry->SetId(id);
    entries_[id] = std::move(entry);
    return id;
}

CComInterface* CComInterfaceContainer::Lookup(std::uint16_t id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.get();
}

bool CComInterfaceContainer::Remove(std::uint16_t id)
{
    auto it = entries_.find(id);
    if (it == entries_.end())
        return true;
    if (it->second->GetState() != CScanInfo::kStateClosed)
        return false;
    entries_.erase(it);
    return true;
}

bool CComInterfaceContainer::CopyAll(std::vector<std::unique_ptr<CScanInfo>>& out) const
{
    // Copies only the identity part, so the results carry no transport.
    for (const auto& [id, entry] : entries_)
        out.push_back(std::make_unique<CScanInfo>(static_cast<const CScanInfo&>(*entry)));
    return true;
}
