#pragma once
// "Exerciser Options": the pages of the connected exerciser's kind, filled
// from the exerciser status; OK turns every changed group into its "opt",
// "optx" or "user_input" line for the frame to execute, and hands changed
// output settings to the output log.

#include "exerciser/frame/ExerciserOptionGroups.h"
#include "uikit/PropertySheet.h"

#include <vector>

class CExerciserFrame;
class CExerciserOptionsPage;
class CExerciserOutputSettingsPropPage;

class CExerciserOptionsPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    static constexpr const char* kSection = "ExerciserOptionsPropSheet";

    CExerciserOptionsPropSheet(const exer::ExerciserSheetKind& kind, QWidget* parent = nullptr);
    ~CExerciserOptionsPropSheet() override;

    void Load(const exer::ExerciserOptionValues& values);
    exer::ExerciserOptionValues Values() const;
    CExerciserOutputSettingsPropPage* OutputPage() const { return output_; }
    const std::vector<CExerciserOptionsPage*>& Pages() const { return pages_; }

    // The Options command of the frame: the sheet, then its lines.
    static void Run(CExerciserFrame& frame);

private:
    std::vector<CExerciserOptionsPage*> pages_;
    CExerciserOutputSettingsPropPage* output_ = nullptr;
    exer::ExerciserOptionValues opened_;
};
