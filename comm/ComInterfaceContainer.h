// The device table: entries keyed by a 16-bit device id. Ids are given out
// in rising order from 1 and never reused; 0xFFFF means "no device".
#pragma once

#include "comm/ComInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CComInterfaceContainer {
public:
    CComInterfaceContainer() = default;
    ~CComInterfaceContainer();
    CComInterfaceContainer(const CComInterfaceContainer&) = delete;
    CComInterfaceContainer& operator=(const CComInterfaceContainer&) = delete;

    // Gives the entry the next id, stores it and returns the id. Once every
    // id up to 0xFFFE has been given out the entry is refused (deleted) and
    // 0xFFFF is returned.
    std::uint16_t Add(std::unique_ptr<CComInterface> entry);
    CComInterface* Lookup(std::uint16_t id) const;
    // true when there is no such entry; false when it is connected or its
    // link is lost; otherwise deletes it and returns true.
    bool Remove(std::uint16_t id);
    // Appends a copy of every identity; true.
    bool CopyAll(std::vector<std::unique_ptr<CScanInfo>>& out) const;

    std::size_t Count() const { return entries_.size(); }
    const std::map<std::uint16_t, std::unique_ptr<CComInterface>>& Entries() const { return entries_; }

private:
    std::map<std::uint16_t, std::unique_ptr<CComInterface>> entries_;
    std::uint16_t lastId_ = 0;
};
