#pragma once
// The columns of one trace grid view (the list view's primary fields or the
// waveform view's secondary fields), owned by the grid, with the index
// checks of its insert, remove and move operations.

#include "trace/CTraceField.h"

#include <cstddef>
#include <memory>
#include <vector>

class CTraceColumnSet;

class CTraceFieldSet {
public:
    std::size_t GetCount() const { return fields_.size(); }
    CTraceField* GetAt(std::size_t i) const { return i < fields_.size() ? fields_[i].get() : nullptr; }

    // Deletes the fields from the last to the first.
    void Clear();
    // False (and the field deleted) when the index is beyond the end.
    bool InsertFieldAt(std::size_t index, std::unique_ptr<CTraceField> field);
    bool RemoveField(std::size_t index);
    bool MoveField(std::size_t from, std::size_t to);
    // Appends copies of the set's columns.
    void AppendCopies(const CTraceColumnSet& set);
    // The index of the first field of that name; -1 when none.
    int FindByName(const std::string& name) const;

private:
    std::vector<std::unique_ptr<CTraceField>> fields_;
};
