// The base's answers for the options dialog's view pages: their defaults.

#include "appbase/FrameServices.h"

namespace appbase {

SetupOptions IFrameServices::GetSetupOptions() { return {}; }
PacketOptions IFrameServices::GetPacketOptions() { return {}; }
StatisticsSetupOptions IFrameServices::GetStatisticsSetupSettings() { return {}; }
ChartOptions IFrameServices::GetChartOptions() { return {}; }
BatOptions IFrameServices::GetBatOptions() { return {}; }
ExerciserOptions IFrameServices::GetExerciserOptions() { return {}; }
FontInfo IFrameServices::GetNotepadFont() { return {}; }

} // namespace appbase
