#pragma once
// The options ("Customize") dialog: a modeless dialog with its pages listed
// by group on the left and OK, Cancel and "Apply". The frame owns it for
// the program's lifetime; its pages keep their settings while the dialog is
// closed. Closing remembers the active page, which the next opening shows.

#include <QDialog>

#include <vector>

class CCustomizePage;
class CCustomizeTracePage;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CCustomizeManager : public QDialog {
    Q_OBJECT
public:
    // The page indices of ShowPage.
    static constexpr int kAnalyzerTracePage = 1;

    explicit CCustomizeManager(QWidget* parent);

    CCustomizeTracePage* GetTracePage() const { return tracePage_; }
    const std::vector<CCustomizePage*>& Pages() const { return pages_; }

    // Shows the dialog on the remembered page (the first page before any).
    void ShowDialog();
    // Shows the dialog, then the page of the index when the dialog has it
    // (1 Analyzer Trace); other indices only show the dialog.
    void ShowPage(int index);
    CCustomizePage* ActivePage() const;
    bool ActivatePage(CCustomizePage* page);
    // Whether the page was set up since the dialog opened.
    bool HasWindow(const CCustomizePage* page) const;

    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ApplyButton() const { return apply_; }

    void accept() override;
    void reject() override;

private:
    void AddPageToGroup(CCustomizePage* page);
    void OnItemChanged(QTreeWidgetItem* item);
    void Close(bool ok);

    QTreeWidget* list_;
    QStackedWidget* stack_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
    std::vector<CCustomizePage*> pages_;
    std::vector<const CCustomizePage*> setUp_;
    CCustomizeTracePage* tracePage_;
    CCustomizePage* remembered_ = nullptr;
};
