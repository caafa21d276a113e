#pragma once
// The statistics setup: which bus it is for, one sub-setup per sampling mode
// of the bus model, and the run options of the options sheet.

#include "statistics/model/CSubStatisticsSetup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEventPattern;
class CField;
class CModelDefinition;
class CStatisticsEventCounter;

namespace plat { class Archive; }

class CStatisticsSetup {
public:
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kTemplateVersion = 3;
    static constexpr std::uint32_t kSampleRates = 21;

    CStatisticsSetup() = default;
    CStatisticsSetup(const CStatisticsSetup& other);
    CStatisticsSetup& operator=(const CStatisticsSetup& other);
    virtual ~CStatisticsSetup();

    // A new setup for a bus: one sub-setup per sampling mode of its model.
    void InitForBus(int busType, std::uint32_t capability);
    void RemoveAll();

    CModelDefinition* GetModelDefinition() const { return model_; }
    int GetBusType() const { return busType_; }
    int GetSubSetupCount() const { return static_cast<int>(subSetups_.size()); }
    CSubStatisticsSetup* GetSubSetup(int index) const;
    CEventPattern* GetEvent(int sub, int index) const;
    CField* GetField(int sub, int event, int index) const;
    CStatisticsEventCounter* GetEventCounter(int sub, int page) const;
    bool BuildCounterChart(int sub, int page);

    std::string GetExternalInputName(int index) const;
    void SetExternalInputName(int index, const std::string& name);
    const std::vector<std::string>& GetExternalInputNames() const { return externalNames_; }
    std::string ExpandExtFieldName(const std::string& name) const;
    // Milliseconds of the sample rate index; an index outside 0-20 is
    // taken as the nearest end of the table.
    std::uint32_t GetSamplePeriod() const;
    void ApplyFieldLayouts();

    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& v) { title_ = v; }
    const std::string& GetNotes() const { return notes_; }
    void SetNotes(const std::string& v) { notes_ = v; }
    std::uint32_t GetCycleMask() const { return cycleMask_; }
    void SetCycleMask(std::uint32_t v) { cycleMask_ = v; }
    std::uint32_t GetLatchMask() const { return latchMask_; }
    void SetLatchMask(std::uint32_t v) { latchMask_ = v; }
    std::uint32_t GetSampleRateIndex() const { return sampleRate_; }
    void SetSampleRateIndex(std::uint32_t v) { sampleRate_ = v; }
    std::uint32_t GetCounterMode() const { return counterMode_; }
    void SetCounterMode(std::uint32_t v) { counterMode_ = v; }
    std::uint32_t GetTransferRateUnit() const { return rateUnit_; }
    void SetTransferRateUnit(std::uint32_t v) { rateUnit_ = v; }
    std::uint32_t GetPciTransferRateWord(int k) const { return k >= 0 && k < 2 ? pciWords_[k] : 0; }
    void SetPciTransferRateWord(int k, std::uint32_t v)
    {
        if (k >= 0 && k < 2)
            pciWords_[k] = v;
    }
    std::uint32_t GetArbiterSelection() const { return arbiter_; }
    void SetArbiterSelection(std::uint32_t v) { arbiter_ = v; }
    std::uint32_t GetPciXRequesterWord(int k) const { return k >= 0 && k < 4 ? pcixWords_[k] : 0; }
    void SetPciXRequesterWord(int k, std::uint32_t v)
    {
        if (k >= 0 && k < 4)
            pcixWords_[k] = v;
    }
    const std::vector<std::uint32_t>& GetWordList() const { return wordList_; }
    void SetWordList(const std::vector<std::uint32_t>& v) { wordList_ = v; }
    std::uint32_t GetPcieWord(int k) const { return k >= 0 && k < 3 ? pcieWords_[k] : 0; }
    void SetPcieWord(int k, std::uint32_t v)
    {
        if (k >= 0 && k < 3)
            pcieWords_[k] = v;
    }

    // Loading reads into a new setup and takes it only when the whole record
    // reads and checks: setup::SetupFileError with the user's message, or
    // plat::ArchiveError for a record cut short; this setup is then unchanged.
    void Serialize(plat::Archive& ar);
    // Template body (after the file header): template version 3, bus, the
    // sub-setup count and each sub-setup's field layout. Loading applies the
    // whole template or nothing.
    void SerializeTemplate(plat::Archive& ar);

    void Swap(CStatisticsSetup& other) noexcept;

private:
    void SetBusType(int busType);
    void BindFields(int subSetups);

    std::vector<std::unique_ptr<CSubStatisticsSetup>> subSetups_;
    int busType_ = CSubStatisticsSetup::kNoBus;
    std::string title_ = "Statistics Setup";
    std::string notes_ = "You can add your personal notes here!";
    std::uint32_t cycleMask_ = 127;
    std::uint32_t latchMask_ = 0;
    std::vector<std::string> externalNames_;
    std::uint32_t sampleRate_ = 9;
    std::uint32_t counterMode_ = 0;
    std::uint32_t rateUnit_ = 0;
    std::uint32_t pciWords_[2] = {1, 4};
    std::uint32_t arbiter_ = 1;
    std::uint32_t pcixWords_[4] = {0, 1, 2, 3};
    std::vector<std::uint32_t> wordList_;
    std::uint32_t pcieWords_[3] = {0, 0, 0};
    CModelDefinition* model_ = nullptr;
};
