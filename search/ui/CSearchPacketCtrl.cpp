#include "search/ui/CSearchPacketCtrl.h"

#include "grid/CPCCell.h"
#include "grid/ErrorBeep.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/SearchPacketRules.h"
#include "setup/PacketEventRules.h"
#include "uikit/GridBitmaps.h"
#include "uikit/MessageBox.h"

#include <algorithm>

using grid::CPCCell;

namespace {

constexpr int kPlainType = 0;
constexpr int kArrowType = 3;
constexpr std::uint32_t kCheckBoxStyle = 4096;

std::string Trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

} // namespace

CSearchPacketCtrl::CSearchPacketCtrl(QWidget* parent) : grid::CPacketEditorCtrl(parent)
{
    for (int id : {uikit::kBitmapPacketTlp, uikit::kBitmapPacketDllp, uikit::kBitmapPacketPlp, uikit::kBitmapPacketLink,
                   uikit::kBitmapPacketOther})
        classBitmaps_.push_back(LoadBitmapResource(id));
    EnableMultipleSelection(true);
    SetUniformLineHeight(false);
}

void CSearchPacketCtrl::Message(const std::string& text)
{
    if (message_)
        message_(text);
    else
        uikit::MessageBox(text, {}, uikit::MB_OK, this);
}

void CSearchPacketCtrl::BuildRow(std::int32_t row)
{
    CSearchEventPattern* p = setup_ ? setup_->GetPattern(row) : nullptr;
    if (!p)
        return;
    SetRowColumnCount(std::max(p->GetFieldCount(), 2), row, false);
    for (int c = 1; c < p->GetFieldCount(); ++c) {
        CSearchField* f = p->GetField(c);
        CPCCell cell;
        FetchCell(c, row, &cell);
        cell.SetAlignment(1);
        cell.SetLabelText(setup_->ExpandExtFieldName(f->GetName()));
        cell.SetText(f->GetText(0));
        if (f->GetOptionWord() == 0) {
            cell.SetCellType(kPlainType);
            cell.SetCellTypeEx(setup::kReadOnlyMark);
        } else if (c == 1) {
            const std::uint32_t arrow = setup::DirectionFlagsOf(f->GetText(0));
            cell.SetCellType(kArrowType);
            cell.SetCellTypeEx((arrow ? arrow : setup::kDirBoth) | setup::kSpinMark);
        } else {
            cell.SetCellType(kPlainType);
            const std::string mask = searchpacket::EditMaskOf(*f, f->GetText(0));
            if (!mask.empty())
                cell.SetMask(setup::GridEditMaskOf(mask));
        }
        StoreCell(c, row, &cell);
    }
    CPCCell head;
    FetchCell(0, row, &head);
    head.SetCellType(kCheckBoxType);
    head.SetCellTypeEx(kCheckBoxStyle);
    head.SetAlignment(1);
    head.SetNumber(p->IsEnabled() ? 1 : 0);
    head.SetLabelText(p->GetName() + (p->IsAllDontCare() ? "" : "*"));
    const CModelDefinition* model = setup_->GetModelDefinition();
    const std::string typeName = model ? model->GetPacketTypeName(p->GetPacketType(), 0) : std::string();
    head.SetMask(typeName);
    const int image = setup::RowBitmapOf(typeName);
    const std::size_t slot = image < 3 ? std::size_t(image) : 4;
    if (slot < classBitmaps_.size())
        if (const QPixmap* bitmap = GetRegisteredBitmap(classBitmaps_[slot]))
            head.SetBitmapRaw(bitmap);
    StoreCell(0, row, &head);
}

void CSearchPacketCtrl::Fill()
{
    const int count = setup_ ? setup_->GetPatternCount() : 0;
    SetRowCount(count, false);
    for (std::int32_t r = 0; r < count; ++r)
        BuildRow(r);
    RefreshAll();
}

bool CSearchPacketCtrl::IsRowChecked(std::int32_t row)
{
    CPCCell cell;
    if (row < 0 || row >= GetRowCount() || FetchCell(0, row, &cell) != 0)
        return false;
    return cell.GetNumberValue() != 0;
}

void CSearchPacketCtrl::OnCheckRow(std::int32_t row, bool checked)
{
    if (!setup_)
        return;
    std::string message;
    searchpacket::SetPatternChecked(*setup_, row, checked, maxPatterns_, &message);
    // Every row's check box shows its pattern's enabled flag.
    for (std::int32_t r = 0; r < GetRowCount(); ++r) {
        CPCCell cell;
        FetchCell(0, r, &cell);
        cell.SetNumber(setup_->GetPattern(r) && setup_->IsPatternEnabled(r) ? 1 : 0);
        StoreCell(0, r, &cell);
    }
    RefreshAll();
    if (!message.empty())
        Message(message);
}

