/*
 * Derives the program's fixed sub-folders from one root and holds run-time settings, some of them
 * turned into finished display text as they are set. SetProgramFolder has to run before
 * SelectHelpFile, which builds its path from the help folder and replaces the PCI default set
 * there. User folders work differently: they are stored as given, and EnsureFolder checks or makes
 * them on each get, so those getters can touch the disk.
 */
#include "app/AppSettings.h"

#include "app/SettingsResetRule.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace app {

CAppSettings::CAppSettings() = default;

void CAppSettings::SetProgramFolder(const std::string& folder) {
    programFolder_ = folder;
    // An empty root stays empty, and the sub-folders then become relative paths such as Data/.
    if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
    dataFolder_ = programFolder_ + "Data/";
    firmwareFolder_ = programFolder_ + "Firmware/";
    helpFolder_ = programFolder_ + "Help/";
    simulatorFolder_ = programFolder_ + "Simulator/";
    pontalisFolder_ = programFolder_ + "Pontalis/";
    ipmiDecoderFolder_ = programFolder_ + "IpmiDecoder/";
    helpFile_ = helpFolder_ + "HalvarexPCI.chm";
}

std::string CAppSettings::EnsureFolder(const std::string& stored, bool keepTrailingSlash) {
    if (stored.empty()) return {};
    std::string folder = stored;
    // The slash is added first so that the check and the creation see one form however the folder
    // was stored; it is dropped only on the way out.
    if (folder.back() != '/') folder += '/';
    if (!plat::FolderExists(folder) && !plat::MakeFolders(folder)) return {};
    if (!keepTrailingSlash) folder.pop_back();
    return folder;
}

std::string CAppSettings::GetDocumentsFolder(bool keep) const { return EnsureFolder(documentsFolder_, keep); }
std::string CAppSettings::GetTemplatesFolder(bool keep) const { return EnsureFolder(templatesFolder_, keep); }
std::string CAppSettings::GetComplianceFolder(bool keep) const { return EnsureFolder(complianceFolder_, keep); }
std::string CAppSettings::GetLogFolder(bool keep) const { return EnsureFolder(logFolder_, keep); }

std::string CAppSettings::GetSystemTempFolder() const {
    std::string temp = plat::TempFolder();
    return temp.empty() ? programFolder_ : temp;
}

std::string CAppSettings::GetTempFolder() const {
    // This user's own folder; "" (cause logged by the trace caches) when unusable.
    return plat::PrivateTempFolder();
}

void CAppSettings::SetBeepSettings(int refusedChar, int refusedSelection) {
    beepChar_ = refusedChar;
    beepSelection_ = refusedSelection;
}

void CAppSettings::GetBeepSettings(int& refusedChar, int& refusedSelection) const {
    refusedChar = beepChar_;
    refusedSelection = beepSelection_;
}

bool CAppSettings::ShouldBeep(int kind) const {
    if (kind == 0) return beepChar_ != 0;
    if (kind == 1) return beepSelection_ != 0;
    return false;
}

void CAppSettings::SelectHelpFile(int busKind) {
    const char* name = "HalvarexPCI.chm";
    // Kinds 2 and 3 share the VME file. A kind not tested here gets the PCI one, so a later call
    // also undoes an earlier choice.
    if (busKind == 2 || busKind == 3) name = "HalvarexVME.chm";
    else if (busKind == 4) name = "HalvarexPCIe.chm";
    helpFile_ = helpFolder_ + name;
}

void CAppSettings::SetDeviceStatus(int state, const std::string& change, const std::string& type,
                                   const std::string& serial) {
    // Kept for a state outside 0 to 2.
    const char* text = "Undefined";
    if (state == 0) text = "Unconnected";
    else if (state == 1) text = "Connected";
    else if (state == 2) text = "Reconnected";
    deviceStatus_ = plat::Format("%s (Change Status: %s, Type: %s, Serial number: %s)", text, change.c_str(),
                                 type.c_str(), serial.c_str());
}

void CAppSettings::SetReportHardwareInfo(const std::string& text) {
    std::string joined;
    for (const std::string& piece : plat::Split(text, '\n')) {
        // Blank lines are dropped and each kept piece gets CR LF, so "A\n\nB" becomes
        // "A\r\nB\r\n".
        if (piece.empty()) continue;
        joined += piece;
        joined += "\r\n";
    }
    reportHardwareInfo_ = joined;
}

void CAppSettings::SetResetAtNextStart(int flag, plat::SettingsStore& store) {
    resetAtNextStart_ = flag;
    // Only a nonzero flag reaches the store; zero changes just the member.
    if (flag) CSettingsResetRule::WriteVersion(store, true);
}

} // namespace app
