/*
 * Passes the editors' calls straight to the setup behind the pointer and keeps no copies, so a
 * read after a change sees the new value. Calls that act on one sub-setup go through Sub, which
 * throws for a missing one; GetSequencer asks the setup directly and skips that check. The pointer
 * is used without a null test, so it must be valid for as long as this object is used.
 */
#include "setup/analyzer/CSetupInterface.h"

#include "setup/analyzer/CSetup.h"

#include <stdexcept>

CSubSetup& CSetupInterface::Sub(int sub) const
{
    CSubSetup* s = setup_->GetSubSetup(sub);
    // Turning null into an exception here lets the callers use the reference without a test of
    // their own.
    if (!s)
        throw std::out_of_range("No such sub-setup.");
    return *s;
}

int CSetupInterface::GetBusType() const { return setup_->GetBusType(); }
CModelDefinition* CSetupInterface::GetModelDefinition() const { return setup_->GetModelDefinition(); }
int CSetupInterface::GetSubSetupCount() const { return setup_->GetSubSetupCount(); }
std::string CSetupInterface::GetSubSetupName(int sub) const { return Sub(sub).GetName(); }
int CSetupInterface::GetSamplingMode(int sub) const { return Sub(sub).GetSamplingMode(); }
CSequencer* CSetupInterface::GetSequencer(int sub, int seq) const { return setup_->GetSequencer(sub, seq); }

bool CSetupInterface::InsertSequencer(int sub, int seq, const std::string& name, bool after, bool createNew)
{
    // A refused edit, such as a name already in use, gives false, while a bad sub index throws.
    return Sub(sub).InsertSequencer(seq, name, after, createNew);
}

bool CSetupInterface::RenameSequencer(int sub, int seq, const std::string& name)
{
    return Sub(sub).RenameSequencer(seq, name);
}

// Later sequencers move down by one index, and pointers to the deleted one become invalid.
bool CSetupInterface::DeleteSequencer(int sub, int seq) { return Sub(sub).DeleteSequencer(seq); }
void CSetupInterface::ResetFieldLayouts() { setup_->ResetFieldLayouts(); }

std::uint32_t CSetupInterface::GetCycleFilter() const { return setup_->GetCycleFilter(); }
void CSetupInterface::SetCycleFilter(std::uint32_t flags) { setup_->SetCycleFilter(flags); }
std::uint32_t CSetupInterface::GetTraceSize() const { return setup_->GetTraceSize(); }
void CSetupInterface::SetTraceSize(std::uint32_t size) { setup_->SetTraceSize(size); }
int CSetupInterface::GetTriggerOutputMode() const { return setup_->GetTriggerOutputMode(); }
void CSetupInterface::SetTriggerOutputMode(int mode) { setup_->SetTriggerOutputMode(mode); }
int CSetupInterface::GetRunShowMode() const { return setup_->GetRunShowMode(); }
void CSetupInterface::SetRunShowMode(int mode) { setup_->SetRunShowMode(mode); }
std::uint32_t CSetupInterface::GetExternalInputLatch() const { return setup_->GetLatchMask(); }
void CSetupInterface::SetExternalInputLatch(std::uint32_t mask) { setup_->SetLatchMask(mask); }
std::string CSetupInterface::GetExternalInputName(int n) const { return setup_->GetExternalInputName(n); }
void CSetupInterface::SetExternalInputName(int n, const std::string& name) { setup_->SetExternalInputName(n, name); }
std::string CSetupInterface::ExpandExtFieldName(const std::string& name) const
{
    return setup_->ExpandExtFieldName(name);
}
// Returns a copy, so the text survives a later SetNotes.
std::string CSetupInterface::GetNotes() const { return setup_->GetNotes(); }
void CSetupInterface::SetNotes(const std::string& notes) { setup_->SetNotes(notes); }
