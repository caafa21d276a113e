#pragma once
// One page of the options dialog: its title, group, id (also of its tooltip
// string) and whether it offers "Apply". The dialog sets a page up the first
// time it is shown after the dialog opened, runs its apply step on "Apply"
// and its close handler on OK and Cancel.

#include <QWidget>

class CCustomizePage : public QWidget {
    Q_OBJECT
public:
    CCustomizePage(const QString& title, const QString& group, int id, const QString& tooltip, bool offersApply);

    QString Title() const { return title_; }
    QString Group() const { return group_; }
    int Id() const { return id_; }
    QString Tooltip() const { return tooltip_; }
    bool OffersApply() const { return offersApply_; }

    // Fills the controls from the settings.
    virtual void OnPageSetup() {}
    // Reads the controls and pushes the settings out; false keeps the page open.
    virtual bool ApplyStep() { return true; }
    // OK (ok true) or Cancel; false on OK keeps the dialog open on the page.
    virtual bool OnClosePage(bool ok) = 0;

private:
    QString title_;
    QString group_;
    int id_;
    QString tooltip_;
    bool offersApply_;
};
