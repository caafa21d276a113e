#pragma once
// What the Run page of the statistics setup options needs of the workspace:
// its statistics run type and the items of its "Statistics Setup" folder
// with their images (11 a setup, 12 the setup selected for running). The
// workspace pane installs itself here; without one the page shows no setups
// and changes nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace stats_ui {

inline constexpr const char* kStatisticsSetupFolder = "Statistics Setup";
inline constexpr int kImageFolder = 1;
inline constexpr int kImageSetup = 11;
inline constexpr int kImageSelectedSetup = 12;

struct RunSetupItem {
    std::string text;
    std::uint64_t data = 0;
    int image = kImageSetup;
    int selectedImage = kImageSetup;
};

class IStatisticsRunWorkspace {
public:
    virtual ~IStatisticsRunWorkspace() = default;
    // 0 run the current or last active setup, 1 ask, 2 run the selected one.
    virtual int GetStatisticsRunType() const = 0;
    // Stores the run type and marks the workspace modified.
    virtual void SetStatisticsRunType(int type) = 0;
    // The items of the top-level folder of that text, in order (none when
    // there is no such folder).
    virtual std::vector<RunSetupItem> GetFolderItems(const std::string& folder) const = 0;
    // Gives item index of the folder its images; false for no such item.
    virtual bool SetFolderItemImages(const std::string& folder, int index, int image, int selectedImage) = 0;

    static IStatisticsRunWorkspace* Get();
    // Not owned; null removes it.
    static void Install(IStatisticsRunWorkspace* workspace);
};

} // namespace stats_ui
