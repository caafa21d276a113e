#pragma once
// The workspace bar as the protocol checker options' Run Control page sees
// it: its protocol checker run type and the windows of its "Protocol
// Checker" folder, whose images mark the setup selected for running.

#include "checker/protocol/ui/BatRunWorkspace.h"

namespace workspace { class CWorkSpace; }

class CBatRunWorkspace : public pchk::IBatRunWorkspace {
public:
    // Installs itself for the Run Control page; removed again when it goes.
    explicit CBatRunWorkspace(workspace::CWorkSpace& workSpace);
    ~CBatRunWorkspace() override;

    int GetBatRunType() const override;
    void SetBatRunType(int type) override;
    std::vector<pchk::BatRunSetupItem> GetSetupItems() const override;
    bool SetSetupItemImages(int index, int image, int selectedImage) override;

private:
    workspace::CWorkSpace& workSpace_;
};
