// Value extraction and pattern-plane encoding of the field definition base.

#include "FieldTestSupport.h"
#include "model/CBinFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/DecodeContext.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Compares both ways of reading a field, the one for consecutive bits and the one for single
// positions, with a plain bit-by-bit reference.
TEST(Extract, ConsecutiveAndScatteredTable)
{
    // Each word gets a different value, so reading a neighbouring word is noticed. Word 0 is
    // 0x11111111 ^ 0xA5A5A5A5 = 0xB4B4B4B4; the multiplication binds before the exclusive or.
    std::uint32_t sample[8];
    for (int i = 0; i < 8; ++i)
        sample[i] = 0x11111111u * static_cast<std::uint32_t>(i + 1) ^ 0xA5A5A5A5u;
    auto bitOf = [&](int p) -> std::uint64_t { return (sample[p / 32] >> (p % 32)) & 1u; };
    // Entry i of the position list becomes bit i of the value. The limit of 64 also keeps the
    // shift defined.
    auto reference = [&](const std::vector<std::uint16_t>& pos) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < pos.size() && i < 64; ++i)
            v |= bitOf(pos[i]) << i;
        return v;
    };
    // The runs cover the word borders: bits 116 to 179 touch three words, 31 and 32 straddle a
    // border, and 64 to 95 are exactly one word.
    const struct { int first, bits; } runs[] = {{20 + 3 * 32, 64}, {0, 64}, {5, 12}, {31, 2}, {64, 32}, {100, 40}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.first);
        auto fast = MakeField<CHexFieldDefinition>("F", r.bits, kFlagConsecutive, r.first);
        // Same positions but without the consecutive flag, so nothing tells the definition that
        // the bits form one run.
        auto slow = MakeField<CHexFieldDefinition>("S", r.bits, 0, r.first);
        const std::uint64_t expected = reference(Positions(r.first, r.bits));
        EXPECT_EQ(fast->ExtractValue(sample, nullptr, 0), expected);
        EXPECT_EQ(slow->ExtractValue(sample, nullptr, 0), expected);
        // Nothing may be left above the field's width. A 64-bit field is left out because shifting
        // by 64 is undefined.
        if (r.bits < 64) {
            EXPECT_EQ(fast->ExtractValue(sample, nullptr, 0) >> r.bits, 0u);
        }
    }
    // A 64-bit field from bit 20 of word 3 reads words 3, 4 and 5.
    auto f = MakeField<CHexFieldDefinition>("F", 64, kFlagConsecutive, 3 * 32 + 20);
    // Word 3 gives 12 bits, word 4 all 32 and word 5 the low 20. The shift by 44 pushes the upper
    // 12 bits of word 5 out.
    const std::uint64_t words = (std::uint64_t(sample[3]) >> 20) | (std::uint64_t(sample[4]) << 12) |
                                (std::uint64_t(sample[5]) << 44);
    EXPECT_EQ(f->ExtractValue(sample, nullptr, 0), words);
    // Positions past the sample read as 0.
    auto beyond = MakeField<CHexFieldDefinition>("B", 16, kFlagConsecutive, 8 * 32 - 8);
    // The field covers bits 248 to 263. Its first eight are the top byte of word 7, 0x2D, and the
    // other eight lie past the 256 bits given.
    EXPECT_EQ(beyond->ExtractValue(sample, nullptr, 0), std::uint64_t(sample[7] >> 24));
    EXPECT_EQ(MakeField<CHexFieldDefinition>("E", 8)->ExtractValue({}, nullptr, 0), 0u);
}

