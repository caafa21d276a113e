#pragma once
// A module's data object (its simulated hardware); owned by the module
// container beside its module.

namespace sim {

class CModuleData {
public:
    virtual ~CModuleData() = default;
};

} // namespace sim
