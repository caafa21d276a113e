/*
 * Builds the window title text: one function shortens a path, the other joins a name with the
 * capture's setup.
 */
#include "trace/TraceTitle.h"

#include "platform/Text.h"

std::string AbbreviateTracePath(const std::string& path, std::size_t maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Besides the name, a shortened path needs at least "..." and a separator, hence 4. A name
    // returned here can be longer than maxLength.
    if (slash == std::string::npos || name.size() + 4 > maxLength)
        return name;
    // The root: up to the first separator after the first character.
    const std::size_t rootEnd = path.find('/', 1);
    const std::string root = path.substr(0, rootEnd == std::string::npos ? 0 : rootEnd + 1);
    // The longest tail that starts at a separator and fits after root + "...".
    for (std::size_t at = path.find('/', rootEnd + 1); at != std::string::npos; at = path.find('/', at + 1)) {
        // For /home/user/projects/captures/run1.trc and 30, the tail from /projects makes 36
        // characters and the one from /captures 27, so /home/.../captures/run1.trc results.
        const std::string candidate = root + "..." + path.substr(at);
        if (candidate.size() <= maxLength)
            return candidate;
    }
    return name;
}

std::string ComposeTraceTitle(const std::string& name, const std::string& bus, const std::string& mode,
                              const std::string& trigger)
{
    if (bus.empty())
        return name;
    return plat::Format("%s - %s %s Mode, Triggered at %s", name.c_str(), bus.c_str(), mode.c_str(), trigger.c_str());
}
