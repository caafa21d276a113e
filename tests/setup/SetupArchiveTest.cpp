// Archive forms of event patterns, fields, tokens and address mnemonics:
// byte-exact round trips, older versions, and bodies cut short.

#include "model/CHexFieldDefinition.h"
#include "platform/Archive.h"
#include "model/CAddrMnemonic.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/CLex.h"
#include "support/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

// The definition gets consecutive bit positions from 0 to bits - 1. The caller owns it and hands
// the field a bare pointer, so it has to be kept in a variable for as long as the field uses it.
std::unique_ptr<CHexFieldDefinition> Definition(const char* name, int bits, std::uint32_t flags = 1)
{
    auto d = std::make_unique<CHexFieldDefinition>();
    std::vector<std::uint16_t> p(static_cast<std::size_t>(bits));
    std::iota(p.begin(), p.end(), std::uint16_t(0));
    d->Init(flags, name, "", p);
    return d;
}

// Every proper prefix of a body fails with ArchiveError and leaves the object as it was.
template <class T>
void ExpectCutBodiesFail(const std::vector<std::uint8_t>& body, const T& original,
                         const std::function<std::vector<std::uint8_t>(T&)>& stored,
                         void (T::*serialize)(plat::Archive&) = &T::Serialize)
{
    // The loop stops one byte short of the full body, which would load without an error. Cut 0 is
    // the empty body.
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Each cut starts from a fresh copy, so damage done by one failed load cannot carry over
        // into the next.
        T object = original;
        // The state is compared through its stored bytes, which needs no comparison operator but
        // sees only what the archive form contains.
        const std::vector<std::uint8_t> before = stored(object);
        std::vector<std::uint8_t> part(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Load(object, part, serialize), plat::ArchiveError);
        EXPECT_EQ(stored(object), before);
    }
}

TEST(FieldArchive, RoundTripsByteForByte)
{
    auto d = Definition("Addr", 64, kFlagConsecutive | kFlagAddress);
    CField f;
    f.SetDefinition(d.get(), 3);
    ASSERT_EQ(f.ParseText("!12x4"), 0);
    f.SetCleared(true);
    const auto bytes = Store(f);
    CField loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetName(), "Addr");
    EXPECT_EQ(loaded.GetDefinition(), nullptr);   // bound by name later
    EXPECT_EQ(Store(loaded), bytes);
    EXPECT_TRUE(loaded.IsCleared());
    std::uint64_t v, m, h;
    int n, r, e, k;
    loaded.GetPattern(v, m, h, n, r, e, &k);
    // The open digit in "!12x4" is 0 in both value and mask, which gives 0x1204 with the mask
    // 0xFF0F.
    EXPECT_EQ(v, 0x1204u);
    EXPECT_EQ(m, 0xFF0Fu);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(loaded.GetWidthFlag(), 0);

    // Payload words stay with version 4.
    auto payload = Definition("Payload", 128, kFlagConsecutive | kFlagAddress);
    CField p;
    p.SetDefinition(payload.get(), 1);
    // The 128 bits take two 64-bit words, the lowest first, in the values as well as in the masks.
    p.SetPayloadPattern({0x1122334455667788ull, 2}, {~0ull, 0xFF});
    const auto pb = Store(p);
    CField pl;
    Load(pl, pb);
    EXPECT_TRUE(pl.HasPayload());
    EXPECT_EQ(Store(pl), pb);
    // Loading does not bring the definition back, so it is bound again before the pattern is read
    // through it.
    pl.SetDefinition(payload.get(), 1);
    std::vector<std::uint64_t> values, masks;
    pl.GetPayloadPattern(values, masks);
    EXPECT_EQ(values, (std::vector<std::uint64_t>{0x1122334455667788ull, 2}));
    EXPECT_EQ(masks, (std::vector<std::uint64_t>{~0ull, 0xFF}));
    std::vector<std::uint32_t> narrowValues, narrowMasks;
    pl.GetPayloadPatternNarrow(narrowValues, narrowMasks);
    // Each wide word is split with its low half first, so the narrow list also runs from the
    // lowest bits up.
    EXPECT_EQ(narrowValues, (std::vector<std::uint32_t>{0x55667788u, 0x11223344u, 2u, 0u}));
    // The text has 32 digits for the 128 bits, but only the first payload word appears in it. The
    // second one has to be read through GetPayloadPattern.
    EXPECT_EQ(pl.GetText(0), "xxxxxxxxxxxxxxxx1122334455667788");
}

