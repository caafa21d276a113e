#pragma once
// The window title of an analyzer trace: "Current Trace" or the file's path
// cut to 30 characters, and with the capture's setup the bus, the sampling
// mode and the trigger position.

#include <cstddef>
#include <string>

// The path shortened to at most maxLength characters: the root, "..." and as
// many of the last folders as fit, keeping at least the file name.
std::string AbbreviateTracePath(const std::string& path, std::size_t maxLength = 30);

// "%s - %s %s Mode, Triggered at %s", or the name alone when bus is empty.
std::string ComposeTraceTitle(const std::string& name, const std::string& bus, const std::string& mode,
                              const std::string& trigger);