// Packet fields and lane fields have their positions shifted by the decode context. The samples
// are zero apart from the bits placed on purpose, so a wrong shift reads 0 instead of the expected
// value.
TEST(Extract, PacketAndLanePositions)
{
    std::uint32_t sample[16] = {};
    sample[2] = 0xABu;   // bits 64..71
    auto packet = MakeField<CHexFieldDefinition>("P", 8, kFlagConsecutive | kFlagPacket, 104);
    DecodeContext ctx;
    ctx.HeaderEndBit = 0;
    ctx.PayloadBits = 0;
    ctx.Digest = 0;   // 40 lower: bit 64
    EXPECT_EQ(packet->ExtractValue(sample, &ctx, 0), 0xABu);
    // Now the 40 bits are not taken off, so the field stays at bits 104 to 111 in word 3, which is
    // 0.
    ctx.Digest = 1;
    EXPECT_EQ(packet->ExtractValue(sample, &ctx, 0), 0u);
    ctx.HeaderEndBit = 10;
    ctx.PayloadBits = 30;
    ctx.Digest = 1;   // 104 + 40 - 80 = 64
    // The header end and the payload length are added to the position: 24 + 10 + 30 = 64.
    auto packetLow = MakeField<CHexFieldDefinition>("P", 8, kFlagConsecutive | kFlagPacket, 24);
    EXPECT_EQ(packetLow->ExtractValue(sample, &ctx, 0), 0xABu);

    // Lane n of a x4 link: symbol k of lane n at 80 + 10 * (n + 4k).
    std::uint32_t rec[16] = {};
    // Writes bit by bit so that a symbol may cross a word border. It only sets bits, so the target
    // must be zero before.
    auto put = [&](int pos, unsigned v, int bits) {
        for (int i = 0; i < bits; ++i)
            if ((v >> i) & 1u)
                rec[(pos + i) / 32] |= 1u << ((pos + i) % 32);
    };
    // Lands on bits 100 to 109, and the next one on 140 to 149.
    put(80 + 10 * 2, 0x2BC, 10);   // lane 2, symbol 0
    put(80 + 10 * 6, 0x155, 10);   // lane 2, symbol 1
    DecodeContext lane;
    lane.FirstSymbolBit = 80;
    lane.SymbolBits = 10;
    lane.LinkWidth = 4;
    auto sym0 = MakeField<CHexFieldDefinition>("Ln", 10, kFlagConsecutive | kFlagLane, 80);
    // The distance from the first symbol bit gives the symbol number: (90 - 80) / 10 = 1. For lane
    // 2 of 4 the field is then read at 80 + 10 * (2 + 4) = 140.
    auto sym1 = MakeField<CHexFieldDefinition>("Ln", 10, kFlagConsecutive | kFlagLane, 90);
    auto scattered = MakeField<CHexFieldDefinition>("Ln", 10, kFlagLane, 90);
    EXPECT_EQ(sym0->ExtractValue(rec, &lane, 2), 0x2BCu);
    EXPECT_EQ(sym1->ExtractValue(rec, &lane, 2), 0x155u);
    EXPECT_EQ(scattered->ExtractValue(rec, &lane, 2), 0x155u);
    EXPECT_EQ(sym0->ExtractValue(rec, nullptr, 2), 0u);   // no context: plain positions
    lane.SymbolBits = 0;                                  // no lane unit: no remapping
    // Bits 80 to 89 are bits 16 to 25 of word 2. Nothing was put there, so an unwanted remapping
    // to lane 2 would give 0x2BC instead of 0.
    EXPECT_EQ(sym0->ExtractValue(rec, &lane, 2), rec[2] >> 16 & 0x3FF);
}

// Sets a pattern on a bound field through the text-independent setter.
CField Bound(CFieldDefinition& d, std::uint64_t value, std::uint64_t mask, std::uint64_t high = 0, int negate = 0,
             int range = 0, int edge = 0)
{
    // The field refers to the definition by address, so the definition must outlive the field
    // returned here.
    CField f;
    f.SetDefinition(&d, 1);
    f.SetPattern(value, mask, high, negate, range, edge, 2);
    return f;
}

// The planes lie one after another, so word w of plane p is buf[p * words + w]. Plane 0 is the
// mask, 1 the value, 2 the high bound, and 3 and 4 hold negation and edges. The buffer starts as
// zeros, so untouched words read as 0.
std::vector<std::uint32_t> Encode(const CField& f, int words, int planes)
{
    std::vector<std::uint32_t> buf(static_cast<std::size_t>(words * planes));
    std::uint32_t flags = 0;
    f.EncodePattern(buf, flags, {}, words, planes);
    return buf;
}

