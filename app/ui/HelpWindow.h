#pragma once
// The program's help viewer: the HTML manual of the help folder in a
// browser pane, with the Contents tree, the keyword Index and the full-text
// Search beside it. One window for the program; the Help menu's commands
// show it on their tab and page.

#include "app/HelpManual.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

// The manual's page about the window or pane that holds the widget: the
// nearest of the widget and its parents (across windows: a tool window's
// owner too) that the manual knows by class or document type; "" when none.
std::string HelpPageOfWidget(const QWidget* widget);

// The help key in windows outside the main window (modal dialogs, tool
// windows), where its shortcut does not reach: showPage gets the manual's
// page about the window the key was pressed in, when there is one. Lives as
// long as owner.
void InstallHelpKey(QObject* owner, QWidget* mainWindow, std::function<void(const std::string& page)> showPage);

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Tab { Contents = 0, Index = 1, Search = 2 };

    explicit CHelpWindow(QWidget* parent = nullptr);

    // Reads the manual of the folder; false (and a message box) when it is
    // missing. A manual read before is kept while the folder stays the same.
    bool LoadManual(const std::string& folder);
    // Shows the page (a file name of the manual, "#anchor" allowed) on the
    // tab; false (and a message box naming the file) when the page is not
    // there. The window comes to the front.
    bool ShowPage(const std::string& page, Tab tab);

    const app::CHelpManual& Manual() const { return manual_; }
    // The file shown, "" before the first page.
    std::string CurrentFile() const;

    QTextBrowser* Browser() const { return browser_; }
    QTabWidget* Tabs() const { return tabs_; }
    QTreeWidget* ContentsTree() const { return contents_; }
    QLineEdit* IndexEdit() const { return indexEdit_; }
    QListWidget* IndexList() const { return indexList_; }
    QLineEdit* SearchEdit() const { return searchEdit_; }
    QPushButton* SearchButton() const { return searchButton_; }
    QListWidget* SearchList() const { return searchList_; }
    QLabel* SearchStatus() const { return searchStatus_; }

    // The Search tab's "List Topics": the pages that hold the words.
    void RunSearch();

private:
    void FillContents();
    void FillIndex();
    void OnIndexTyped(const QString& text);
    void OpenItemPage(const QString& page);
    void OnLink(const QUrl& url);
    void SelectContentsEntry(const QString& file);
    // The page's file in the help folder: "" when the link leaves it.
    std::string PagePath(const std::string& page) const;

    app::CHelpManual manual_;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* indexEdit_ = nullptr;
    QListWidget* indexList_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QListWidget* searchList_ = nullptr;
    QLabel* searchStatus_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* home_ = nullptr;
};
