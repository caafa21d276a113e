/*
 * Shows the help manual in a window of its own, with contents, index and search tabs beside a
 * browser, and opens the page that fits a widget when F1 is pressed outside the main window.
 * LoadManual has to succeed before ShowPage can find a page. Tree entries, list rows and links all
 * end in ShowPage, which checks the file, loads it and brings the window forward. The browser's
 * sourceChanged signal then updates the title and the contents selection, so Back and Forward keep
 * them in step too.
 */
#include "app/ui/HelpWindow.h"

#include "platform/Files.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Item data role under which the contents, index and search entries keep their page name;
// OpenItemPage gets it from there.
constexpr int kPageRole = Qt::UserRole;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The help key outside the main window.
class HelpKeyFilter : public QObject {
public:
    // The owner becomes the filter's parent, so the filter is deleted with it and Qt then stops
    // calling it. The main window is only compared by address. showPage must be callable, as it is
    // used without a test.
    HelpKeyFilter(QObject* owner, QWidget* mainWindow, std::function<void(const std::string&)> showPage)
        : QObject(owner), mainWindow_(mainWindow), showPage_(std::move(showPage)) {}

protected:
    // Installed on the application, so it sees the events of every object and must return false
    // early for all but the plain F1 key. Returning true ends the event's handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The key's shortcut in the main window is told to stand aside
        // (ShortcutOverride accepted); the key press then opens the page.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key events also reach objects that are not widgets, such as the native window objects,
        // so the widget test must come before the cast below. F1 with a modifier is left alone.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType()) return false;
        const auto* widget = static_cast<QWidget*>(watched);
        const QWidget* window = widget->window();
        // The main window keeps its own handling of the key, and F1 inside the help window does
        // not replace the page being read.
        if (window == mainWindow_ || qobject_cast<const CHelpWindow*>(window)) return false;
        const std::string page = HelpPageOfWidget(widget);
        // Without a page the key goes on to the widget as usual. This is decided before the
        // override is accepted, so a shortcut is not suppressed for nothing.
        if (page.empty()) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        showPage_(page);
        return true;
    }

private:
    QWidget* mainWindow_;
    std::function<void(const std::string&)> showPage_;
};

} // namespace

// Finds the nearest page by walking outwards from the widget through its parents. At each step the
// class names are tried from the most derived to the base, so a derived class's own page wins over
// its base's. An edit field without a page thus gets that of the dialog around it. Empty when
// nothing up to the top matches.
std::string HelpPageOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // className gives the name of the nearest class with Q_OBJECT; a class without that macro
        // is looked up under its base's name.
        for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
            const std::string page = app::CHelpManual::PageForWindowClass(m->className());
            if (!page.empty()) return page;
        }
        // Document windows can share one frame class, so after the class names the document type
        // decides, taken from the frame's template.
        if (const auto* frame = qobject_cast<const uikit::MdiChildFrame*>(w))
            if (uikit::DocTemplate* type = frame->GetDocTemplate())
                if (std::string page = app::CHelpManual::PageForDocumentType(static_cast<int>(type->Id())); !page.empty())
                    return page;
    }
    return {};
}

// The application object must exist already. The filter belongs to the owner, so the help key
// works for as long as the owner lives.
void InstallHelpKey(QObject* owner, QWidget* mainWindow, std::function<void(const std::string& page)> showPage) {
    qApp->installEventFilter(new HelpKeyFilter(owner, mainWindow, std::move(showPage)));
}

