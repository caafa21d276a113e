#pragma once
// One cell of the kit grid as the grid fetches it for painting: text or
// number, colours, alignment, font, cell type and its style bits, a caller's
// parameter and a read-only flag. Each property has a bit that says whether
// it is set; merging copies only the set ones.

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>

namespace uikit {

class GridCell {
public:
    enum : std::uint32_t {
        kText = 0x1, kNumber = 0x2, kTextColor = 0x4, kBackColor = 0x8, kAlignment = 0x10, kCellType = 0x20,
        kCellTypeEx = 0x40, kFont = 0x80, kParam = 0x100, kReadOnly = 0x200, kLabel = 0x400, kBorder = 0x800,
        kHTextColor = 0x1000, kHBackColor = 0x2000,
    };

    void ClearAll() { *this = GridCell(); }
    std::uint32_t GetPropertyFlags() const { return flags_; }
    bool IsPropertySet(std::uint32_t mask) const { return (flags_ & mask) != 0; }

    void SetText(const QString& text) { text_ = text; flags_ = (flags_ | kText) & ~kNumber; }
    QString GetText() const;
    void SetNumber(double number, int decimals = -1);
    double GetNumber() const;
    void SetLabelText(const QString& text) { label_ = text; flags_ |= kLabel; }
    QString GetLabelText() const { return label_; }
    void SetTextColor(const QColor& color) { textColor_ = color; flags_ |= kTextColor; }
    QColor GetTextColor() const;
    void SetBackColor(const QColor& color) { backColor_ = color; flags_ |= kBackColor; }
    QColor GetBackColor() const;
    void SetHTextColor(const QColor& color) { hTextColor_ = color; flags_ |= kHTextColor; }
    QColor GetHTextColor() const;
    void SetHBackColor(const QColor& color) { hBackColor_ = color; flags_ |= kHBackColor; }
    QColor GetHBackColor() const;
    // Qt alignment flags; left and vertically centred by default.
    void SetAlignment(int alignment) { alignment_ = alignment; flags_ |= kAlignment; }
    int GetAlignment() const { return IsPropertySet(kAlignment) ? alignment_ : int(Qt::AlignLeft | Qt::AlignVCenter); }
    void SetCellType(int index) { cellType_ = index; flags_ |= kCellType; }
    int GetCellType() const { return IsPropertySet(kCellType) ? cellType_ : 0; }
    void SetCellTypeEx(std::uint32_t style) { cellTypeEx_ = style; flags_ |= kCellTypeEx; }
    std::uint32_t GetCellTypeEx() const { return IsPropertySet(kCellTypeEx) ? cellTypeEx_ : 0; }
    void SetFont(const QFont& font) { font_ = font; flags_ |= kFont; }
    const QFont* GetFont() const { return IsPropertySet(kFont) ? &font_ : nullptr; }
    void SetParam(long long param) { param_ = param; flags_ |= kParam; }
    long long GetParam() const { return param_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; flags_ |= kReadOnly; }
    bool GetReadOnly() const { return IsPropertySet(kReadOnly) && readOnly_; }
    // Border lines drawn on the right and bottom edges (1 each); 0 none.
    void SetBorder(int border) { border_ = border; flags_ |= kBorder; }
    int GetBorder() const { return IsPropertySet(kBorder) ? border_ : 3; }

    // Copies the properties set in source over this cell's.
    void AddInfoFrom(const GridCell& source);

private:
    std::uint32_t flags_ = 0;
    QString text_;
    QString label_;
    double number_ = 0;
    int decimals_ = -1;
    QColor textColor_, backColor_, hTextColor_, hBackColor_;
    int alignment_ = 0;
    int cellType_ = 0;
    std::uint32_t cellTypeEx_ = 0;
    QFont font_;
    long long param_ = 0;
    bool readOnly_ = false;
    int border_ = 3;
};

} // namespace uikit
