#pragma once
// Keeps only event name characters in a line edit: after every change the
// refused characters are taken out, the selection moves left by those that
// stood before it, and the refused-character beep sounds.

#include <QObject>

class QLineEdit;

class CEventNameFilter : public QObject {
    Q_OBJECT
public:
    explicit CEventNameFilter(QLineEdit* edit);
    void SetEnabled(bool on) { enabled_ = on; }

private:
    void OnTextChanged();

    QLineEdit* edit_;
    bool enabled_ = true;
    bool busy_ = false;
};