// Qt::Window makes this a separate top-level window although the parent still owns it.
CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Quorbit5 Help"));
    if (QWidget* top = parent ? parent->window() : nullptr) setWindowIcon(top->windowIcon());

    auto* bar = new QHBoxLayout;
    const auto button = [&](QStyle::StandardPixmap icon, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setText(text);
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        return b;
    };
    back_ = button(QStyle::SP_ArrowBack, QStringLiteral("Back"), QStringLiteral("The page shown before"));
    forward_ = button(QStyle::SP_ArrowForward, QStringLiteral("Forward"), QStringLiteral("The page shown after"));
    home_ = button(QStyle::SP_DirHomeIcon, QStringLiteral("Contents"), QStringLiteral("The manual's contents page"));
    bar->addStretch(1);

    // The tabs must be added in the order of the Tab values, because ShowPage and the handlers
    // below cast between a Tab and the tab index.
    tabs_ = new QTabWidget(this);
    contents_ = new QTreeWidget(tabs_);
    contents_->setObjectName(QStringLiteral("HelpContents"));
    contents_->setHeaderHidden(true);
    tabs_->addTab(contents_, QStringLiteral("Contents"));

    auto* indexPage = new QWidget(tabs_);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(new QLabel(QStringLiteral("Type in the keyword to find:"), indexPage));
    indexEdit_ = new QLineEdit(indexPage);
    indexEdit_->setObjectName(QStringLiteral("HelpIndexEdit"));
    indexLayout->addWidget(indexEdit_);
    indexList_ = new QListWidget(indexPage);
    indexList_->setObjectName(QStringLiteral("HelpIndexList"));
    indexLayout->addWidget(indexList_, 1);
    auto* indexDisplay = new QPushButton(QStringLiteral("&Display"), indexPage);
    indexLayout->addWidget(indexDisplay, 0, Qt::AlignRight);
    tabs_->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget(tabs_);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(new QLabel(QStringLiteral("Type in the word(s) to search for:"), searchPage));
    searchEdit_ = new QLineEdit(searchPage);
    searchEdit_->setObjectName(QStringLiteral("HelpSearchEdit"));
    searchLayout->addWidget(searchEdit_);
    searchButton_ = new QPushButton(QStringLiteral("&List Topics"), searchPage);
    searchLayout->addWidget(searchButton_, 0, Qt::AlignRight);
    searchLayout->addWidget(new QLabel(QStringLiteral("Select topic to display:"), searchPage));
    searchList_ = new QListWidget(searchPage);
    searchList_->setObjectName(QStringLiteral("HelpSearchList"));
    searchLayout->addWidget(searchList_, 1);
    searchStatus_ = new QLabel(searchPage);
    searchStatus_->setWordWrap(true);
    searchLayout->addWidget(searchStatus_);
    auto* searchDisplay = new QPushButton(QStringLiteral("D&isplay"), searchPage);
    searchLayout->addWidget(searchDisplay, 0, Qt::AlignRight);
    tabs_->addTab(searchPage, QStringLiteral("Search"));

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenLinks(false);   // every link is checked first (OnLink)

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The side panel is sized by its longest label, so it follows the font. With a side of 240 the
    // splitter starts at 240 and 720 and the window is 1000 wide.
    const int side = fontMetrics().horizontalAdvance(QStringLiteral("Type in the word(s) to search for:")) + 40;
    splitter->setSizes({side, side * 3});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    resize(side * 4 + 40, fontMetrics().height() * 48);

    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    // Goes through ShowPage, so the contents page is checked like any other, and the current tab
    // stays in front.
    connect(home_, &QToolButton::clicked, this,
            [this] { ShowPage(app::CHelpManual::kContentsPage, static_cast<Tab>(tabs_->currentIndex())); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    // Both start disabled because the browser reports a change of its history only once pages have
    // been shown.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnLink);
    // Runs for every page change, including Back and Forward, which do not pass through ShowPage.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        setWindowTitle(QStringLiteral("Quorbit5 Help - ") + browser_->documentTitle());
        SelectContentsEntry(QFileInfo(url.toLocalFile()).fileName());
    });

    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenItemPage(item->data(0, kPageRole).toString()); });
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OpenItemPage(item->data(0, kPageRole).toString()); });

    // textEdited comes only from typing, so a text set by the program would not move the list.
    connect(indexEdit_, &QLineEdit::textEdited, this, &CHelpWindow::OnIndexTyped);
    const auto openIndex = [this] {
        if (QListWidgetItem* item = indexList_->currentItem()) OpenItemPage(item->data(kPageRole).toString());
    };
    connect(indexEdit_, &QLineEdit::returnPressed, this, openIndex);
    connect(indexDisplay, &QPushButton::clicked, this, openIndex);
    connect(indexList_, &QListWidget::itemActivated, this, openIndex);

    connect(searchButton_, &QPushButton::clicked, this, &CHelpWindow::RunSearch);
    connect(searchEdit_, &QLineEdit::returnPressed, this, &CHelpWindow::RunSearch);
    const auto openHit = [this] {
        if (QListWidgetItem* item = searchList_->currentItem()) OpenItemPage(item->data(kPageRole).toString());
    };
    connect(searchDisplay, &QPushButton::clicked, this, openHit);
    connect(searchList_, &QListWidget::itemActivated, this, openHit);
}

