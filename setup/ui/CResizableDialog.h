#pragma once
// A dialog that keeps its size and position under a profile section: they
// are restored when it is first shown and saved when it closes (nothing is
// kept without the program's profile). A dialog may be made widen-only:
// its largest size is then the desktop's width by its initial height.
// Tool tips are registered only while the dialog tool-tip option is on.

#include <QDialog>

#include <string>

class CResizableDialog : public QDialog {
    Q_OBJECT
public:
    CResizableDialog(std::string section, QWidget* parent);

    const std::string& GetSection() const { return section_; }
    void SetSection(std::string section) { section_ = std::move(section); }
    // Runs the dialog modally; uikit::IDOK or uikit::IDCANCEL.
    int DoModal();

    void done(int result) override;

    // The tip of a control when the dialog tool tips are on (width 300);
    // the dialogs and the property pages of the program use it alike.
    static void AddToolTip(QWidget* control, const QString& text);

protected:
    // Once, at the first show, before the placement is restored.
    virtual void OnInitDialog() {}
    void SetWidenOnly(bool on) { widenOnly_ = on; }
    void showEvent(QShowEvent* event) override;

private:
    std::string section_;
    bool widenOnly_ = false;
    bool initialised_ = false;
};
