#pragma once
// One page of the options dialog: its title, group, id (also of its tooltip
// string) and whether it offers "Apply". The dialog sets a page up the first
// time it is shown after the dialog opened, runs its apply step on "Apply"
// and its close handler on OK and Cancel.

#include <QWidget>

#include <functional>
#include <string>

namespace plat { class SettingsStore; }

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

    // Where the page keeps its settings (an empty key: neither read, stored
    // nor applied at initialisation) and what pushes them to the windows.
    void SetSection(plat::SettingsStore* store, const std::string& key, std::function<void()> applier);
    bool HasSection() const { return store_ && !key_.empty(); }
    plat::SettingsStore& Store() const { return *store_; }
    const std::string& Key() const { return key_; }
    void RunApplier() const
    {
        if (applier_)
            applier_();
    }

private:
    plat::SettingsStore* store_ = nullptr;
    std::string key_;
    std::function<void()> applier_;
    QString title_;
    QString group_;
    int id_;
    QString tooltip_;
    bool offersApply_;
};