// Loads the manual and fills the tabs from it. When the same folder is already loaded and still
// exists, nothing is rebuilt and the search results stay. On failure the user is told why and the
// lists are left as they were.
bool CHelpWindow::LoadManual(const std::string& folder) {
    std::string error;
    if (manual_.IsLoaded() && manual_.Folder() == folder && plat::FolderExists(folder)) return true;
    if (!manual_.Load(folder, &error)) {
        uikit::MessageBox("The help cannot be opened:\n" + error, {}, uikit::MB_ICONERROR, parentWidget());
        return false;
    }
    // The browser looks here for files that pages name by a relative path. The old search results
    // are cleared further down because their pages belong to the manual loaded before.
    browser_->setSearchPaths({Q(manual_.Folder())});
    FillContents();
    FillIndex();
    searchList_->clear();
    searchStatus_->clear();
    return true;
}

// Turns a page name into a file path, dropping the anchor: "setup.htm#bus" gives the manual's
// folder followed by "setup.htm". The two are joined as they are, so Folder() must end with a
// separator. A name that is empty or holds "/" or ":" gives an empty path, which ShowPage reports
// as not found.
std::string CHelpWindow::PagePath(const std::string& page) const {
    const std::string file = page.substr(0, page.find('#'));
    if (file.empty() || file.find('/') != std::string::npos || file.find(':') != std::string::npos) return {};
    return manual_.Folder() + file;
}

// Checks the file before anything changes, so a missing page leaves the window, its page and its
// tab as they were and returns false. The message belongs to the parent while this window is not
// yet visible.
bool CHelpWindow::ShowPage(const std::string& page, Tab tab) {
    const std::string path = PagePath(page);
    if (path.empty() || !plat::FileExists(path)) {
        uikit::MessageBox("The help page cannot be found:\n" + (path.empty() ? page : path), {}, uikit::MB_ICONERROR,
                          isVisible() ? this : parentWidget());
        return false;
    }
    QUrl url = QUrl::fromLocalFile(Q(path));
    if (const std::size_t hash = page.find('#'); hash != std::string::npos) url.setFragment(Q(page.substr(hash + 1)));
    // A page already shown is not loaded again. It is only scrolled to its anchor, since the user
    // may have moved away from it; without an anchor the position stays.
    if (browser_->source() != url) browser_->setSource(url);
    else if (url.hasFragment()) browser_->scrollToAnchor(url.fragment());
    tabs_->setCurrentIndex(static_cast<int>(tab));
    show();
    raise();
    activateWindow();
    switch (tab) {
    case Tab::Index: indexEdit_->setFocus(); break;
    case Tab::Search: searchEdit_->setFocus(); break;
    case Tab::Contents: contents_->setFocus(); break;
    }
    return true;
}

// The bare file name without the anchor, or an empty string before the first page.
std::string CHelpWindow::CurrentFile() const {
    const QUrl source = browser_->source();
    return source.isEmpty() ? std::string() : QFileInfo(source.toLocalFile()).fileName().toStdString();
}

// Web and mail links are only reported, not opened. Other links are resolved against the current
// page and turned back into a page name: "trigger.htm#edge" on a page of the manual becomes file
// "trigger.htm" plus anchor "edge", and a link of just "#edge" stays on the same file.
void CHelpWindow::OnLink(const QUrl& url) {
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
        url.scheme() == QLatin1String("mailto")) {
        uikit::MessageBox("The help opens no addresses outside the program:\n" + url.toString().toStdString(), {},
                          uikit::MB_ICONINFORMATION, this);
        return;
    }
    const QUrl resolved = browser_->source().resolved(url);
    const QFileInfo target(resolved.toLocalFile());
    std::string page = target.fileName().toStdString();
    // The file name alone would look like a page of the manual, so for a target elsewhere the
    // whole address is kept. Its "/" or ":" makes PagePath refuse it, and the message shows where
    // the link led.
    if (!resolved.isLocalFile() || target.absolutePath() != QDir(Q(manual_.Folder())).absolutePath())
        page = url.toString(QUrl::RemoveFragment).toStdString();   // leaves the help folder: reported as missing
    if (resolved.hasFragment()) page += "#" + resolved.fragment().toStdString();
    ShowPage(page, static_cast<Tab>(tabs_->currentIndex()));
}

// Entries without a page, such as plain headings, do nothing. The tab the user works in stays in
// front.
void CHelpWindow::OpenItemPage(const QString& page) {
    if (!page.isEmpty()) ShowPage(page.toStdString(), static_cast<Tab>(tabs_->currentIndex()));
}

