#include "trace/ui/TraceDialogPlacement.h"

#include "appbase/FrameServices.h"

#include <QWidget>

void RestoreTraceDialogPlacement(QWidget& dialog, const std::string& section)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    const int w = static_cast<int>(services.GetProfileInt(section, "Width", 0));
    const int h = static_cast<int>(services.GetProfileInt(section, "Height", 0));
    if (w > 100 && h > 100 && w < 20000 && h < 20000)
        dialog.resize(w, h);
    const int x = static_cast<int>(services.GetProfileInt(section, "Left", 0x7FFFFFFF));
    const int y = static_cast<int>(services.GetProfileInt(section, "Top", 0x7FFFFFFF));
    if (x != 0x7FFFFFFF && y != 0x7FFFFFFF)
        dialog.move(x, y);
}

void SaveTraceDialogPlacement(const QWidget& dialog, const std::string& section)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    services.WriteProfileInt(section, "Width", std::uint32_t(dialog.width()));
    services.WriteProfileInt(section, "Height", std::uint32_t(dialog.height()));
    services.WriteProfileInt(section, "Left", std::uint32_t(dialog.x()));
    services.WriteProfileInt(section, "Top", std::uint32_t(dialog.y()));
}
