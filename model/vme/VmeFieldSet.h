#pragma once
// Builds the VME field set, its counters and its default charts into the
// VME model tables (the build step of the tables' Acquire).

class CParallelModelTables;

namespace vme {
int BuildFieldSet(CParallelModelTables& tables);
}
