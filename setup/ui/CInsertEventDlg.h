#pragma once
// Asks for the name of a new event and where to insert it (before or after
// the selected one); template 373 adds the packet type of a PCI Express
// packet event. The name is filtered while typed and checked on OK against
// the event combinations and (with the sequencer switch) the sequencer's
// words; whether it exists already is for the caller.

#include "setup/ui/CResizableDialog.h"

#include <QString>

#include <array>
#include <string>

class QLineEdit;
class QRadioButton;

class CInsertEventDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kParallelTemplate = 199;
    static constexpr int kPacketTemplate = 373;

    CInsertEventDlg(int templateId, QWidget* parent = nullptr);

    // The insert position becomes After when it is fixed or was After last time.
    void Init(const QString& caption, bool positionFixed, int lastInsertPosition, int packetType, bool noSymbol);

    int GetTemplate() const { return template_; }
    QLineEdit* NameEdit() const { return name_; }
    QRadioButton* PositionButton(int n) const { return position_[static_cast<std::size_t>(n & 1)]; }
    // Null with template 199.
    QRadioButton* PacketTypeButton(int n) const;

    // In and out.
    std::string name;
    int insertPosition = 0;   // 0 before, 1 after
    int packetType = 0;       // 0 TLP, 1 DLLP, 2 PLP, 3 Symbol, 4 Link
    int sequencerSwitch = 1;  // 0: names of statistics counters

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    int template_;
    QString caption_;
    bool positionFixed_ = false;
    bool noSymbol_ = false;
    QLineEdit* name_;
    std::array<QRadioButton*, 2> position_{};
    std::array<QRadioButton*, 5> packetTypes_{};
};