TEST(FieldArchive, LegacyVersions)
{
    // Version 1: no compare kind, width flag or payload flag.
    const auto v1 = Bytes().U32(1).Text("Cmd").U32(1).U32(0).U32(0).U32(1).U32(0).U64(5).U64(0).U64(0xF).b;
    CField f;
    Load(f, v1);
    std::uint64_t v, m, h;
    int n, r, e, k;
    f.GetPattern(v, m, h, n, r, e, &k);
    EXPECT_EQ(f.GetName(), "Cmd");
    // A version 1 body has no compare kind and no width flag, so these are the defaults the load
    // fills in: 2 and 1.
    EXPECT_EQ(k, 2);
    EXPECT_EQ(f.GetWidthFlag(), 1);
    EXPECT_EQ(n, 1);
    // The body stores the value 5 first and the mask 0xF last, while GetPattern returns the mask
    // second. Do not take the order of one for the other.
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(m, 0xFu);
    // Version 3 payload: only the first word survives, as a plain pattern.
    const auto v3 = Bytes().U32(3).Text("Payload").U32(1).U32(0).U32(0).U32(0).U32(0).U32(1).U32(1)
                        .U64(0).U64(0).U64(0).U32(2).U32(32).U64(0xFF).U64(0x12).U64(0xF).U64(0x3).b;
    CField p;
    Load(p, v3);
    EXPECT_FALSE(p.HasPayload());
    p.GetPattern(v, m, h, n, r, e, &k);
    // In the payload part of this body the mask comes before the value: 0xFF and 0x12 are the
    // first pair. The second pair, 0xF and 0x3, is dropped, and the zeros stored as the plain
    // pattern are replaced.
    EXPECT_EQ(v, 0x12u);
    EXPECT_EQ(m, 0xFFu);
    EXPECT_EQ(k, 2);
    // Unknown versions are refused, and the field stays as it was.
    CField keep;
    keep.SetName("Keep");
    // Both sides of the known range are tried, 5 above and 0 below.
    EXPECT_THROW(Load(keep, Bytes().U32(5).Text("X").b), plat::ArchiveError);
    EXPECT_THROW(Load(keep, Bytes().U32(0).b), plat::ArchiveError);
    EXPECT_EQ(keep.GetName(), "Keep");
    // A payload count larger than the body is refused before anything is allocated.
    const auto huge = Bytes().U32(4).Text("P").U32(1).U32(0).U32(0).U32(2).U32(0).U32(0).U32(1).U32(1)
                          .U64(0).U64(0).U64(0).U32(0xFFFFFFFF).U32(64).b;
    EXPECT_THROW(Load(keep, huge), plat::ArchiveError);
}

TEST(FieldArchive, CutBodiesFailCleanly)
{
    auto payload = Definition("Payload", 64, kFlagConsecutive | kFlagAddress);
    CField p;
    p.SetDefinition(payload.get(), 1);
    // A field with a payload has the longest body, so the cuts also fall inside the payload words.
    p.SetPayloadPattern({7}, {0xFF});
    // The type is spelled out because it cannot be deduced from a lambda passed as a
    // std::function.
    ExpectCutBodiesFail<CField>(Store(p), CField(), [](CField& f) { return Store(f); });
}

