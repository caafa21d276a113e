#pragma once
// Toolbar resources: the command of each button in order; 0 is a separator.

#include "resources/ResourceIds.h"

#include <span>

namespace res {

constexpr Id kSeparator = 0;

struct ToolbarResource {
    Id id;
    std::span<const Id> buttons;
};

// The toolbar resource of that id, or nullptr.
const ToolbarResource* FindToolbarResource(Id id);
std::span<const ToolbarResource> ToolbarResources();

} // namespace res