void CHelpWindow::FillContents() {
    contents_->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const app::HelpContentsEntry& entry : manual_.Contents()) {
        // The stack holds the open ancestors, one per level. For levels 1, 2, 2, 1 the second
        // entry goes under the first, the third pops the second and joins it under the first, and
        // the last empties the stack and starts a new top item. Levels below 1 count as 1, which
        // keeps the loop from popping an empty stack.
        const std::size_t level = static_cast<std::size_t>(std::max(1, entry.level));
        while (parents.size() >= level) parents.pop_back();
        auto* item = parents.empty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.back());
        item->setText(0, Q(entry.title));
        item->setData(0, kPageRole, Q(entry.page));
        item->setToolTip(0, Q(entry.title));
        parents.push_back(item);
    }
    contents_->expandAll();
    // The tree's column shows its longest title without eliding.
    contents_->resizeColumnToContents(0);
    // Adding the tabs to the splitter made it their parent. The panel is only ever widened: with
    // 300 wanted, sizes of 250 and 750 become 300 and 750, while a panel already wide enough keeps
    // the user's setting.
    if (auto* splitter = qobject_cast<QSplitter*>(tabs_->parentWidget())) {
        const int wanted = contents_->columnWidth(0) + 2 * contents_->frameWidth() + 24;
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes[0] < wanted) splitter->setSizes({wanted, std::max(sizes[1], wanted * 2)});
    }
}

void CHelpWindow::FillIndex() {
    indexList_->clear();
    const std::vector<app::HelpIndexEntry> index = manual_.Index();
    for (std::size_t i = 0; i < index.size(); ++i) {
        const auto same = [&](std::size_t j) {
            return QString::compare(Q(index[j].keyword), Q(index[i].keyword), Qt::CaseInsensitive) == 0;
        };
        // Only the neighbours are compared, so equal keywords must stand next to each other in the
        // index. Two entries "Trigger" are then both shown with their page title, while a keyword
        // that occurs once stays plain.
        const bool shared = (i > 0 && same(i - 1)) || (i + 1 < index.size() && same(i + 1));
        QString text = Q(index[i].keyword);
        if (shared) text += QStringLiteral(" - ") + Q(index[i].pageTitle);
        auto* item = new QListWidgetItem(text, indexList_);
        item->setData(kPageRole, Q(index[i].page));
    }
}

// Selects the first row that starts with the typed text, in any case, and scrolls it to the top.
// Without a match the old selection stays. Empty text is skipped because every row would match it
// and the list would jump to its start.
void CHelpWindow::OnIndexTyped(const QString& text) {
    if (text.isEmpty()) return;
    for (int i = 0; i < indexList_->count(); ++i)
        if (indexList_->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            indexList_->setCurrentRow(i);
            indexList_->scrollToItem(indexList_->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
}

// The old hits are cleared first, so a blank query leaves an empty list with the prompt below it
// and the manual is not searched.
void CHelpWindow::RunSearch() {
    searchList_->clear();
    const std::string query = searchEdit_->text().trimmed().toStdString();
    if (query.empty()) {
        searchStatus_->setText(QStringLiteral("Type in the word(s) to search for."));
        return;
    }
    const std::vector<app::HelpSearchHit> hits = manual_.Search(query);
    for (const app::HelpSearchHit& hit : hits) {
        auto* item = new QListWidgetItem(Q(hit.title), searchList_);
        item->setData(kPageRole, Q(hit.page));
    }
    if (hits.empty()) {
        searchStatus_->setText(QStringLiteral("No topics found."));
    } else {
        searchStatus_->setText(QStringLiteral("%1 topic(s) found.").arg(hits.size()));
        // With the first hit selected, the Display button works at once, as it opens the current
        // row.
        searchList_->setCurrentRow(0);
    }
}

// Selects the first entry whose page lies in the given file, ignoring anchors, so of several
// entries for one file the topmost is marked. Setting the current item raises neither the click
// nor the activation signal, so the page is not opened again. Without a match the selection stays.
void CHelpWindow::SelectContentsEntry(const QString& file) {
    for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
        const QString page = (*it)->data(0, kPageRole).toString();
        if (page.section(QLatin1Char('#'), 0, 0) == file) {
            contents_->setCurrentItem(*it);
            return;
        }
    }
}
