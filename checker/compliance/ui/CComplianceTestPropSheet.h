#pragma once
// The compliance checker's window: a resizable sheet with the Setup,
// Settings and Transcript pages, the scanned device list and the test
// executer. It starts and stops runs, loads and saves ".ccs" setup files and
// is the executer's host: while its window exists it sits in the main
// frame's consumer slot 8, takes the frame's device events and hands the
// executer's posted messages back as queued events.

#include "checker/compliance/ComplianceDevice.h"
#include "checker/compliance/IComplianceHost.h"
#include "comm/DeviceMessageConsumer.h"
#include "uikit/PropertySheet.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDispatcherTraceSender;
class QPushButton;
class QTimer;

namespace compliance {

class CComplianceTestExecuter;
class CComplianceTestSetupPropPg;
class CComplianceTestSettingsPropPg;
class CComplianceTestOptionsPropPg;

class CComplianceTestPropSheet : public uikit::PropertySheet, public IComplianceHost, public IDeviceMessageConsumer {
    Q_OBJECT
public:
    explicit CComplianceTestPropSheet(const QString& caption, QWidget* parent = nullptr);
    ~CComplianceTestPropSheet() override;

    // The device list and the instrument's bus values (six words, its
    // configuration address, its bus-device-function word, its bus position).
    void Initialize(const std::vector<CompCheckDeviceInfo>& devices, const std::array<std::uint32_t, 8>& busWords,
                    std::uint64_t busPosition);

    // ---- Services for the pages, the executer and the debugger
    int GetDeviceCount() override { return static_cast<int>(devices_.size()); }
    bool GetDeviceInfo(int index, CompCheckDeviceInfo& device) override;
    std::string FormatDeviceEntry(int index) const;
    int GetSelectedDevice() const { return selectedDevice_; }
    void SetSelectedDevice(int index);
    std::vector<int> GetSelectedTestIndices() override;
    std::vector<int> GetAllTestIndices() override;
    bool GetTestItem(int index, CCompTestItem& item) override;
    bool GetRepeat() override;
    std::string GetTestTitle(const std::string& testId) override;
    std::string GetTestDescription(const std::string& testId) override;
    int FindTestIndex(const std::string& testId) override;
    void AddResult(int kind, const std::string& text, const std::string& testName) override;
    void ReloadTests() override;
    void ClearTests() override;
    void EnableRunControls(bool enable) override;
    void UpdateButtons() override;
    bool IsConnected() override { return connected_; }
    bool IsRunning() const;
    bool IsDebugEnabled() const { return debugEnabled_; }

    // ---- The executer's host
    void PostMessage(unsigned message, int wParam) override;
    int MessageBox(const std::string& text, const std::string& caption, int style, int icon) override;
    IutAnswer ShowIutDialog(const IutRequest& request) override;
    std::uint64_t StartOneShotTimer(unsigned ms, std::function<void()> fire) override;
    void CancelOneShotTimer(std::uint64_t token) override;
    void SetCaption(const std::string& caption) override;
    void OpenReport(const std::string& path) override;
    std::unique_ptr<IComplianceDebugger> CreateDebugger() override;

    // ---- The main frame's calls
    void OnTriggered(int kind) override;
    void OnTraceCompleted(CCommDispatcher* dispatcher) override;
    void OnTraceLoaded() override;
    void OnTraceEmpty() override;
    void OnConnectionChanged(int state) override;
    void OnBoardInfoChanged(const HwInfo_T& record) override;
    bool OnDeviceMessage(CMessage* message) override;

    // ---- Buttons (also the tests' entries)
    void OnRun();
    void OnLoad();
    void OnSave();
    std::string ChooseSetupFile(bool open);
    void OnDebug();
    // The cancel button and the window's close: Stop during a run, else Close.
    void reject() override;
    void done(int result) override;
    // Loads a ".ccs" file's bytes as Load does (the file dialog's part done).
    bool LoadSetupFile(const std::string& path);
    bool SaveSetupFile(const std::string& path);

    QPushButton* RunButton() const { return run_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* DebugButton() const { return debug_; }
    CComplianceTestSetupPropPg* SetupPage() const { return setup_; }
    CComplianceTestSettingsPropPg* SettingsPage() const { return settings_; }
    CComplianceTestOptionsPropPg* TranscriptPage() const { return transcript_; }
    CComplianceTestExecuter* Executer() const { return executer_.get(); }
    bool IsPcix() const;

protected:
    void OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ActivatePage(int index);

    std::vector<CompCheckDeviceInfo> devices_;
    int selectedDevice_ = -1;
    CComplianceTestSetupPropPg* setup_;
    CComplianceTestSettingsPropPg* settings_;
    CComplianceTestOptionsPropPg* transcript_;
    QPushButton* run_;
    QPushButton* load_;
    QPushButton* save_;
    QPushButton* debug_ = nullptr;
    bool debugEnabled_;
    std::unique_ptr<CComplianceTestExecuter> executer_;
    bool connected_;
    bool closing_ = false;
    std::array<std::uint32_t, 8> busWords_{};
    std::uint64_t busPosition_ = 0;
    std::map<std::uint64_t, QTimer*> timers_;
    std::uint64_t lastTimer_ = 0;
    std::unique_ptr<CDispatcherTraceSender> traceSender_;
};

} // namespace compliance
