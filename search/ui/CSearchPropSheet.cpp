// The search and filter sheet.

#include "search/ui/CSearchPropSheet.h"

#include "appbase/FrameServices.h"

#include <QCloseEvent>
#include <QPushButton>

CSearchPropSheet::CSearchPropSheet(CSearchSheetHost host, QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("Search and Filter Patterns"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlag(Qt::Tool);
    OkButton()->hide();
    CancelButton()->hide();
    // The sheet's placement and active page under "SearchsPropertySheet".
    appbase::IFrameServices& services = appbase::FrameServices();
    if (plat::SettingsStore* store = services.GetProfileStore())
        SetStateKey(*store, services.GetProfileSectionKey("SearchsPropertySheet"));
    fieldPage_ = new CSearchPropPg(std::move(host), this);
    // (The packet-type page is added here after the field page.)
    AddPage(fieldPage_);
    connect(fieldPage_, &CSearchPropPg::TitleChanged, this, [this](const QString& title) { setWindowTitle(title); });
    connect(fieldPage_, &CSearchPropPg::CloseRequested, this, &QWidget::close);
    fieldPage_->Bind();
}

void CSearchPropSheet::Rebind(CSearchSheetHost host)
{
    fieldPage_->OnKillActive();
    fieldPage_->SetHost(std::move(host));
    fieldPage_->Bind();
}

void CSearchPropSheet::Unbind()
{
    fieldPage_->OnKillActive();
    fieldPage_->Unbind();
}

bool CSearchPropSheet::LoadPatternFile(const std::string& path)
{
    // One read serves the sheet's pages: the field page reads and rebinds.
    return fieldPage_->LoadPatternFile(path);
}

void CSearchPropSheet::closeEvent(QCloseEvent* event)
{
    emit Closed();
    uikit::PropertySheet::closeEvent(event);
}
