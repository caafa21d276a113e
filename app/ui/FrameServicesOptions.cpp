// The frame's services for the options dialog's view pages: the main
// frame's getters, the pages' defaults without a main frame.

#include "app/ui/FrameServices.h"

#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"

namespace {

// Null while the application object or its main frame is missing; FromFrame turns that into
// default options.
CMainFrame* OptionsMainFrame()
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app ? app->GetMainFrame() : nullptr;
}

// Calls the given CMainFrame getter, or returns a value-initialised T when there is no frame, so
// the defaults are those T's own definition gives its members. T has to be named by the caller, as
// it cannot be deduced from the argument; the getter must take no parameters.
template <typename T, typename Getter>
T FromFrame(Getter getter)
{
    CMainFrame* frame = OptionsMainFrame();
    return frame ? (frame->*getter)() : T{};
}

} // namespace

appbase::SetupOptions CFrameServices::GetSetupOptions()
{
    return FromFrame<appbase::SetupOptions>(&CMainFrame::GetSetupOptions);
}

// The cast picks the const getter without parameters. From an overloaded name alone the compiler
// could not deduce FromFrame's Getter type.
appbase::PacketOptions CFrameServices::GetPacketOptions()
{
    return FromFrame<appbase::PacketOptions>(
        static_cast<appbase::PacketOptions (CMainFrame::*)() const>(&CMainFrame::GetPacketOptions));
}

appbase::StatisticsSetupOptions CFrameServices::GetStatisticsSetupSettings()
{
    return FromFrame<appbase::StatisticsSetupOptions>(&CMainFrame::GetStatisticsSetupSettings);
}

appbase::ChartOptions CFrameServices::GetChartOptions()
{
    return FromFrame<appbase::ChartOptions>(&CMainFrame::GetChartOptions);
}

appbase::BatOptions CFrameServices::GetBatOptions()
{
    return FromFrame<appbase::BatOptions>(&CMainFrame::GetBatOptions);
}

appbase::ExerciserOptions CFrameServices::GetExerciserOptions()
{
    return FromFrame<appbase::ExerciserOptions>(&CMainFrame::GetExerciserOptions);
}

appbase::FontInfo CFrameServices::GetNotepadFont()
{
    return FromFrame<appbase::FontInfo>(&CMainFrame::GetNotepadFont);
}
