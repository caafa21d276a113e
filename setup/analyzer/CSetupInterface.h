#pragma once
// The editors' way to the setup-wide options, the sub-setups and their
// sequencers. Holds a pointer to the setup the document owns; owns nothing.
// Changes neither mark the document modified nor refresh views.

#include <cstdint>
#include <string>

class CModelDefinition;
class CSequencer;
class CSetup;
class CSubSetup;

class CSetupInterface {
public:
    explicit CSetupInterface(CSetup* setup) : setup_(setup) {}
    virtual ~CSetupInterface() = default;

    int GetBusType() const;
    CModelDefinition* GetModelDefinition() const;
    int GetSubSetupCount() const;
    std::string GetSubSetupName(int sub) const;
    int GetSamplingMode(int sub) const;
    CSequencer* GetSequencer(int sub, int seq) const;
    bool InsertSequencer(int sub, int seq, const std::string& name, bool after, bool createNew);
    bool RenameSequencer(int sub, int seq, const std::string& name);
    bool DeleteSequencer(int sub, int seq);
    void ResetFieldLayouts();

    std::uint32_t GetCycleFilter() const;
    void SetCycleFilter(std::uint32_t flags);
    std::uint32_t GetTraceSize() const;
    void SetTraceSize(std::uint32_t size);
    int GetTriggerOutputMode() const;
    void SetTriggerOutputMode(int mode);
    int GetRunShowMode() const;
    void SetRunShowMode(int mode);
    std::uint32_t GetExternalInputLatch() const;
    void SetExternalInputLatch(std::uint32_t mask);
    std::string GetExternalInputName(int n) const;
    void SetExternalInputName(int n, const std::string& name);
    std::string ExpandExtFieldName(const std::string& name) const;
    std::string GetNotes() const;
    void SetNotes(const std::string& notes);

private:
    // The sub-setup the caller names; std::out_of_range for a missing one.
    CSubSetup& Sub(int sub) const;

    CSetup* setup_;
};
