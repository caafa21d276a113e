/*
 * Keeps the one workspace pointer the options page works through, null until something is
 * installed.
 */
#include "checker/protocol/ui/BatRunWorkspace.h"

namespace pchk {

namespace {
IBatRunWorkspace* installed = nullptr;
} // namespace

IBatRunWorkspace* IBatRunWorkspace::Get() { return installed; }

void IBatRunWorkspace::Install(IBatRunWorkspace* workspace) { installed = workspace; }

} // namespace pchk
