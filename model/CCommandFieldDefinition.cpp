#include "model/CCommandFieldDefinition.h"

#include "model/DependentFields.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <algorithm>
#include <array>

namespace {

// Commands after which the split-completion side (sub-field 10) is "0".
constexpr std::array<const char*, 12> kMemoryCommands = {
    "!SpComp", "Memory", "MemWr", "AMRdBlk", "AMWrBlk", "MRdBlk", "MWrBlk",
    "!MemWr", "!AMRdBlk", "!AMWrBlk", "!MRdBlk", "!MWrBlk"};

template <class Field, class Array>
class CommandCoupling {
public:
    CommandCoupling(const CFieldDefinition& definition, Array& fields) : definition_(definition), fields_(fields) {}

    Field* At(int k) const { return dependent::FindRelated(definition_, fields_, k); }
    void Parse(int k, const std::string& text) const
    {
        if (Field* f = At(k))
            f->ParseText(text);
    }
    void Clear(int k, bool cleared) const
    {
        if (Field* f = At(k))
            f->SetCleared(cleared);
    }

    void Run(Field& command) const
    {
        const std::string t = command.GetText(0);
        Field* side = At(10);
        std::string s = side ? side->GetText(0) : std::string();
        if (t == "xxxx") {
            Parse(0, "");
            Parse(1, "");
            Clear(1, s == "1");
            if (s != "1")
                Parse(3, "");
            Clear(3, s == "0");
            if (s != "0")
                Parse(4, "");
            Clear(4, s == "1");
            Parse(2, "");
            Parse(5, "");
            Clear(6, false);
            Parse(6, "");
            for (int k = 7; k <= 9; ++k) {
                Parse(k, "");
                Clear(k, s == "1");
            }
            return;
        }
        if (t == "SpComp") {
            Clear(1, false);
            Clear(3, true);
            Clear(4, false);
            Clear(6, true);
            for (int k = 7; k <= 9; ++k)
                Clear(k, false);
            Parse(10, "");
        } else {
            const bool memory = std::find(kMemoryCommands.begin(), kMemoryCommands.end(), t) != kMemoryCommands.end();
            if (!t.starts_with("!") && t != "Memory") {
                s = memory ? "0" : "1";
                Parse(10, s);
            }
            Clear(1, true);
            Clear(3, s == "0");
            Clear(4, s == "1");
            Clear(6, false);
            for (int k = 7; k <= 9; ++k)
                Clear(k, true);
        }
        if (Field* address = At(11)) {
            const std::string text = address->GetText(0);
            if (text == "xxxxxxxxx" || text == ".........") {
                address->ParseText("Addr");
                Update(*address);
            }
        }
    }

private:
    // Lets the re-parsed field's own definition update its related fields.
    void Update(Field& f) const;

    const CFieldDefinition& definition_;
    Array& fields_;
};

template <>
void CommandCoupling<CField, CFieldArray>::Update(CField& f) const
{
    if (CFieldDefinition* d = f.GetDefinition())
        d->UpdateRelatedField(f, fields_);
}

template <>
void CommandCoupling<CSearchField, CSearchFieldArray>::Update(CSearchField& f) const
{
    if (CFieldDefinition* d = f.GetFieldDefinition(0))
        d->UpdateRelatedSearchField(f, fields_);
}

} // namespace

int CCommandFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    CommandCoupling<CSearchField, CSearchFieldArray>(*this, fields).Run(field);
    return 1;
}

int CCommandFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    CommandCoupling<CField, CFieldArray>(*this, fields).Run(field);
    return 1;
}

int CCommandFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                         SampleWords related)
{
    CMnemonicFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    if (!(mode & kModeDecode))
        return 1;
    const std::uint64_t s = dependent::SubValue(*this, 0, sample);
    if ((s & 0x1E7) == 0x1A7)
        text = "DAC";
    else if ((s & 0x68) == 0x60)
        text = "....";
    return 1;
}
