#pragma once
// The full link status register report (debug mode): refresh, change marks
// in red and saving to a text file. Consumer slot 6 from construction to
// destruction; it takes every following link status reply.

#include "comm/DeviceMessageConsumer.h"
#include "comm/LinkStatusReport.h"
#include "comm/ui/DeviceDialogContext.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QPushButton;
class QTextEdit;

class CLinkStatusDialog : public QDialog, public IDeviceMessageConsumer {
    Q_OBJECT
public:
    static constexpr int kConsumerSlot = 6;
    static constexpr const char* kSettingsSection = "LinkStatusViewDlg";

    explicit CLinkStatusDialog(DeviceDialogContext context, QWidget* parent = nullptr);
    ~CLinkStatusDialog() override;

    // The reply payload, the lane count (link width, 0 read as 8) and show-all, before DoModal.
    void SetReply(const std::uint8_t* payload, std::uint32_t length);
    void SetLaneCount(int lanes) { lanes_ = lanes <= 0 ? 8 : lanes; }
    void SetShowAll(bool on) { showAll_ = on; }
    // Rejected at once when no reply was given.
    int DoModal();
    bool OnDeviceMessage(CMessage* message) override;

    void Refresh();
    void Save();
    const std::vector<linkstatus::Line>& Lines() const { return lines_; }
    const std::vector<bool>& Changed() const { return changed_; }
    QTextEdit* TextField() const { return text_; }

private:
    void Rebuild();

    DeviceDialogContext context_;
    bool hasReply_ = false;
    linkstatus::Reply reply_;
    int lanes_ = 1;
    bool showAll_ = false;
    std::vector<linkstatus::Line> lines_, previous_;
    std::vector<bool> changed_;
    QTextEdit* text_;
    QPushButton *close_, *refresh_, *save_;
};
