#pragma once
// The debug monitor's document: it holds consumer slot 9 of the main frame
// while it is open (so only one monitor is open at a time) and hands the
// replies of commands 13 and 41 to its view. It has no content: Save and
// Save As are disabled.

#include "appbase/ui/QuorbitDocument.h"

class CExerciserDebugView;

class CExerciserDebugDoc : public CQuorbitDocument {
public:
    static constexpr int kConsumerSlot = 9;

    CExerciserDebugDoc();
    ~CExerciserDebugDoc() override;

    // false (with a message beep) while another monitor holds slot 9.
    bool OnNewDocument() override;
    bool OnDeviceMessage(CMessage* message) override;
    bool DoSave(const std::string& path, bool replace = true) override;
    bool SaveModified() override { return true; }   // nothing to save

    bool HoldsSlot() const { return holdsSlot_; }
    CExerciserDebugView* FirstView() const;

private:
    bool holdsSlot_ = false;
};