TEST(Encode, FortyBitsAcrossWords)
{
    auto d = MakeField<CHexFieldDefinition>("F", 40, kFlagConsecutive, 0);
    // The final 1 turns on the range, which is what makes the high bound go into plane 2. With
    // four words per plane that plane starts at index 8.
    const CField f = Bound(*d, 0xAB12345678, 0xFF0000FFFF, 0xCD87654321, 0, 1);
    const auto buf = Encode(f, 4, 5);
    EXPECT_EQ(buf[0], 0x0000FFFFu);
    EXPECT_EQ(buf[1], 0xFFu);          // bits 32..39 in the next word
    // The value is written in full: bits 16 to 31 are present although the mask has them as don't
    // care.
    EXPECT_EQ(buf[4], 0x12345678u);
    EXPECT_EQ(buf[5], 0xABu);
    EXPECT_EQ(buf[8], 0x87654321u);    // range: the high bound
    EXPECT_EQ(buf[9], 0xCDu);
    // No negation and no edge were asked for, so planes 3 and 4 stay empty.
    for (int i = 12; i < 20; ++i)
        EXPECT_EQ(buf[static_cast<std::size_t>(i)], 0u) << i;
}

TEST(Encode, NegateEdgesAndPlaneCounts)
{
    auto scattered = std::make_unique<CHexFieldDefinition>();
    // Entry 0 sits at bit 7, entry 1 at bit 40, which is bit 8 of word 1, and entry 2 at bit 3.
    // The order of the list, not of the positions, assigns the value bits.
    scattered->Init(0, "S", "", {7, 40, 3});
    const CField neg = Bound(*scattered, 0x5, 0x7, 0, 1);
    const auto buf = Encode(neg, 2, 5);
    EXPECT_EQ(buf[0], (1u << 7) | (1u << 3));
    EXPECT_EQ(buf[1], 1u << 8);
    EXPECT_EQ(buf[2], (1u << 7) | (1u << 3));   // value: bits 0 and 2 set
    EXPECT_EQ(buf[6], 1u << 7);                 // negation at entry 0 only
    EXPECT_EQ(buf[7], 0u);

    // Bit 33 is bit 1 of word 1, so a set bit shows up as 2 at the odd indexes.
    auto edge = MakeField<CBinFieldDefinition>("E", 1, kFlagConsecutive | kFlagEdgeOrTimeTag, 33);
    // Bit 0 of the edge code goes to plane 3 and bit 1 to plane 4, so code 3 sets both. Negation
    // uses plane 3 as well and takes precedence: with it, code 3 leaves plane 4 empty.
    const struct { int negate, edgeCode; std::uint32_t plane3, plane4; } cases[] = {
        {0, 3, 2u, 2u}, {1, 3, 2u, 0u}, {0, 1, 2u, 0u}, {0, 2, 0u, 2u}, {0, 0, 0u, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edgeCode * 10 + c.negate);
        const auto e = Encode(Bound(*edge, 1, 1, 0, c.negate, 0, c.edgeCode), 2, 5);
        EXPECT_EQ(e[1], 2u);
        EXPECT_EQ(e[7], c.plane3);
        EXPECT_EQ(e[9], c.plane4);
    }
    // Two planes: only mask and value are written.
    const auto two = Encode(Bound(*edge, 1, 1, 0, 1, 0, 3), 2, 2);
    ASSERT_EQ(two.size(), 4u);
    // Index 1 is the mask and index 3 the value, both for word 1. The negation and the edge code
    // have no plane to go to.
    EXPECT_EQ(two[1], 2u);
    EXPECT_EQ(two[3], 2u);
    // Three planes: plane 4 would lie past the buffer and is dropped.
    EXPECT_NO_FATAL_FAILURE(Encode(Bound(*edge, 1, 1, 0, 0, 0, 3), 2, 3));
    // Positions past the plane are dropped instead of spilling into the next plane.
    auto far = MakeField<CHexFieldDefinition>("F", 8, kFlagConsecutive, 60);
    // The field covers bits 60 to 67 but a plane has 64. The first four entries fill the top of
    // word 1, and the others would otherwise land in buf[2], the start of the value plane.
    const auto spill = Encode(Bound(*far, 0xFF, 0xFF), 2, 2);
    EXPECT_EQ(spill[1], 0xF0000000u);
    EXPECT_EQ(spill[2], 0u);
}

