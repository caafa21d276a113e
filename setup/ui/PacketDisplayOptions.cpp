#include "setup/ui/PacketDisplayOptions.h"

#include "appbase/FrameServices.h"
#include "model/CModelDefinition.h"
#include "setup/ui/SetupFonts.h"

namespace setupui {

PacketDisplayOptions ReadPacketDisplayOptions(CModelDefinition* model, const QFont& base)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    PacketDisplayOptions options;
    options.eventFont = base;
    FontFromSetting(services.GetProfileString(kSetupOptionsSection, "EventFont", ""), options.eventFont);
    options.fieldTooltips = services.GetProfileInt(kSetupOptionsSection, "FieldTooltips", 1) != 0;
    if (!model)
        return options;
    model->GetTraceColumnNames(options.colourLists, options.textColours, options.backColours);
    std::size_t entry = 0;
    for (const auto& list : options.colourLists)
        for (const std::string& name : list) {
            if (entry < options.textColours.size() && entry < options.backColours.size()) {
                const std::string key = list.front() + "_" + name;
                options.textColours[entry] =
                    services.GetProfileInt(kPacketOptionsSection, key + "_T", options.textColours[entry]);
                options.backColours[entry] =
                    services.GetProfileInt(kPacketOptionsSection, key + "_B", options.backColours[entry]);
            }
            ++entry;
        }
    return options;
}

} // namespace setupui
