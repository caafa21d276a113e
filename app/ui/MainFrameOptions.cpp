// The main frame and the options dialog: the pages' start-up step, the
// getters through which the windows read the options, the appliers that
// push a page's settings to the open windows, and Reset Customize.

#include "app/ui/MainFrame.h"

#include "chart/doc/ui/CStatisticsView.h"
#include "exerciser/frame/ui/CExerciserFrame.h"

#include "app/Profile.h"
#include "app/ui/Quorbit2000App.h"
#include "app/ui/SerialSearchSheet.h"
#include "appbase/ui/OptionFont.h"
#include "checker/protocol/ui/CBatView.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "panes/busdevices/ui/CBusDevices.h"
#include "panes/notepad/ui/CNotepadView.h"
#include "panes/options/FileLocationsStore.h"
#include "panes/options/MiscOptionsStore.h"
#include "panes/options/PacketOptionsStore.h"
#include "panes/options/ViewOptionsStore.h"
#include "panes/options/ui/CCustomizeBatPage.h"
#include "panes/options/ui/CCustomizeChartPage.h"
#include "panes/options/ui/CCustomizeExerciserPage.h"
#include "panes/options/ui/CCustomizeFileLocationPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizeMiscPage.h"
#include "panes/options/ui/CCustomizeNotepadPage.h"
#include "panes/options/ui/CCustomizePacketPage.h"
#include "panes/options/ui/CCustomizeSetupPage.h"
#include "panes/options/ui/CCustomizeStatisticsSetupPage.h"
#include "panes/options/ui/CCustomizeTracePage.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "search/ui/CSearchPropSheet.h"
#include "setup/ui/CSetupView.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/CmdUI.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"

#include <QMenuBar>

namespace {

// The PCI Express model's packet rows and their default colours.
appbase::PacketOptions PacketDefaults()
{
    appbase::PacketOptions defaults;
    // When nothing is registered under 100, the packet page gets a default-constructed
    // PacketOptions instead, so the lookup result has to be tested before use.
    if (CModelDefinition* model = model::GetModelDefinition(100))
        model->GetTraceColumnNames(defaults.tree, defaults.backColours, defaults.textColours);
    return defaults;
}

// Runs f on the views of type View at any depth below the given frames; findChildren is recursive,
// so the panes of a split window are reached too. It matches by Qt's meta-object, so View needs
// its own Q_OBJECT to be told from its base class. Both lists hold plain pointers taken before the
// calls, so f must not close a view or a frame.
template <typename View, typename F>
void ForEachView(const std::vector<uikit::MdiChildFrame*>& frames, F&& f)
{
    for (uikit::MdiChildFrame* child : frames)
        for (View* view : child->findChildren<View*>())
            f(*view);
}

} // namespace

