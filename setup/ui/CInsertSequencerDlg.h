#pragma once
// Asks for the name, the insert position (before or after the current
// one) and the kind (the default program or a copy of the current one) of
// a new sequencer; the statistics setup uses it for its charts with its
// own title and captions. Loaded by its caller before it runs, read after OK.

#include "setup/ui/CResizableDialog.h"

#include <QString>

#include <array>
#include <string>

class QLineEdit;
class QRadioButton;

class CInsertSequencerDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CInsertSequencerDlg(QWidget* parent = nullptr);

    // The mode becomes After when it is fixed or after is set; the type the
    // default one when isDefault is set. Empty captions keep the template's.
    void Setup(const QString& title, const QString& firstType, const QString& secondType, bool modeFixed,
               bool typeFixed, bool after, bool isDefault);

    QLineEdit* NameEdit() const { return name_; }
    QRadioButton* ModeButton(int n) const { return modes_[static_cast<std::size_t>(n & 1)]; }
    QRadioButton* TypeButton(int n) const { return types_[static_cast<std::size_t>(n & 1)]; }

    // In and out.
    std::string name;
    int insertMode = 1;   // 0 Before, 1 After
    int insertType = 0;   // 0 the default sequencer, 1 a copy of the current

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QString title_ = QStringLiteral("Insert Sequencer");
    QString firstType_;
    QString secondType_;
    bool modeFixed_ = false;
    bool typeFixed_ = false;
    QLineEdit* name_;
    std::array<QRadioButton*, 2> modes_{};
    std::array<QRadioButton*, 2> types_{};
};
