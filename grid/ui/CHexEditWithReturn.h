#pragma once
// A hex edit that reports the Enter key to a window as command 33291.

#include "grid/ui/CHexEdit.h"

#include <QPointer>

namespace grid {

class CHexEditWithReturn : public CHexEdit {
    Q_OBJECT
public:
    static constexpr int kReturnCommand = 33291;
    explicit CHexEditWithReturn(QWidget* parent = nullptr) : CHexEdit(parent) {}
    void SetNotifyWnd(QObject* window) { notify_ = window; }

signals:
    // Queued to the notify window's thread: connect with a receiver context.
    void command(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QObject> notify_;
};

} // namespace grid
