#pragma once
// The self test's question after a failure: continue, continue on all
// errors, skip to the next test, skip on all errors, or cancel. Each button
// ends the box with its own id.

#include <QDialog>

#include <string>

class QLabel;

class CSelftestMesageBox : public QDialog {
    Q_OBJECT
public:
    enum Answer { kContinue = 1423, kContinueAll = 1442, kSkip = 1424, kSkipAll = 1445, kCancel = 2 };
    static constexpr const char* kSettingsSection = "SelftestMessageBoxDialog";
    static constexpr unsigned kIconError = 0x10, kIconQuestion = 0x20;

    CSelftestMesageBox(const std::string& text, const std::string& caption, unsigned flags, QWidget* parent = nullptr);
    ~CSelftestMesageBox() override;

    int DoModal();
    const std::string& Text() const { return text_; }
    // 0 none, 1 error, 2 question.
    int IconKind() const { return icon_; }

protected:
    void reject() override { done(kCancel); }

private:
    std::string text_;
    int icon_ = 0;
};
