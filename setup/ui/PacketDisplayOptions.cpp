#include "setup/ui/PacketDisplayOptions.h"

#include "appbase/FrameServices.h"
#include "setup/PacketEventRules.h"
#include "setup/ui/SetupFonts.h"

namespace setupui {

PacketDisplayOptions ReadPacketDisplayOptions(CModelDefinition* model, const QFont& base)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    PacketDisplayOptions options;
    options.eventFont = base;
    FontFromSetting(services.GetProfileString(kSetupOptionsSection, "EventFont", ""), options.eventFont);
    options.fieldTooltips = services.GetProfileInt(kSetupOptionsSection, "FieldTooltips", 1) != 0;
    setup::PacketColourLists colours =
        setup::ReadPacketColourLists(model, [&services](const std::string& key, std::uint32_t fallback) {
            return services.GetProfileInt(kPacketOptionsSection, key, fallback);
        });
    options.colourLists = std::move(colours.lists);
    options.textColours = std::move(colours.textColours);
    options.backColours = std::move(colours.backColours);
    return options;
}

} // namespace setupui