// Hands the pages their defaults, the profile's store, a section key and a callback into the
// frame. The miscellaneous and file location callbacks receive the values as an argument; the
// others get none, and their appliers have the windows fetch the settings again through the
// getters below.
void CMainFrame::InitializeOptionPages(app::CProfile& profile)
{
    // Made once and kept, so a second call sets up the same pages again. While customize_ is still
    // null the getters below answer with built-in defaults.
    if (!customize_) customize_ = new CCustomizeManager(this);
    plat::SettingsStore* store = &profile.Store();
    auto key = [&profile](const char* section) { return profile.SectionKey(section); };

    customize_->GetMiscPage()->Initialize(options::MiscOptions{}, store, key("CustomizeMiscellaneous"),
                                          [this](const options::MiscOptions& o) {
                                              SetMenuTakeEntireRow(static_cast<int>(o.menuTakeEntireRow));
                                              app_.SetRecentFileCount(static_cast<int>(o.recentFiles));
                                              SetRecentWindowCount(static_cast<int>(o.recentWindows));
                                              SetFullScreenOptions(static_cast<int>(o.hideMenu),
                                                                   static_cast<int>(o.hideWindowsTaskbar),
                                                                   static_cast<int>(o.hideMTI),
                                                                   static_cast<int>(o.escKey));
                                              app_.SetDialogToolTips(static_cast<int>(o.dialogToolTips));
                                              app_.SetBeepSettings(static_cast<int>(o.beepChar),
                                                                   static_cast<int>(o.beepSelection));
                                          });
    // These defaults and this section key are the same ones ReadLogFolder uses for the log bars,
    // which are made earlier. Changing them in one place alone would let the bars and this page
    // disagree about the log folder.
    customize_->GetFileLocationPage()->Initialize(
        options::DefaultFileLocations(plat::DocumentsFolder(), options::UserDataFolder()), store,
        key("CustomizeFileLocationPage"), [this](const options::FileLocations& f) {
            app_.SetDocumentsFolder(f.documents);
            app_.SetTemplatesFolder(f.templates);
            app_.SetComplianceFolder(f.compliance);
            ApplyLogFolder();
        });
    customize_->GetSetupPage()->Initialize(1, 1, 1, store, key(options::kSetupSection), [this] { ApplySetupSettings(); });
    // The page's defaults are those of a settings base without stored values.
    customize_->GetTracePage()->Initialize(appbase::TraceOptions{}, store, key("CustomizeTracePage"),
                                           [this] { ApplyTraceSettings(); });
    customize_->GetStatisticsSetupPage()->Initialize(1, 1, 1, store, key(options::kStatisticsSetupSection),
                                                     [this] { ApplyStatisticsSetupSettings(); });
    customize_->GetChartPage()->Initialize(store, key(options::kChartSection), [this] { ApplyChartSettings(); });
    customize_->GetBatPage()->Initialize(1, 0, store, key(options::kBatSection), [this] { ApplyBatViewSettings(); });
    customize_->GetExerciserPage()->Initialize(store, key(options::kExerciserSection),
                                               [this] { ApplyExerciserSettings(); });
    customize_->GetNotepadPage()->Initialize(store, key(options::kNotepadSection), [this] { ApplyNotepadSettings(); });
    customize_->GetPacketPage()->Initialize(PacketDefaults(), store, key(options::kPacketSection),
                                            [this] { ApplyPacketSettings(); });
}

void CMainFrame::RegisterOptionCommands()
{
    OnCommand(res::ID_RESET_CUSTOMIZE, [this] { OnResetCustomize(); });
    OnUpdate(res::ID_RESET_CUSTOMIZE, [this](uikit::CmdUI& ui) { ui.SetCheck(resetCustomize_); });
}

// Works as a toggle: taking the mark away needs no confirmation, setting it needs a Yes. Nothing
// is reset here; the wish is just passed on for the next start.
void CMainFrame::OnResetCustomize()
{
    if (resetCustomize_)
        resetCustomize_ = false;
    else
        resetCustomize_ = uikit::MessageBox("Do you really want to reset all customize settings at next start of Quorbit?",
                                            "Reset Customize", uikit::MB_YESNO | uikit::MB_ICONINFORMATION,
                                            this) == uikit::IDYES;
    // Passed on in both directions, so that removing the mark sends 0 and withdraws a request made
    // earlier in the session.
    app_.SetResetAtNextStart(resetCustomize_ ? 1 : 0);
}

// ---- Getters -------------------------------------------------------------------

appbase::SetupOptions CMainFrame::GetSetupOptions() const
{
    // Windows may ask before the option pages exist; they then get default options instead of a
    // null page. The getters below follow the same pattern and return copies, so a caller has to
    // ask again after a change.
    return customize_ ? customize_->GetSetupPage()->GetSettings() : appbase::SetupOptions{};
}

appbase::PacketOptions CMainFrame::GetPacketOptions() const
{
    // This fallback is a plain PacketOptions: it lacks the rows and colours that PacketDefaults
    // takes from the packet model for the page itself.
    return customize_ ? customize_->GetPacketPage()->GetSettings() : appbase::PacketOptions{};
}

appbase::StatisticsSetupOptions CMainFrame::GetStatisticsSetupSettings() const
{
    return customize_ ? customize_->GetStatisticsSetupPage()->GetSettings() : appbase::StatisticsSetupOptions{};
}

appbase::ChartOptions CMainFrame::GetChartOptions() const
{
    return customize_ ? customize_->GetChartPage()->GetSettings() : appbase::ChartOptions{};
}

appbase::BatOptions CMainFrame::GetBatOptions() const
{
    return customize_ ? customize_->GetBatPage()->GetSettings() : appbase::BatOptions{};
}

