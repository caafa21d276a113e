/*
 * Adapts the general event grid to a statistics setup. The base class does the editing; the
 * overrides here answer its questions from the owning page, which supplies the events and the
 * model and takes the modified mark. A change of the events goes back through the page to the
 * counter pages. Page, model and host may each be null, and the answer is then null or nothing
 * happens.
 */
#include "statistics/ui/CStatisticsEventGrid.h"

#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "setup/ui/SetupDocHost.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "uikit/GridCell.h"

#include <QFontMetrics>

CStatisticsEventGrid::CStatisticsEventGrid(CStatisticsEventView* page, QWidget* parent)
    : CEventGrid(page, parent), page_(page)
{
}

CEventPatternInterface* CStatisticsEventGrid::Events() const { return page_ ? page_->Events() : nullptr; }

void CStatisticsEventGrid::SetModified()
{
    if (page_)
        page_->SetModified();
}

void CStatisticsEventGrid::OnEventsChanged(std::int32_t)
{
    if (page_)
        page_->RefreshCounterPages();
}

std::string CStatisticsEventGrid::EventInUseMessage(const std::string& name) const
{
    return plat::Format("Cannot delete event %s because it is used by the counter event expressions!", name.c_str());
}

std::string CStatisticsEventGrid::FieldRequiredMessage(const std::string& name) const
{
    return plat::Format("Cannot delete field %s because it is always required by the event!", name.c_str());
}

const CFieldDefinitionArray* CStatisticsEventGrid::AvailableFieldDefinitions() const
{
    CModelDefinition* model = page_ ? page_->Model() : nullptr;
    return model ? model->GetFieldDefinitions(0, 0, 0) : nullptr;
}

setupui::EventNameRules CStatisticsEventGrid::NameRules() const { return {false, false, "because"}; }

const CAddrMnemonicArray* CStatisticsEventGrid::Mnemonics() const
{
    ISetupDocHost* host = ISetupDocHost::Get();
    return host ? host->GetAddrMnemonics() : nullptr;
}

int CStatisticsEventGrid::OnCanColSwap(int fromCol, int toCol)
{
    // 0 refuses the move; with the option on, the base class still decides which columns may
    // change places.
    return swapping_ ? CEventGrid::OnCanColSwap(fromCol, toCol) : 0;
}

void CStatisticsEventGrid::FitRowHeightToFont()
{
    // A sample box 15 pixels high gives rows of 19. Above 1024 both heights stay as they were.
    const int height = QFontMetrics(font()).boundingRect(QStringLiteral("Wj")).height() + 4;
    if (height > 1024)
        return;
    SetDefRowHeight(height);
    // Row -1 is the heading, which the default row height does not cover.
    SetTH_RowHeight(-1, height);
}

void CStatisticsEventGrid::OnGetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    // The base fills the cell first, so that the border removed here stays removed. Headings have
    // a negative column or row and keep theirs.
    CEventGrid::OnGetCell(col, row, cell);
    if (!showGrid_ && col >= 0 && row >= 0)
        cell->SetBorder(0);
}
