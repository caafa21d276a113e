#pragma once
// One set of trace columns (the primary or the secondary columns of an
// analyzer trace): owned CTraceField objects in screen order, their stored
// form (a u32 count, then each column) and their binding to the bus model
// by name. A column whose name the model's table does not know is bound to
// the "EXT0" definition (and then reports "EXT0" as its name).
// The set takes no lock: its owner guards it (the trace's view lock).

#include "trace/CTraceField.h"

#include <cstdint>
#include <memory>
#include <vector>

class CModelDefinition;

namespace plat {
class Archive;
}

class CTraceColumnSet {
public:
    // Table numbers of the bus model: 1 the list columns (primary set),
    // 2 the waveform rows (secondary set).
    static constexpr int kPrimaryTable = 1;
    static constexpr int kSecondaryTable = 2;
    // Least stored size of one column: its version word (a column of
    // another version stores nothing more).
    static constexpr std::uint64_t kMinStoredColumn = 4;

    CTraceColumnSet() = default;
    CTraceColumnSet(const CTraceColumnSet& other);   // deep copy (names stay empty, definitions shared)
    CTraceColumnSet& operator=(const CTraceColumnSet& other);
    CTraceColumnSet(CTraceColumnSet&&) noexcept = default;
    CTraceColumnSet& operator=(CTraceColumnSet&&) noexcept = default;
    virtual ~CTraceColumnSet() = default;

    std::size_t GetCount() const { return columns_.size(); }
    CTraceField* GetAt(std::size_t i) const { return i < columns_.size() ? columns_[i].get() : nullptr; }
    // The columns in order, not owned by the caller.
    std::vector<CTraceField*> GetColumns() const;

    // Deletes the columns from the last to the first.
    void Clear();
    // Inserts at index (not above the count) and takes ownership; false
    // (column deleted) for a wrong index or a null column.
    bool Insert(std::size_t index, std::unique_ptr<CTraceField> column);
    void Append(std::unique_ptr<CTraceField> column);

    // The model's default columns of the table for the sampling mode, each
    // bound with flags 0 (so flag 2). An empty set without a model or table.
    void ResetToDefaults(const CModelDefinition* model, int table, int samplingMode);
    // Binds every column to the definition of its stored name, else "EXT0"
    // (which may be missing too: the column then stays unbound).
    void Bind(const CModelDefinition* model, int table, int samplingMode);
    // The definition a stored name binds to: its own, else the table's
    // "EXT0", else (a mode without waveform rows) the list table's "EXT0".
    static CFieldDefinition* FindDefinition(const CModelDefinition* model, int table, int samplingMode,
                                            const std::string& name);

    // Stored form: u32 count, then each column's own stored form. Loading
    // checks the count against the bytes left before reading and replaces
    // the set only when every column read (plat::ArchiveError otherwise,
    // the set unchanged); loaded columns are unbound (see Bind).
    void Serialize(plat::Archive& ar);

private:
    std::vector<std::unique_ptr<CTraceField>> columns_;
};
