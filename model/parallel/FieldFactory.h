#pragma once
// Creates a field definition of class T and runs the Init of its display
// kind with a field-set item: binary and hexadecimal kinds take flags,
// name, description and positions, mnemonic kinds also the named values,
// decimal kinds an (empty) second description.

#include "model/CDecFieldDefinition.h"
#include "model/CMnemonicBinFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CMnemonicHexFieldDefinition.h"
#include "model/parallel/ParallelFieldSet.h"

#include <memory>
#include <type_traits>

namespace fieldset {

template <class T>
CFieldDefinition* Make(const Item& it, const CMnemonicFieldValueArray& mnemonics)
{
    auto d = std::make_unique<T>();
    if constexpr (std::is_base_of_v<CMnemonicFieldDefinition, T> || std::is_base_of_v<CMnemonicHexFieldDefinition, T> ||
                  std::is_base_of_v<CMnemonicBinFieldDefinition, T>)
        d->Init(it.flags, it.name, it.description, it.bits, mnemonics);
    else if constexpr (std::is_base_of_v<CDecFieldDefinition, T>)
        d->Init(it.flags, it.name, it.description, it.bits, std::string());
    else
        d->Init(it.flags, it.name, it.description, it.bits);
    return d.release();
}

} // namespace fieldset
