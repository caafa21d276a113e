#pragma once
// The floating tool window around a command sheet: a push-pin in a column
// on the left, the sheet, and the buttons Prev, Same, Next, Quit, Execute
// and Close below it. The buttons go to the sheet's active page; while the
// pin is out, Execute and the answers also close the window. Closing only
// hides it, so the pages keep their values. Each exerciser status sets the
// buttons and shows a running command on its page.

#include "exerciser/pages/PushPinStatus.h"
#include "exerciser/pages/ui/CCommandSheet.h"

#include <QWidget>

#include <array>
#include <memory>

class QPushButton;
namespace uikit { class PushPinButton; }

namespace exer::pages {

class CPushPinFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPinColumn = 24, kButtonRow = 30;

    CPushPinFrame(std::unique_ptr<CCommandSheet> sheet, const QString& title, QWidget* parent);
    ~CPushPinFrame() override;

    CCommandSheet* Sheet() const { return sheet_; }
    uikit::PushPinButton* Pin() const { return pin_; }
    QPushButton* Button(int command) const;   // 2121-2126

    void SetStatus(const PushPinRecord& record, bool host);
    int GetActiveIndex() const;
    void SetActivePage(int index);
    void SelectDmaChannel(int channel) { sheet_->SelectDmaChannel(channel); }
    void SetBoardMemory(bool small) { sheet_->SetBoardMemory(small); }
    void SetMemorySize(std::uint32_t bytes) { sheet_->SetMemorySize(bytes); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnButton(int command);
    void ApplyButtons();

    CCommandSheet* sheet_;
    uikit::PushPinButton* pin_;
    std::array<QPushButton*, 6> buttons_{};   // by command - 2121
    PushPinStatus status_;
    bool answersShown_ = true;
};

} // namespace exer::pages
