#include "panes/options/ui/CCustomizePage.h"

CCustomizePage::CCustomizePage(const QString& title, const QString& group, int id, const QString& tooltip,
                               bool offersApply)
    : title_(title), group_(group), id_(id), tooltip_(tooltip), offersApply_(offersApply)
{
    setObjectName(title);
}
