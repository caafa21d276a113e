// The search and filter sheet.

#include "search/ui/CSearchPropSheet.h"

#include "appbase/FrameServices.h"
#include "search/ui/CSearchPacketPropPg.h"

#include <QCloseEvent>
#include <QPushButton>

// Builds a modeless window with a field page and a packet page, wires their signals and carries
// the search direction and wrap setting from one page to the other. Each page announces its
// activation; the sheet then copies those settings from the page being left and shows the entered
// page's title. The packetActive_ flag records that the packet page was entered last. Rebinding,
// unbinding and pattern files go through the field page alone.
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
    // The packet-type page is bound to link traces only: a bus-cycle trace
    // view leaves it disabled, "Not Supported for Current Bus".
    const bool packetSupported = host.linkTrace;
    // The host is moved away here, so linkTrace has to be read before this line.
    fieldPage_ = new CSearchPropPg(std::move(host), this);
    packetPage_ = new CSearchPacketPropPg(nullptr, nullptr, packetSupported, this);
    AddPage(fieldPage_);
    AddPage(packetPage_);
    connect(fieldPage_, &CSearchPropPg::TitleChanged, this, [this](const QString& title) {
        if (GetActivePage() != packetPage_)
            setWindowTitle(title);
    });
    connect(packetPage_->TypePage(), &CSearchPacketTypePage::titleChanged, this, [this](const QString& title) {
        if (GetActivePage() == packetPage_)
            setWindowTitle(title);
    });
    connect(fieldPage_, &CSearchPropPg::Activated, this, [this] { SyncToFieldPage(); });
    connect(packetPage_, &CSearchPacketPropPg::Activated, this, [this] { SyncToPacketPage(); });
    connect(fieldPage_, &CSearchPropPg::CloseRequested, this, &QWidget::close);
    // Binding comes after the connections, so a signal raised during it already reaches the sheet.
    fieldPage_->Bind();
}

void CSearchPropSheet::Rebind(CSearchSheetHost host)
{
    // The page is deactivated while it still holds the old host; after SetHost the same call would
    // meet the new one.
    fieldPage_->OnKillActive();
    fieldPage_->SetHost(std::move(host));
    fieldPage_->Bind();
}

void CSearchPropSheet::Unbind()
{
    fieldPage_->OnKillActive();
    fieldPage_->Unbind();
}

void CSearchPropSheet::SyncToFieldPage()
{
    // Without this test the first activation would overwrite the field page's direction and wrap
    // with those of a packet page that was never entered.
    if (!packetActive_)
        return;   // shown first: nothing is left
    packetActive_ = false;
    CSearchPacketTypePage* from = packetPage_->TypePage();
    fieldPage_->SetDirection(from->IsUpSelected() ? 1 : 0);
    fieldPage_->SetWrap(from->GetWrap());
    setWindowTitle(QString::fromStdString(fieldPage_->TitleText()));
}

void CSearchPropSheet::SyncToPacketPage()
{
    packetActive_ = true;
    CSearchPacketTypePage* to = packetPage_->TypePage();
    to->SetDirection(fieldPage_->IsUpSelected() ? 1 : 0);
    to->SetWrap(fieldPage_->GetWrap());
    setWindowTitle(QString::fromStdString(packetPage_->TitleText()));
}

bool CSearchPropSheet::LoadPatternFile(const std::string& path)
{
    // One read serves the sheet's pages: the field page reads and rebinds.
    return fieldPage_->LoadPatternFile(path);
}

void CSearchPropSheet::closeEvent(QCloseEvent* event)
{
    // Sent before the base class handles the event: WA_DeleteOnClose deletes the sheet once the
    // close is accepted, and a directly connected receiver can still use it here.
    emit Closed();
    uikit::PropertySheet::closeEvent(event);
}

bool CSearchPropSheet::OverwriteIndicator(bool* on) const
{
    CSearchPacketCtrl* editor = fieldPage_->PacketEditor();
    QWidget* focus = focusWidget();
    // The focus may be on the editor itself or on a child of it. On this path *on is left
    // unwritten.
    if (!isActiveWindow() || editor->isHidden() || !focus || (focus != editor && !editor->isAncestorOf(focus)))
        return false;
    if (on)
        *on = editor->IsOverwriteIndicatorOn();
    return true;
}
