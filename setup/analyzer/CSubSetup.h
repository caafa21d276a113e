#pragma once
// One sampling mode's part of an analyzer setup: its event patterns (index 0
// the "Anything" event of a new sub-setup) and its trigger sequencers (index
// 0 the "Single Event" one). It owns both and is the sequencers' owner.

#include "setup/sequencer/ISequencerOwner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEventPattern;
class CFieldDefinition;
class CModelDefinition;
class CSequencer;

namespace plat { class Archive; }

class CSubSetup : public ISequencerOwner {
public:
    static constexpr int kNoBus = 200;
    static constexpr std::uint32_t kVersion = 2;
    static constexpr std::uint32_t kFullFieldTable = 0x40000000;

    explicit CSubSetup(int busType = kNoBus);
    CSubSetup(int busType, int samplingMode, std::uint32_t optionFlags);
    CSubSetup(const CSubSetup& other);
    CSubSetup& operator=(const CSubSetup& other);
    ~CSubSetup() override;

    void Init(int busType, int samplingMode, std::uint32_t optionFlags);
    void RemoveAll();

    // ISequencerOwner
    int GetBusType() const override { return busType_; }
    int GetSamplingMode() const override { return samplingMode_; }
    const std::vector<CEventPattern*>* GetEventPatterns() const override { return &patterns_; }

    const std::string& GetName() const { return name_; }
    std::uint32_t GetOptionFlags() const { return optionFlags_; }
    CModelDefinition* GetModelDefinition() const;

    int GetEventPatternCount() const { return static_cast<int>(patterns_.size()); }
    // Pattern n; an n past the end (or negative) gives pattern 0. With no
    // patterns at all it throws std::out_of_range.
    CEventPattern* GetEventPattern(int n) const;
    bool InsertEventPattern(int position, const std::string& name, int packetType);
    bool DeleteEventPattern(int n, bool check);
    bool RenameEventPattern(int n, const std::string& newName);
    bool InsertFieldIntoAll(int position, CFieldDefinition* definition);
    bool RemoveFieldFromAll(int n);
    bool MoveFieldInAll(int from, int to);
    void ResetFieldLayout();

    int GetSequencerCount() const { return static_cast<int>(sequencers_.size()); }
    // Null when n is not below the count.
    CSequencer* GetSequencer(int n) const;
    bool InsertSequencer(int n, const std::string& name, bool after, bool createNew);
    bool RenameSequencer(int n, const std::string& newName);
    bool DeleteSequencer(int n);

    // Loading replaces the content only when the whole body reads; an
    // unknown version raises setup::SetupFileError, a short body
    // plat::ArchiveError.
    void Serialize(plat::Archive& ar);
    void SerializeTemplate(plat::Archive& ar);

    // Binds every field of every pattern to the model's definition of its
    // stored name ("AD[31:0]" as "AD[63:0]", an unknown name as "EXT0").
    // Returns the first name that binds to neither, or an empty text.
    std::string BindFields();

private:
    const std::vector<CFieldDefinition*>* EventTable(int packetType) const;
    void Swap(CSubSetup& other) noexcept;

    std::vector<std::unique_ptr<CSequencer>> sequencers_;
    std::vector<CEventPattern*> patterns_;   // owned
    std::string name_ = "SubSetup";
    int samplingMode_ = 0;
    std::uint32_t optionFlags_ = 0;
    int busType_;
};
