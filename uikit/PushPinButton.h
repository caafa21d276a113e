#pragma once
// A push-pin button: starts pinned, flips between pinned and unpinned on each
// click released over it, and reports its state. Two sets of pin pictures
// (the plain and the "edge" style) are drawn here; the state is all callers use.

#include <QAbstractButton>

namespace uikit {

class PushPinButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PushPinButton(QWidget* parent = nullptr);

    bool IsPinned() const { return isChecked(); }
    void SetPinned(bool pinned) { setChecked(pinned); }

    // Chooses the second set of pictures (a pin drawn on a raised edge).
    void SetEdgeStyle(bool edge);
    bool EdgeStyle() const { return edge_; }

    QSize sizeHint() const override;

signals:
    void PinChanged(bool pinned);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool edge_ = false;
};

} // namespace uikit
