/*
 * Decides whether a plug-in board may be used by comparing the firmware version in its record with
 * the one read from the main image file. The checks build on each other: image table, record kind,
 * image file, then version. Each failure returns at once with its own text and result 0; only an
 * exact match sets the result to 1 and leaves the text empty.
 */
#include "app/PluginVersionCheck.h"

#include "comm/FirmwareImageReaders.h"

#include "platform/Files.h"
#include "platform/Text.h"

namespace app {

PluginCheckOutcome EvaluatePluginVersions(const HwInfo_T& record, const std::string& firmwareFolder,
                                          bool adviseReinstall)
{
    const bool hostExerciser = (record.capabilityFlags & kHwCapHostExerciser) != 0;
    PluginCheckOutcome out;
    out.caption = hostExerciser ? "Host Exerciser Warning" : "Halvarex Simulator Warning";
    const char* who = hostExerciser ? "host exerciser" : "simulator";
    // This text asks for a reinstall whatever adviseReinstall says; the flag affects only the
    // incompatible text.
    const std::string invalidInstallation = "The installation of Quorbit is invalid.\nPlease reinstall Quorbit.";
    const std::string verifyError = plat::Format("An error occurred while verifying the %s version!\n\n", who);
    const std::string incompatible =
        plat::Format("The %s is not compatible with this version of Quorbit.\n\n", who) +
        (adviseReinstall ? "Please reinstall Quorbit." : "");

    // Outside this range the lookup is not made and the table pointer stays null, which the next
    // test relies on.
    if (record.productType >= kProductPci && record.productType <= kProductSae)
        out.imageTable = FirmwareImagesFor(record).table;
    if (!out.imageTable) {
        // No image table for this product type: nothing to compare with.
        out.text = verifyError + invalidInstallation;
        return out;
    }
    if (record.kind != kHwInfoKind) {
        out.text = incompatible;
        return out;
    }
    const std::string path = FirmwareImagePath(firmwareFolder, *out.imageTable, FIRMWARE_DEST_MAIN, record, 0);
    if (path.empty() || !plat::FileExists(path)) {
        out.text = verifyError + plat::Format("The following firmware image file is missing:\n\n%s\n", path.c_str()) +
                   invalidInstallation;
        return out;
    }
    std::uint16_t version[2] = {0, 0};
    if (!ReadCeImageVersion(path, kCeImageMain, IsPxa25xGeneration(record.productType), version)) {
        out.text = verifyError + plat::Format("The following firmware image file is invalid:\n\n%s\n", path.c_str()) +
                   invalidInstallation;
        return out;
    }
    // Both numbers must be equal, so a board newer than the image is refused just like an older
    // one.
    if (version[0] == record.firmwareVersionMajor && version[1] == record.firmwareVersionMinor) {
        out.result = 1;
        return out;
    }
    out.text = incompatible;
    return out;
}

} // namespace app