TEST(EventPatternArchive, RoundTripLegacyAndCuts)
{
    auto addr = Definition("Addr", 32);
    auto data = Definition("Data", 16);
    CEventPattern e;
    // The last argument is the packet type, which has to come back as 7 after loading.
    e.Create("Ev1", {addr.get(), data.get()}, 1, 0, 7);
    ASSERT_EQ(e.GetField(0)->ParseText("12-34"), 0);
    ASSERT_EQ(e.GetField(1)->ParseText("x5"), 0);
    const auto bytes = Store(e);
    CEventPattern loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetName(), "Ev1");
    EXPECT_EQ(loaded.GetPacketType(), 7);
    ASSERT_EQ(loaded.GetFieldCount(), 2);
    EXPECT_EQ(loaded.GetField(1)->GetName(), "Data");
    EXPECT_EQ(Store(loaded), bytes);

    // Version 1: no packet type.
    CField plain;
    plain.SetName("Data");
    // A field's body sits inside the event's body exactly as it is stored on its own, so the bytes
    // can simply be appended after the count.
    const auto fieldBody = Store(plain);
    Bytes v1;
    v1.U32(1).Text("Old").U32(0).U32(1);
    v1.b.insert(v1.b.end(), fieldBody.begin(), fieldBody.end());
    CEventPattern old;
    Load(old, v1.b);
    EXPECT_EQ(old.GetPacketType(), 0);
    EXPECT_FALSE(old.IsEditable());
    EXPECT_EQ(old.GetFieldCount(), 1);
    EXPECT_THROW(Load(old, Bytes().U32(3).Text("New").b), plat::ArchiveError);
    EXPECT_EQ(old.GetName(), "Old");
    // A field count that the body cannot hold.
    EXPECT_THROW(Load(old, Bytes().U32(2).Text("N").U32(1).U32(0).U32(100000).b), plat::ArchiveError);
    EXPECT_EQ(old.GetFieldCount(), 1);

    // The cuts run against an event that already has a name and a field. A load that wrote the new
    // name or fields before failing would show up here, as its stored bytes would change.
    ExpectCutBodiesFail<CEventPattern>(bytes, old, [](CEventPattern& p) { return Store(p); });
}

TEST(EventPatternArchive, TemplatesCarryTheLayoutOnly)
{
    auto addr = Definition("Addr", 32);
    auto data = Definition("Data", 16);
    CEventPattern source;
    source.Create("T", {data.get(), addr.get()}, 1, 0, 3);
    const auto bytes = Store(source, &CEventPattern::SerializeTemplate);
    // The template holds the packet type, the number of fields and each field's name. The event's
    // own name "T" and the patterns are not in it, so a target keeps its own name.
    EXPECT_EQ(bytes, Bytes().U32(2).U32(3).U32(2).U32(4).Text("Data").U32(4).Text("Addr").b);

    CEventPattern target;
    // The target starts with only one of the template's two fields, so that one load shows both a
    // field being kept and a field being created.
    target.Create("Target", {addr.get()}, 1, 0, 0);
    ASSERT_EQ(target.GetField(0)->ParseText("1234"), 0);
    // Fields are matched by name and not by position: Addr moves from first to second place and
    // takes its definition and its 1234 along.
    Load(target, bytes, &CEventPattern::SerializeTemplate);
    ASSERT_EQ(target.GetFieldCount(), 2);
    EXPECT_EQ(target.GetField(0)->GetName(), "Data");
    EXPECT_EQ(target.GetField(0)->GetDefinition(), nullptr);   // new, unbound
    EXPECT_EQ(target.GetField(1)->GetDefinition(), addr.get()); // kept with its value
    // The 32 bits make eight digits, and the four that were never typed stay open.
    EXPECT_EQ(target.GetField(1)->GetText(0), "xxxx1234");
    EXPECT_EQ(target.GetPacketType(), 3);
    ExpectCutBodiesFail<CEventPattern>(
        bytes, target, [](CEventPattern& p) { return Store(p); }, &CEventPattern::SerializeTemplate);
}