int CSearchPacketCtrl::OnCellTypeEvent(int typeIndex, int col, std::int32_t row, int code, long long)
{
    if (typeIndex == kCheckBoxType && col == 0 && code == kCheckNotify) {
        OnCheckRow(row, IsRowChecked(row));
        return 0;
    }
    return 1;
}

void CSearchPacketCtrl::OnGridChar(QChar* character, int handled)
{
    const int col = CurrentCol();
    const std::int32_t row = CurrentRow();
    CSearchField* f = setup_ ? setup_->GetField(row, col) : nullptr;
    if (handled || !character || !f || col < 2 || !f->GetFieldDefinition(0))
        return;
    const int kind = f->GetDisplayKind();
    const std::uint32_t flags = f->GetFieldDefinition(0)->GetFlags();
    const bool readOnly = f->GetOptionWord() == 0;
    const bool bang = character->unicode() == u'!';
    if (kind == kKindMnemonic || kind == kKindMnemonicBin || kind == kKindMnemonicHex) {
        if (bang && (flags & 0x80) && !readOnly) {
            if (searchpacket::ToggleFieldNegation(*setup_, row, col)) {
                BuildRow(row);
                RefreshAll();
            }
            return;
        }
        if (readOnly || !(flags & 0x2000))
            grid::ErrorBeep(0);
        return;
    }
    if (readOnly || (bang && (flags & 0x20000)))
        grid::ErrorBeep(0);
}

int CSearchPacketCtrl::OnEndEdit(int col, std::int32_t row, grid::CPCEditBase*, const std::string& text, int* cancel)
{
    return FinishEdit(col, row, text, cancel && *cancel);
}

int CSearchPacketCtrl::FinishEdit(int col, std::int32_t row, const std::string& text, bool cancelled)
{
    CSearchEventPattern* p = setup_ ? setup_->GetPattern(row) : nullptr;
    CSearchField* f = p ? p->GetField(col) : nullptr;
    if (!f || col >= GetRowColumnCount(row))
        return 0;
    if (cancelled) {
        BuildRow(row);
        return 1;
    }
    const int result = f->ParseText(text);
    if (result == -3) {
        Message("Illegal don't care pattern!");
        return 0;
    }
    if (result == -2) {
        Message("High value less than Low value in range!");
        return 0;
    }
    if (result != 0)
        return 0;
    const CFieldDefinition* d = f->GetFieldDefinition(0);
    const CModelDefinition* model = setup_->GetModelDefinition();
    if (d && (d->GetFlags() & 4) && model) {
        const int type = searchpacket::PacketTypeOfField(*model, p->GetPacketType(), *f);
        if (type != p->GetPacketType() && searchpacket::ChangePacketType(*setup_, row, type, col)) {
            EnablePainting(false);
            BuildRow(row);
            EnablePainting(true);
            RefreshAll();
            return 1;
        }
    }
    p->PropagateField(col);
    BuildRow(row);
    RefreshAll();
    return 1;
}

bool CSearchPacketCtrl::InsertEvent(const std::string& name, int packetClass, bool after)
{
    if (!setup_)
        return false;
    const std::string trimmed = Trimmed(name);
    if (trimmed.empty()) {
        Message("An event name must at least contain one character");
        return false;
    }
    std::int32_t at = std::max<std::int32_t>(CurrentRow(), 0);
    if (after && GetRowCount() > 0)
        ++at;
    at = std::min<std::int32_t>(at, setup_->GetPatternCount());
    if (!setup_->InsertPattern(at, trimmed, searchpacket::InsertEventPacketType(packetClass))) {
        Message("Cannot insert a new event named\n\n" + trimmed + ",\n\nsince an event with the same name exists");
        return false;
    }
    EnablePainting(false);
    ClearSelection();
    if (at >= GetRowCount())
        AppendRow();
    else
        InsertRowAt(at);
    BuildRow(at);
    SelectionFollowsColumn();
    EnablePainting(true);
    RefreshAll();
    return true;
}

void CSearchPacketCtrl::OnDeleteEvents()
{
    if (!setup_)
        return;
    const auto rows = GetSelectedRows();
    EnablePainting(false);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const std::int32_t row = *it;
        const auto messages = searchpacket::DeleteEvents(*setup_, {row});
        if (messages.empty())
            DeleteRowAt(row);
        for (const std::string& m : messages)
            Message(m);
    }
    EnableMultipleSelection(false);
    EnableMultipleSelection(true);
    EnablePainting(true);
    RefreshAll();
}

std::string CSearchPacketCtrl::FieldName(int col, std::int32_t row)
{
    CSearchField* f = setup_ ? setup_->GetField(row, col) : nullptr;
    return f ? setup_->ExpandExtFieldName(f->GetName()) : std::string();
}

std::string CSearchPacketCtrl::FieldCopyText(int col, std::int32_t row)
{
    if (col == 0 && setup_ && setup_->GetPattern(row))
        return setup_->GetPatternName(row);
    CSearchField* f = setup_ ? setup_->GetField(row, col) : nullptr;
    return f ? f->GetText(0) : std::string();
}
