#pragma once
// A resizable property sheet: pages on tabs, OK, Cancel and an optional
// Apply button. With a settings key it restores its size and active page
// when shown and saves them when it closes.

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QTabWidget;

namespace plat { class SettingsStore; }

namespace uikit {

class PropertyPage;

class PropertySheet : public QDialog {
    Q_OBJECT
public:
    PropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);

    // Pages are shown in the order added; the sheet does not own them.
    void AddPage(PropertyPage* page);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* Page(int index) const;
    int GetActiveIndex() const;
    PropertyPage* GetActivePage() const { return Page(GetActiveIndex()); }
    bool SetActivePage(int index);

    // Settings key (a section key of the settings store) for size and page.
    void SetStateKey(plat::SettingsStore& store, std::string key);

    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ApplyButton() const { return apply_; }
    void ShowApplyButton(const QString& text);

    void accept() override;
    void done(int result) override;

protected:
    // Once, when the sheet is first shown (after its state was restored).
    virtual void OnInitDialog() {}
    // The Apply button was pressed.
    virtual void OnApply() {}
    void showEvent(QShowEvent* event) override;

private:
    void OnTabChanged(int index);
    void SaveState();

    QTabWidget* tabs_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
    std::vector<PropertyPage*> pages_;
    int firstPage_;
    int current_ = -1;
    bool initialised_ = false;
    bool switching_ = false;
    plat::SettingsStore* store_ = nullptr;
    std::string key_;
};

} // namespace uikit
