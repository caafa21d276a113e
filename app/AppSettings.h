#pragma once
// Program folders and run-time settings of the application object: what
// many windows read, set by the start-up, the command line and the option
// pages. Folders here end with '/'.

#include <cstdint>
#include <string>

namespace plat { class SettingsStore; }

namespace app {

class CAppSettings {
public:
    CAppSettings();
    virtual ~CAppSettings() = default;

    // Program folder and its fixed sub-folders (set once at start-up).
    void SetProgramFolder(const std::string& folder);
    std::string GetProgramFolder() const { return programFolder_; }
    std::string GetDataFolder() const { return dataFolder_; }
    std::string GetFirmwareFolder() const { return firmwareFolder_; }
    std::string GetHelpFolder() const { return helpFolder_; }
    std::string GetSimulatorFolder() const { return simulatorFolder_; }
    std::string GetPontalisFolder() const { return pontalisFolder_; }
    std::string GetIpmiDecoderFolder() const { return ipmiDecoderFolder_; }

    void SetDeviceListPath(const std::string& path) { deviceListPath_ = path; }
    std::string GetDeviceListPath() const { return deviceListPath_; }
    void SetWorkspaceFileName(const std::string& path) { workspaceFileName_ = path; }
    std::string GetWorkspaceFileName() const { return workspaceFileName_; }

    // User folders: stored unchanged; the getters make the folder exist and
    // return "" when it cannot be made.
    void SetDocumentsFolder(const std::string& folder) { documentsFolder_ = folder; }
    void SetTemplatesFolder(const std::string& folder) { templatesFolder_ = folder; }
    void SetComplianceFolder(const std::string& folder) { complianceFolder_ = folder; }
    void SetLogFolder(const std::string& folder) { logFolder_ = folder; }
    std::string GetDocumentsFolder(bool keepTrailingSlash) const;
    std::string GetTemplatesFolder(bool keepTrailingSlash) const;
    std::string GetComplianceFolder(bool keepTrailingSlash) const;
    std::string GetLogFolder(bool keepTrailingSlash) const;
    // A stored folder made to exist (see above).
    static std::string EnsureFolder(const std::string& stored, bool keepTrailingSlash);

    std::string GetSystemTempFolder() const;   // the system's temporary folder, else the program folder
    std::string GetTempFolder() const;         // plat::PrivateTempFolder: "" when unusable

    void SetDialogToolTips(int flag) { dialogToolTips_ = flag; }
    void GetDialogToolTips(int& flag) const { flag = dialogToolTips_; }
    int DialogToolTips() const { return dialogToolTips_; }
    void SetBeepSettings(int refusedChar, int refusedSelection);
    void GetBeepSettings(int& refusedChar, int& refusedSelection) const;
    // Whether the error beep of that kind sounds (0 refused character, 1 refused selection).
    bool ShouldBeep(int kind) const;

    void SelectHelpFile(int busKind);
    std::string GetHelpFile() const { return helpFile_; }

    void SetDeviceStatus(int state, const std::string& change, const std::string& type, const std::string& serial);
    std::string GetDeviceStatus() const { return deviceStatus_; }
    void SetReportHardwareInfo(const std::string& text);
    std::string GetReportHardwareInfo() const { return reportHardwareInfo_; }

    // Sets the flag; a set flag writes "Version" = "Delete" at once.
    void SetResetAtNextStart(int flag, plat::SettingsStore& store);
    int GetResetAtNextStart() const { return resetAtNextStart_; }

    void SetFileExtensionRegistration(int flag) { fileExtensionRegistration_ = flag; }
    int GetFileExtensionRegistration() const { return fileExtensionRegistration_; }

    int GetFileDialogFilterIndex() const { return fileDialogFilterIndex_; }
    void SetFileDialogFilterIndex(int index) { fileDialogFilterIndex_ = index; }
    int GetFileNewDocType() const { return fileNewDocType_; }
    void SetFileNewDocType(int type) { fileNewDocType_ = type; }

private:
    std::string programFolder_, dataFolder_, firmwareFolder_, helpFolder_, simulatorFolder_, pontalisFolder_,
        ipmiDecoderFolder_;
    std::string deviceListPath_, workspaceFileName_;
    std::string documentsFolder_, templatesFolder_, complianceFolder_, logFolder_;
    std::string helpFile_;
    std::string deviceStatus_ = "Unconnected";
    std::string reportHardwareInfo_;
    int dialogToolTips_ = 0;
    int beepChar_ = 0;
    int beepSelection_ = 0;
    int resetAtNextStart_ = 0;
    int fileExtensionRegistration_ = 0;
    int fileDialogFilterIndex_ = 0;
    int fileNewDocType_ = 130;
};

} // namespace app
