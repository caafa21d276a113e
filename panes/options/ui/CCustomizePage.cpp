/*
 * Holds the title, group, id and tooltip of an options page, plus the store, key and applier that
 * derived pages use after SetSection; the store pointer is borrowed.
 */
#include "panes/options/ui/CCustomizePage.h"

CCustomizePage::CCustomizePage(const QString& title, const QString& group, int id, const QString& tooltip,
                               bool offersApply)
    : title_(title), group_(group), id_(id), tooltip_(tooltip), offersApply_(offersApply)
{
    setObjectName(title);
}

void CCustomizePage::SetSection(plat::SettingsStore* store, const std::string& key, std::function<void()> applier)
{
    store_ = store;
    key_ = key;
    applier_ = std::move(applier);
}
