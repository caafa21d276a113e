/*
 * Builds the Exerciser Options sheet for the connected hardware, shows it modally and turns what
 * changed into command lines for the frame. Run drives the path: the hardware kind picks the
 * pages, the exerciser status fills them, and after OK the pages are read back over a copy of the
 * opening values. The output log's settings travel apart from the option values, through calls of
 * the output page alone. Load has to come before Values, which starts from what Load kept.
 */
#include "exerciser/frame/ui/CExerciserOptionsPropSheet.h"

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserOutputSettingsPropPage.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/frame/ui/CExerciserPerformanceExPropPg.h"
#include "exerciser/frame/ui/CExerciserPerformancePropPg.h"
#include "exerciser/frame/ui/CExerciserPerformanceVmePropPg.h"
#include "exerciser/frame/ui/CExerciserSystemControllerVmePropPg.h"
#include "exerciser/frame/ui/CExerciserUserInterfacePropPg.h"
#include "exerciser/frame/ui/CExerciserViolationsOverridesPropPg.h"
#include "uikit/ModalDialog.h"

#include <QPointer>

namespace {

exer::ExerciserSheetKind KindNow() {
    const HwInfo_T r = appbase::FrameServices().GetHwInfo();
    exer::ExerciserSheetKind k;
    k.busType = r.busType;
    k.host = (r.capabilityFlags & kHwCapHostExerciser) != 0;
    k.variant = r.carrierImageIdentity;
    k.systemController = (r.capabilityFlags & kHwCapSystemController) != 0;
    return k;
}

} // namespace

CExerciserOptionsPropSheet::CExerciserOptionsPropSheet(const exer::ExerciserSheetKind& k, QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("Exerciser Options"), parent) {
    setObjectName(QStringLiteral("ExerciserOptions"));
    // A host exerciser gets just the two common pages added further down. Otherwise bus type 2
    // takes the VME pages, bus type 1 with variant 5 the Ex page and the overrides, and the rest
    // the plain page; bus type 1 with variant 3, say, reaches that one with its PCI-X flag set.
    if (!k.host) {
        if (k.busType == 2) {
            pages_.push_back(new CExerciserPerformanceVmePropPg(this));
            if (k.systemController) pages_.push_back(new CExerciserSystemControllerVmePropPg(this));
        } else if (k.busType == 1 && k.variant == 5) {
            pages_.push_back(new CExerciserPerformanceExPropPg(this));
            pages_.push_back(new CExerciserViolationsOverridesPropPg(this));
        } else {
            pages_.push_back(new CExerciserPerformancePropPg(k.busType == 1, this));
        }
    }
    pages_.push_back(new CExerciserUserInterfacePropPg(this));
    output_ = new CExerciserOutputSettingsPropPage(this);
    pages_.push_back(output_);
    // The pages are children of the sheet, which deletes them; pages_ only refers to them.
    for (CExerciserOptionsPage* p : pages_) AddPage(p);
    appbase::IFrameServices& f = appbase::FrameServices();
    if (plat::SettingsStore* store = f.GetProfileStore()) SetStateKey(*store, f.GetProfileSectionKey(kSection));
}

CExerciserOptionsPropSheet::~CExerciserOptionsPropSheet() = default;

void CExerciserOptionsPropSheet::Load(const exer::ExerciserOptionValues& values) {
    // Kept as they came, before PageValuesOnOpening prepares the copy that the pages show.
    opened_ = values;
    const exer::ExerciserOptionValues shown = exer::PageValuesOnOpening(values);
    for (CExerciserOptionsPage* p : pages_) p->Load(shown);
}

exer::ExerciserOptionValues CExerciserOptionsPropSheet::Values() const {
    // Starting from the opening values keeps a field that none of this sheet's pages stores.
    exer::ExerciserOptionValues v = opened_;
    for (CExerciserOptionsPage* p : pages_) p->Store(v);
    return v;
}

void CExerciserOptionsPropSheet::Run(CExerciserFrame& frame) {
    const QPointer<CExerciserFrame> alive(&frame);   // the window may close during the sheet
    CExerciserOptionsPropSheet sheet(KindNow(), frame.DialogParent());
    ExerciserStatus_T status;
    frame.GetExerciserStatus(status);
    const exer::ExerciserOptionValues opened = exer::OptionsFromState(status.state);
    sheet.Load(opened);
    CExerciserOutputWnd* output = frame.Output();
    // Without an output window the page shows default settings, and edits to it are dropped after
    // OK.
    const CExerciserOutputWnd::Settings before = output ? output->GetSettings() : CExerciserOutputWnd::Settings{};
    sheet.OutputPage()->LoadSettings(before);
    if (uikit::RunModal(sheet) != QDialog::Accepted || !alive) return;
    const exer::ExerciserOptionValues edited = sheet.Values();
    const exer::ExerciserSheetKind kind = KindNow();
    const std::vector<std::string> lines = exer::OptionLines(kind, opened, edited);
    // The groups in the sheet's order; the output settings come fourth and
    // send no line.
    const CExerciserOutputWnd::Settings after = sheet.OutputPage()->Settings();
    std::size_t next = 0;
    // The count of lines that do not start with "optx" serves as the split point, which relies on
    // OptionLines placing the "optx" lines last. With two "opt" lines and one "optx" line, n is 2:
    // two lines run, the output settings are applied, then the third line runs.
    const std::size_t beforeOutput = std::min<std::size_t>(lines.size(), [&] {
        std::size_t n = 0;
        for (const std::string& l : lines)
            if (l.rfind("optx", 0) != 0) ++n;
        return n;
    }());
    for (; next < beforeOutput; ++next) frame.ExecuteCommandLine(lines[next]);
    if (output && !(after == before)) output->SetSettings(after);
    for (; next < lines.size(); ++next) frame.ExecuteCommandLine(lines[next]);
}
