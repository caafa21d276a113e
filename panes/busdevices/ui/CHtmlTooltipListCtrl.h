#pragma once
// The report list of the "Registers" page: its cells show tooltips that
// their owner supplies (markup), asked for columns 1 up only.

#include <QTreeWidget>

#include <functional>

namespace busdev {

class CHtmlTooltipListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    using TipOwner = std::function<QString(int row, int column)>;

    explicit CHtmlTooltipListCtrl(QWidget* parent = nullptr);
    void SetTipOwner(TipOwner owner) { owner_ = std::move(owner); }
    // The tip of the cell at a viewport position ("" when none): column 0
    // and rows outside the list never ask the owner.
    virtual QString GetCellTip(const QPoint& viewportPos);
    int TipRequests() const { return requests_; }
    const QString& LastTip() const { return tip_; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    TipOwner owner_;
    QString tip_;
    int requests_ = 0;
};

} // namespace busdev
