#pragma once
// Builds the PCI-X field set, its counters and its default charts into the
// PCI-X model tables (the build step of the tables' Acquire).

class CParallelModelTables;

namespace pcix {
int BuildFieldSet(CParallelModelTables& tables);
}