// A short pattern for a 64-bit address is placed in the upper half, entries 32 and up, when the
// definition has the upper-half flag and the field's width flag is 0.
TEST(Encode, ThirtyTwoBitPatternOfSixtyFourBitAddress)
{
    auto d = MakeField<CHexFieldDefinition>("Addr", 64, kFlagConsecutive | kFlagAddress | kFlagUpperHalf32, 0);
    CField f;
    f.SetDefinition(d.get(), 1);
    ASSERT_EQ(f.ParseText("1234"), 0);
    ASSERT_EQ(f.GetWidthFlag(), 0);
    // Parsing comes first to settle the width flag; this call then repeats the value and adds the
    // negation.
    f.SetPattern(0x1234, 0xFFFF, 0, 1, 0, 0, 2);
    const auto buf = Encode(f, 2, 5);
    EXPECT_EQ(buf[0], 0u);   // lower entries stay don't care
    EXPECT_EQ(buf[1], 0xFFFFu);
    EXPECT_EQ(buf[3], 0x1234u);
    EXPECT_EQ(buf[7], 1u);   // negation at entry 32
}

// The field and the search field encode through different calls but must fill identical planes.
// "!A5x" covers a negation, a don't-care digit and, from bit 26 on, a word border.
TEST(Encode, SearchFieldsPlaceTheSameBits)
{
    auto d = MakeField<CHexFieldDefinition>("F", 12, kFlagConsecutive, 26);
    CField f;
    f.SetDefinition(d.get(), 1);
    ASSERT_EQ(f.ParseText("!A5x"), 0);
    CSearchField s(d.get(), nullptr);
    ASSERT_EQ(s.ParseText("!A5x"), 0);
    std::vector<std::uint32_t> a(10), b(10);
    std::uint32_t flags = 0;
    f.EncodePattern(a, flags, {}, 2, 5);
    d->EncodeSearchPattern(b, s, {}, 2, 5);
    EXPECT_EQ(a, b);
}

// An empty sub-field slot is allowed and gives a null pointer, while an index outside the list
// throws. Callers have to tell the two apart.
TEST(Definition, AccessorsSubFieldsAndCopy)
{
    auto d = MakeField<CHexFieldDefinition>("Name", 4);
    auto sub = MakeField<CHexFieldDefinition>("Sub", 2);
    d->AddSubFields({sub.get(), nullptr});
    EXPECT_EQ(d->GetSubField(0), sub.get());
    EXPECT_EQ(d->GetSubField(1), nullptr);
    EXPECT_THROW(d->GetSubField(2), std::out_of_range);
    EXPECT_THROW(d->GetBitPosition(4), std::out_of_range);
    EXPECT_THROW(d->GetBitPosition(-1), std::out_of_range);
    EXPECT_EQ(d->GetBitPosition(3), 3);
    EXPECT_EQ(d->GetDescription(1), "description");   // empty text 1 gives text 0
    EXPECT_EQ(d->GetDescription(5), "description");

    CField a, b;
    a.SetDefinition(sub.get(), 1);
    b.SetDefinition(d.get(), 1);
    CFieldArray fields = {&b, &a};
    // The field is found by its definition and not by its place in the list: slot 0 holds sub,
    // which belongs to a, the second field.
    EXPECT_EQ(d->FindSubField(fields, 0), &a);
    EXPECT_EQ(d->FindSubField(fields, 1), nullptr);
    EXPECT_THROW(d->FindSubField(fields, 7), std::out_of_range);
    CSearchField s1(nullptr, nullptr), s2(d.get(), sub.get());
    CSearchFieldArray search = {&s1, &s2};
    EXPECT_EQ(d->FindSubSearchField(search, 0), &s2);   // the second definition counts

    auto target = MakeField<CBinFieldDefinition>("Target", 1);
    auto other = MakeField<CBinFieldDefinition>("X", 1);
    target->AddSubFields({other.get()});
    // The cast selects the base class assignment. It carries over name, bit count and kind, so the
    // target reports the hex kind although the object is still a CBinFieldDefinition.
    static_cast<CFieldDefinition&>(*target) = *d;
    EXPECT_EQ(target->GetName(), "Name");
    EXPECT_EQ(target->GetBitCount(), 4);
    EXPECT_EQ(target->GetKind(), kKindHex);
    EXPECT_EQ(target->GetSubField(0), other.get());   // the sub-field list stays
    EXPECT_EQ(target->GetSubFieldCount(), 1);
}

} // namespace