appbase::ExerciserOptions CMainFrame::GetExerciserOptions() const
{
    return customize_ ? customize_->GetExerciserPage()->GetSettings() : appbase::ExerciserOptions{};
}

appbase::FontInfo CMainFrame::GetNotepadFont() const
{
    return customize_ ? customize_->GetNotepadPage()->GetFont() : appbase::CourierFont();
}

// ---- Appliers ------------------------------------------------------------------

void CMainFrame::SetFullScreenOptions(int hideMenu, int hideWindowsTaskbar, int hideMTI, int escKey)
{
    // The values are matched to the fields by position and all four are ints, so a swapped pair
    // would still compile. The call just stores them; the screen does not change here.
    fullScreen_ = FullScreenOptions{hideMenu, hideWindowsTaskbar, hideMTI, escKey};
}

void CMainFrame::SetMenuTakeEntireRow(int flag)
{
    // The flag can change the room the menu bar wants. updateGeometry tells the layout that the
    // bar's size hint may have changed; without it the old size could stay until another relayout.
    menuTakeEntireRow_ = flag != 0;
    if (QMenuBar* bar = menuBar())
        bar->updateGeometry();
}

void CMainFrame::SetRecentWindowCount(int count)
{
    // The count comes from stored settings, so it is brought into the permitted range before the
    // frame keeps it.
    recentWindows_ = static_cast<int>(options::ClampRecentWindows(count));
}

void CMainFrame::ApplySetupSettings()
{
    ForEachView<CSetupView>(ChildFrames(), [](CSetupView& view) { view.ApplyFonts(); });
}

void CMainFrame::ApplyPacketSettings()
{
    // The serial trace views (every view of a split window), the packet
    // editors of the setup windows, the statistics setup windows' event
    // lists, the packet distribution bar and the search sheet's packet
    // editor while it is bound to a serial trace view.
    ForEachView<CSerialTraceView>(ChildFrames(), [](CSerialTraceView& view) { view.ApplyDisplayOptions(true); });
    // These are the full appliers of two other pages, so a packet change also makes the setup and
    // statistics setup views take their own fonts and grid settings again.
    ApplySetupSettings();
    ApplyStatisticsSetupSettings();
    ApplyPacketTimeOptions();
    // Both are needed: a sheet can be open without being bound to a serial trace view, and then
    // its packet editor is left alone.
    if (searchSheet_ && searchSheetView_)
        ForEachView<CSerialTraceView>(ChildFrames(), [this](CSerialTraceView& view) {
            // The bound view is looked up among the views of the open child frames and compared by
            // address, so a view that no longer sits in a frame is not handed to the sheet.
            if (&view == searchSheetView_) serialsheet::ApplyPacketDisplayOptions(*this, *searchSheet_, &view);
        });
}

void CMainFrame::ApplyStatisticsSetupSettings()
{
    // Reached from two pages, the statistics setup page and the packet page, so the views'
    // ApplyGridSettings has to cover the changes of both.
    ForEachView<CStatisticsSetupView>(ChildFrames(), [](CStatisticsSetupView& view) { view.ApplyGridSettings(); });
}

// Every statistics chart window takes the chart colours again.
void CMainFrame::ApplyChartSettings()
{
    ForEachView<CStatisticsView>(ChildFrames(), [](CStatisticsView& view) { view.ApplyChartColors(true); });
}

void CMainFrame::ApplyBatViewSettings()
{
    ForEachView<pchk::CBatView>(ChildFrames(), [](pchk::CBatView& view) { view.ApplyCustomizeSettings(true); });
}

void CMainFrame::ApplyExerciserSettings()
{
    // The bus devices bar is handed the finished font, while the exerciser window is just told to
    // refresh. Either may be missing, as the pane need not exist and the window need not be open.
    if (busDevices_) busDevices_->ApplyFontSettings(appbase::ToQFont(GetExerciserOptions().font));
    // The open exerciser window's log takes the font and colours at once.
    if (CExerciserFrame* exerciser = GetExerciserFrame()) exerciser->ApplyOutputSettings(true);
}

void CMainFrame::ApplyNotepadSettings()
{
    ForEachView<CNotepadView>(ChildFrames(), [](CNotepadView& view) { view.ApplyFont(true); });
}
