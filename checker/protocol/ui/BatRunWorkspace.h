#pragma once
// What the Run Control page of the protocol checker options needs of the
// workspace: its protocol checker run type and the windows of its
// "Protocol Checker" folder, whose images mark the setup selected for
// running (7 a setup, 22 the selected one). The workspace pane installs
// itself here; without one the page shows no setups and changes nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace pchk {

inline constexpr int kRunImageRoot = 1;
inline constexpr int kRunImageSetup = 7;
inline constexpr int kRunImageSelectedSetup = 22;

struct BatRunSetupItem {
    std::string text;
    std::uint64_t data = 0;
    int image = kRunImageSetup;
    int selectedImage = kRunImageSetup;
};

class IBatRunWorkspace {
public:
    virtual ~IBatRunWorkspace() = default;
    // 0 run the current or last active setup, 1 ask, 2 run the selected one.
    virtual int GetBatRunType() const = 0;
    // Stores the run type and marks the workspace modified.
    virtual void SetBatRunType(int type) = 0;
    // The windows of the "Protocol Checker" folder, in order.
    virtual std::vector<BatRunSetupItem> GetSetupItems() const = 0;
    // Gives window index of that folder its images; false for no such window.
    virtual bool SetSetupItemImages(int index, int image, int selectedImage) = 0;

    static IBatRunWorkspace* Get();
    // Not owned; null removes it.
    static void Install(IBatRunWorkspace* workspace);
};

} // namespace pchk
