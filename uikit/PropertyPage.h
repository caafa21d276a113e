#pragma once
// One page of a property sheet. The sheet tells a page when it becomes the
// active page and asks it when it is left (page change or OK).

#include <QWidget>

namespace uikit {

class PropertySheet;

class PropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPage(const QString& title, QWidget* parent = nullptr);

    QString Title() const { return title_; }
    PropertySheet* Sheet() const { return sheet_; }

    // The page became the active page.
    virtual void OnSetActive() {}
    // The page is left; false keeps it active.
    virtual bool OnKillActive() { return true; }

private:
    friend class PropertySheet;
    QString title_;
    PropertySheet* sheet_ = nullptr;
};

} // namespace uikit
