#pragma once
// "PCI Interrupts": a modeless dialog with a push-pin and the lines INTA# to
// INTD#. Execute releases every line unchecked while asserted and raises
// every line checked while released; unpinned, it then closes. It reads the
// exerciser status each time and keeps no interrupt state of its own. Its
// size and position are kept in the profile from one opening to the next.

#include "exerciser/ExerciserStateBlock.h"
#include "exerciser/pages/PageModel.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QPushButton;
namespace uikit { class PushPinButton; }

namespace exer::pages {

class CInterruptDlg : public QDialog {
    Q_OBJECT
public:
    using StatusSource = std::function<ExerciserStatus_T()>;
    CInterruptDlg(IPageSink* sink, StatusSource status, QWidget* parent);

    void EnableExecute(bool ready);
    QCheckBox* Line(int i) const { return lines_[static_cast<std::size_t>(i)]; }
    QPushButton* ExecuteButton() const { return execute_; }
    uikit::PushPinButton* Pin() const { return pin_; }

    // The profile section its size and position are kept under.
    static constexpr const char* kProfileSection = "InterruptDialog";

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnExecute();
    static std::array<bool, 4> Asserted(const ExerciserStatus_T& status);

    IPageSink* sink_;
    StatusSource status_;
    uikit::PushPinButton* pin_;
    std::array<QCheckBox*, 4> lines_{};
    QPushButton* execute_;
    QPushButton* close_;
    bool placed_ = false;
};

} // namespace exer::pages
