#pragma once
// Cell types that the kit grids register only to mark cells: binary and
// hexadecimal choice lists and hexadecimal cells. They behave exactly like
// the types they derive from; the owning grid tells them apart by type
// (dynamic_cast, or the helpers below).

#include "uikit/GridCellType.h"
#include "uikit/GridDropListType.h"

namespace uikit {

class CUGBinDropListType : public GridDropListType {};

class CUGHexDropListType : public GridDropListType {};

class CUGHexType : public GridCellType {};

inline bool IsBinDropList(const GridCellType* type) { return dynamic_cast<const CUGBinDropListType*>(type) != nullptr; }
inline bool IsHexDropList(const GridCellType* type) { return dynamic_cast<const CUGHexDropListType*>(type) != nullptr; }
inline bool IsHexCell(const GridCellType* type) { return dynamic_cast<const CUGHexType*>(type) != nullptr; }

} // namespace uikit
