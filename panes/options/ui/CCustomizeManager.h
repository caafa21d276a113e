#pragma once
// The options ("Customize") dialog: a modeless dialog with its pages listed
// by group on the left and OK, Cancel and "Apply". The frame owns it for
// the program's lifetime; its pages keep their settings while the dialog is
// closed. Closing remembers the active page, which the next opening shows.

#include <QDialog>

#include <vector>

class CCustomizeBatPage;
class CCustomizeChartPage;
class CCustomizeExerciserPage;
class CCustomizeFileLocationPage;
class CCustomizeMiscPage;
class CCustomizeNotepadPage;
class CCustomizePacketPage;
class CCustomizePage;
class CCustomizeSetupPage;
class CCustomizeStatisticsSetupPage;
class CCustomizeTracePage;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CCustomizeManager : public QDialog {
    Q_OBJECT
public:
    // The page indices of ShowPage: 0 Analyzer Setup, 1 Analyzer Trace,
    // 2 Statistics Setup, 3 Statistic Chart, 4 Protocol Checker, 5 Exerciser,
    // 7 Notepad.
    static constexpr int kAnalyzerTracePage = 1;

    explicit CCustomizeManager(QWidget* parent);

    CCustomizeMiscPage* GetMiscPage() const { return miscPage_; }
    CCustomizeFileLocationPage* GetFileLocationPage() const { return fileLocationPage_; }
    CCustomizeSetupPage* GetSetupPage() const { return setupPage_; }
    CCustomizeTracePage* GetTracePage() const { return tracePage_; }
    CCustomizePacketPage* GetPacketPage() const { return packetPage_; }
    CCustomizeStatisticsSetupPage* GetStatisticsSetupPage() const { return statisticsSetupPage_; }
    CCustomizeChartPage* GetChartPage() const { return chartPage_; }
    CCustomizeBatPage* GetBatPage() const { return batPage_; }
    CCustomizeExerciserPage* GetExerciserPage() const { return exerciserPage_; }
    CCustomizeNotepadPage* GetNotepadPage() const { return notepadPage_; }
    QTreeWidget* PageList() const { return list_; }
    const std::vector<CCustomizePage*>& Pages() const { return pages_; }

    // Shows the dialog on the remembered page (the first page before any).
    void ShowDialog();
    // Shows the dialog, then the page of the index; 6 and other indices only
    // show the dialog.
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
    CCustomizeMiscPage* miscPage_;
    CCustomizeFileLocationPage* fileLocationPage_;
    CCustomizeSetupPage* setupPage_;
    CCustomizeTracePage* tracePage_;
    CCustomizePacketPage* packetPage_;
    CCustomizeStatisticsSetupPage* statisticsSetupPage_;
    CCustomizeChartPage* chartPage_;
    CCustomizeBatPage* batPage_;
    CCustomizeExerciserPage* exerciserPage_;
    CCustomizeNotepadPage* notepadPage_;
    CCustomizePage* remembered_ = nullptr;
};
