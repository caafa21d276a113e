#pragma once
// The read-only summary of a link status reply: link width, lane reversal,
// lane polarity and scrambling, each group with a text that stands in for
// its buttons when they have nothing to show.

#include "comm/LinkStatusReport.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QRadioButton;

class CLinkViewDlg : public QDialog {
    Q_OBJECT
public:
    enum Group { kWidth, kUpOrder, kDownOrder, kUpPolarity, kDownPolarity, kScrambling, kGroups };

    explicit CLinkViewDlg(QWidget* parent = nullptr);

    void SetReply(const std::uint8_t* payload, std::uint32_t length);
    int DoModal();

    const linkstatus::View& View() const { return view_; }
    QRadioButton* WidthButton(int index) const { return width_[static_cast<std::size_t>(index)]; }   // x1 x2 x4 x8
    QRadioButton* OrderButton(bool upstream, bool reversed) const { return order_[(upstream ? 0 : 2) + (reversed ? 1 : 0)]; }
    QCheckBox* PolarityCheck(bool upstream, int lane) const { return polarity_[(upstream ? 0 : 8) + static_cast<std::size_t>(lane)]; }
    QRadioButton* ScramblingButton(int index) const { return scrambling_[static_cast<std::size_t>(index)]; }   // 1.0, 1.0a
    // The group's stand-in text; empty while it is hidden.
    QString GroupText(Group group) const;

private:
    void Show();

    linkstatus::Reply reply_;
    linkstatus::View view_;
    std::array<QRadioButton*, 4> width_{};
    std::array<QRadioButton*, 4> order_{};
    std::array<QCheckBox*, 16> polarity_{};
    std::array<QRadioButton*, 2> scrambling_{};
    std::array<QLabel*, kGroups> texts_{};
};