TEST(LexArchive, RoundTripMarkAndCuts)
{
    CLex t;
    // The value is read from the longest number at the start of the text, here 2.5e3, and the rest
    // is ignored for the value but kept in the text.
    t.SetToken(CLex::kNumber, "2.5e3xyz", 17);
    EXPECT_DOUBLE_EQ(t.GetValue(), 2500.0);
    EXPECT_EQ(t.GetValueClass(), 5u);
    t.SetMark(9);
    const auto bytes = Store(t);
    // The sum is 37 bytes. It pins the stored layout, so a member added to the archive form fails
    // here even if it survives the round trip.
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 8 + 1 + 8 + 4 + 4);
    CLex loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetMark(), 0u);   // the editors' mark does not survive a file
    EXPECT_EQ(loaded.GetText(), "2.5e3xyz");
    EXPECT_EQ(loaded.GetPosition(), 17u);
    EXPECT_DOUBLE_EQ(loaded.GetValue(), 2500.0);
    // The first bytes were stored with mark 9 and loading reset it to 0, so it is set again before
    // the two forms are compared.
    loaded.SetMark(9);
    EXPECT_EQ(Store(loaded), bytes);
    EXPECT_THROW(Load(loaded, Bytes().U32(2).b), plat::ArchiveError);
    ExpectCutBodiesFail<CLex>(bytes, CLex(), [](CLex& l) { return Store(l); });
}

TEST(LexTokens, ValueClassesAndNumbers)
{
    // Types 0 to 9 share their class in pairs, and types from 10 on have class 0.
    const struct { std::uint32_t type; std::uint32_t cls; } cases[] = {
        {0, 5}, {1, 5}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 4}, {7, 4}, {8, 3}, {9, 3}, {10, 0}, {99, 0},
    };
    for (const auto& c : cases) {
        CLex t;
        t.SetToken(c.type, "x", 0);
        EXPECT_EQ(t.GetValueClass(), c.cls) << c.type;
    }
    // A leading space or sign is accepted. Text that does not begin with a number gives 0, just
    // like the empty text, so a value of 0 does not prove that a number was there.
    const struct { const char* text; double value; } numbers[] = {
        {"42", 42.0}, {" -1.5", -1.5}, {"+7", 7.0}, {"abc", 0.0}, {"", 0.0}, {"3x", 3.0},
    };
    for (const auto& n : numbers) {
        CLex t;
        t.SetToken(CLex::kNumber, n.text, 0);
        EXPECT_DOUBLE_EQ(t.GetValue(), n.value) << n.text;
    }
}

TEST(AddrMnemonicArchive, RoundTripDigitsAndCuts)
{
    CAddrMnemonic m("Bar0", 1, 0x1000, 0x1FFF);
    EXPECT_EQ(m.GetKind(), 2u);
    const auto bytes = Store(m);
    // The body begins with the name and carries no version number, so nothing in it could announce
    // a changed layout. The kind 2 is stored beside the space 1 although the constructor derived
    // it.
    EXPECT_EQ(bytes, Bytes().Text("Bar0").U32(1).U32(2).U64(0x1000).U64(0x1FFF).b);
    CAddrMnemonic loaded;
    Load(loaded, bytes);
    EXPECT_EQ(Store(loaded), bytes);
    EXPECT_EQ(loaded.GetName(), "Bar0");
    EXPECT_EQ(loaded.GetSpace(), 1u);
    ExpectCutBodiesFail<CAddrMnemonic>(bytes, CAddrMnemonic(), [](CAddrMnemonic& a) { return Store(a); });

    // Here the kind is given directly and the space stays 0.
    const CAddrMnemonic byKind = CAddrMnemonic::WithKind("K", 5, 0, 0);
    EXPECT_EQ(byKind.GetKind(), 5u);
    EXPECT_EQ(byKind.GetSpace(), 0u);
    // The results match the number of hex digits in high minus low: 0x1FFF - 0x1000 is 0xFFF and
    // gives 3, and equal ends give 0. For the reversed range 0x10 to 0x0F the unsigned difference
    // wraps round to all ones, which gives the full 16.
    const struct { std::uint64_t low, high; int digits; } cases[] = {
        {0x1000, 0x1FFF, 3}, {5, 5, 0}, {0, 0xFF, 2}, {0, 0x100, 3}, {0x10, 0x0F, 16}, {0, ~0ull, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAddrMnemonic("M", 0, c.low, c.high).GetOffsetDigits(), c.digits) << c.low << "-" << c.high;
}

} // namespace
