#include "setup/ui/PacketDisplayOptions.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"

namespace setupui {

PacketDisplayOptions ReadPacketDisplayOptions(CModelDefinition* model)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    const appbase::SetupOptions setup = services.GetSetupOptions();
    PacketDisplayOptions options;
    options.eventFont = appbase::ToQFont(setup.eventFont);
    options.fieldTooltips = setup.fieldTooltips != 0;
    if (model) {
        appbase::PacketOptions colours = services.GetPacketOptions();
        options.colourLists = std::move(colours.tree);
        options.textColours = std::move(colours.textColours);
        options.backColours = std::move(colours.backColours);
    }
    return options;
}

} // namespace setupui
