#pragma once
// The predefined examples of the program folder's "Example Data/": per bus
// one example analyzer setup with its description, and one example
// workspace that lists it.

#include <string>

namespace simdata {

// programFolder with or without its trailing slash; false (with the reason) when a file cannot be written.
bool WriteExampleData(const std::string& programFolder, std::string* error);

} // namespace simdata
