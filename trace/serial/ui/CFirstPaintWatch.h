#pragma once
// Calls a function once, after the first paint of a widget (of its
// viewport for a scroll area) has ended: what a window does once its first
// screen is on view. The watch deletes itself after the call, and with the
// widget when that goes first (the function then is not called).

#include <QObject>

#include <functional>

class QWidget;

class CFirstPaintWatch : public QObject {
    Q_OBJECT
public:
    // Watches widget (not null); the watch is the widget's child.
    static CFirstPaintWatch* Watch(QWidget* widget, std::function<void()> afterPaint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CFirstPaintWatch(QWidget* widget, std::function<void()> afterPaint);

    std::function<void()> afterPaint_;
    bool painted_ = false;
};
