#pragma once
// The status log pane until the full pane (log and Current Status pages,
// options) is in place: time-stamped lines, blue for information and red
// for errors.

#include "app/ui/StatusLogInterface.h"

#include <QPlainTextEdit>

class CBasicStatusLog : public QPlainTextEdit, public IStatusLog {
    Q_OBJECT
public:
    explicit CBasicStatusLog(QWidget* parent = nullptr);

    void AddMessage(int kind, const std::string& text) override;
    void SetCurrentStatus(int line, int kind, const std::string& text) override;
    void SetModuleIndicator(int index, unsigned bitmapId) override {}
    bool GetMoveToTop() const override { return false; }

    static constexpr int kMaxLines = 5000;
};
