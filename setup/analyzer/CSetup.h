#pragma once
// The analyzer setup: which bus it is for, one sub-setup per sampling mode
// of the bus model, the trace options and the notes.

#include "setup/analyzer/CSubSetup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEventPattern;
class CField;
class CModelDefinition;
class CSequencer;

namespace plat { class Archive; }

class CSetup {
public:
    static constexpr std::uint32_t kVersion = 3;

    CSetup() = default;
    CSetup(const CSetup& other);
    CSetup& operator=(const CSetup& other);
    virtual ~CSetup() = default;

    // A fresh setup for a bus: one sub-setup per sampling mode of its model.
    void InitForBus(int busType, std::uint32_t optionFlags);
    void RemoveAll();

    int GetSubSetupCount() const { return static_cast<int>(subSetups_.size()); }
    CSubSetup* GetSubSetup(int n) const;
    CEventPattern* GetEventPattern(int sub, int n) const;
    CField* GetField(int sub, int pattern, int n) const;
    CSequencer* GetSequencer(int sub, int n) const;

    std::string GetExternalInputName(int n) const;
    void SetExternalInputName(int n, const std::string& name);
    const std::vector<std::string>& GetExternalInputNames() const { return externalNames_; }
    std::string ExpandExtFieldName(const std::string& name) const;
    bool IsSequencerStoreQualified(int sub, int n) const;
    void ResetFieldLayouts();

    int GetBusType() const { return busType_; }
    void SetBusType(int busType);
    CModelDefinition* GetModelDefinition() const { return model_; }
    void SetModelDefinition(CModelDefinition* m) { model_ = m; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetNotes() const { return notes_; }
    void SetNotes(const std::string& notes) { notes_ = notes; }
    std::uint32_t GetCycleFilter() const { return cycleFilter_; }
    void SetCycleFilter(std::uint32_t v) { cycleFilter_ = v; }
    std::uint32_t GetTraceSize() const { return traceSize_; }
    void SetTraceSize(std::uint32_t v) { traceSize_ = v; }
    std::uint32_t GetLatchMask() const { return latchMask_; }
    void SetLatchMask(std::uint32_t v) { latchMask_ = v; }
    int GetTriggerOutputMode() const { return triggerOutputMode_; }
    void SetTriggerOutputMode(int v) { triggerOutputMode_ = v; }
    int GetRunShowMode() const { return runShowMode_; }
    void SetRunShowMode(int v) { runShowMode_ = v; }
    // Kept for PCI Express setups only: stored, read and copied as they are.
    std::uint32_t GetPcieWord(int n) const { return n >= 0 && n < 3 ? pcieWords_[n] : 0; }
    void SetPcieWord(int n, std::uint32_t v)
    {
        if (n >= 0 && n < 3)
            pcieWords_[n] = v;
    }

    // Loading reads into a new setup and takes it only when the whole body
    // reads and checks: a short body raises plat::ArchiveError, a body that
    // cannot be taken setup::SetupFileError with the user's message. Either
    // way this setup is unchanged.
    void Serialize(plat::Archive& ar);
    // Template form: the field layout of every sub-setup. Loading one of
    // another bus, or one with more sub-setups than this setup, raises
    // setup::SetupFileError; the setup is then unchanged.
    void SerializeTemplate(plat::Archive& ar);

    // Exchanges the whole content (a loaded setup is taken this way).
    void Swap(CSetup& other) noexcept;

private:
    // The first field (sub-setup's fields bound by name) that binds to
    // nothing raises setup::SetupFileError naming it.
    void BindFields(int subSetups);

    std::vector<std::unique_ptr<CSubSetup>> subSetups_;
    int busType_ = CSubSetup::kNoBus;
    std::string name_ = "Analyzer Setup";
    std::string notes_ = "You can add your personal notes here!";
    std::uint32_t cycleFilter_ = 0x7F;
    std::uint32_t traceSize_ = 32;
    std::uint32_t latchMask_ = 0;
    std::vector<std::string> externalNames_;
    int triggerOutputMode_ = 0;
    int runShowMode_ = 0;
    std::uint32_t pcieWords_[3] = {1, 0, 0};
    CModelDefinition* model_ = nullptr;
};
