#pragma once
// The slider linked to a numeric edit: every move but the end of a drag
// tells the edit the position. A vertical slider already has its maximum
// at the top, so positions are not mirrored.

#include <QPointer>
#include <QSlider>

namespace grid {

class CSmartEdit;

class CLinkSlider : public QSlider {
    Q_OBJECT
public:
    explicit CLinkSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    void LinkEdit(CSmartEdit* edit) { edit_ = edit; }
    void SetPos(int position);
    void SetRange(int minimum, int maximum);

private:
    void OnAction(int action);
    QPointer<CSmartEdit> edit_;
};

} // namespace grid
