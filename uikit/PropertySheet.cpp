/*
 * Shows pages on tabs and lets the active one refuse to be left. Until the first show, page
 * choices are only remembered; showEvent then restores the stored state, selects the page, and
 * calls OnInitDialog before the page's OnSetActive. Later tab changes go through OnTabChanged,
 * which checks with the old page before telling the new one. The switching_ flag marks tab changes
 * made by the sheet itself, so that they don't count as the user's.
 */
#include "uikit/PropertySheet.h"

#include "platform/SettingsStore.h"
#include "uikit/PropertyPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace uikit {

namespace {
constexpr const char* kPlacementValue = "WindowPlacement";
constexpr const char* kPageValue = "ActivePage";
} // namespace

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), firstPage_(firstPage) {
    setWindowTitle(caption);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    apply_ = new QPushButton(QStringLiteral("&Apply"), this);
    apply_->setObjectName(QStringLiteral("Apply"));
    apply_->hide();
    row->addWidget(ok_);
    row->addWidget(cancel_);
    row->addWidget(apply_);
    layout->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, &PropertySheet::accept);
    connect(cancel_, &QPushButton::clicked, this, &PropertySheet::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::OnTabChanged);
}

void PropertySheet::AddPage(PropertyPage* page) {
    page->sheet_ = this;
    pages_.push_back(page);
    // Adding the first tab makes it current and emits currentChanged, which must not count as a
    // page change.
    switching_ = true;
    tabs_->addTab(page, page->Title());
    switching_ = false;
}

PropertyPage* PropertySheet::Page(int index) const {
    return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int PropertySheet::GetActiveIndex() const { return tabs_->currentIndex(); }

bool PropertySheet::SetActivePage(int index) {
    if (!Page(index)) return false;
    // Before the first show the index is only noted, and a valid page from the settings still
    // overrides it.
    if (!initialised_) {
        firstPage_ = index;
        return true;
    }
    tabs_->setCurrentIndex(index);
    // The old page may refuse during the call above: going from 0 to 2, OnTabChanged then puts the
    // tabs back to 0 and this returns false.
    return tabs_->currentIndex() == index;
}

void PropertySheet::SetStateKey(plat::SettingsStore& store, std::string key) {
    store_ = &store;
    key_ = std::move(key);
}

void PropertySheet::ShowApplyButton(const QString& text) {
    apply_->setText(text);
    apply_->show();
}

void PropertySheet::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        int page = firstPage_;
        if (store_) {
            if (auto geometry = store_->GetBinary(key_, kPlacementValue))
                restoreGeometry(QByteArray(reinterpret_cast<const char*>(geometry->data()), static_cast<int>(geometry->size())));
            // A stored index counts only if that page exists now; with 3 pages a stored 5 is
            // ignored and firstPage_ is used.
            if (auto stored = store_->GetDword(key_, kPageValue); stored && Page(static_cast<int>(*stored)))
                page = static_cast<int>(*stored);
        }
        if (!Page(page)) page = 0;
        switching_ = true;
        tabs_->setCurrentIndex(page);
        switching_ = false;
        current_ = tabs_->currentIndex();
        OnInitDialog();
        if (PropertyPage* active = Page(current_)) active->OnSetActive();
    }
    QDialog::showEvent(event);
}

void PropertySheet::OnTabChanged(int index) {
    if (switching_ || !initialised_ || index == current_) return;
    if (PropertyPage* old = Page(current_); old && !old->OnKillActive()) {
        // Going back emits currentChanged again; the flag keeps the pages from being asked or told
        // a second time.
        switching_ = true;
        tabs_->setCurrentIndex(current_);
        switching_ = false;
        return;
    }
    current_ = index;
    if (PropertyPage* page = Page(index)) page->OnSetActive();
}

void PropertySheet::accept() {
    // Only OK asks the page. Cancel goes through reject, so a page with bad input can't hold the
    // sheet open.
    if (PropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return;
    QDialog::accept();
}

void PropertySheet::done(int result) {
    // Both accept and reject end here, so size and page are saved after Cancel too.
    SaveState();
    QDialog::done(result);
}

void PropertySheet::SaveState() {
    // A sheet that was never shown has restored nothing, and saving would overwrite the stored
    // state with its defaults.
    if (!store_ || !initialised_) return;
    const QByteArray geometry = saveGeometry();
    store_->SetBinary(key_, kPlacementValue, geometry.constData(), static_cast<std::size_t>(geometry.size()));
    // Without pages the index is -1, which is stored as 0.
    store_->SetDword(key_, kPageValue, static_cast<std::uint32_t>(std::max(0, GetActiveIndex())));
}

} // namespace uikit
