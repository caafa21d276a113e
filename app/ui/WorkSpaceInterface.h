#pragma once
// The workspace pane as the application and the main frame see it.

#include "panes/workspace/ui/WorkSpaceInterface.h"
