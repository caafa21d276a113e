#include "platform/Archive.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using plat::Archive;
using plat::ArchiveError;
using plat::MemoryStream;

namespace {

std::vector<std::uint8_t> Store(const std::function<void(Archive&)>& write) {
    MemoryStream out;
    Archive ar(out, Archive::Mode::Store);
    write(ar);
    return out.TakeBytes();
}

struct TextCase {
    std::size_t length;
    std::vector<std::uint8_t> prefix;
};

class ArchiveTextLength : public ::testing::TestWithParam<TextCase> {};

TEST_P(ArchiveTextLength, PrefixAndRoundTrip) {
    const TextCase& c = GetParam();
    std::string text(c.length, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    auto bytes = Store([&](Archive& ar) { ar.WriteString(text); });
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix);

    MemoryStream in(bytes);
    Archive ar(in, Archive::Mode::Load);
    EXPECT_EQ(ar.ReadString(), text);
    EXPECT_EQ(ar.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveTextLength,
    ::testing::Values(TextCase{0, {0x00}}, TextCase{254, {0xFE}}, TextCase{255, {0xFF, 0xFF, 0x00}},
                      TextCase{300, {0xFF, 0x2C, 0x01}}, TextCase{0xFFFD, {0xFF, 0xFD, 0xFF}},
                      TextCase{0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                      TextCase{70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}));

TEST(Archive, IntegersAreLittleEndianAndRoundTrip) {
    auto bytes = Store([](Archive& ar) {
        ar << std::uint8_t{0x12} << std::int16_t{-2} << std::uint32_t{0x11223344}
           << std::int64_t{-1} << 1.5f << -2.25;
    });
    const std::vector<std::uint8_t> head = {0x12, 0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11};
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 8 + 4 + 8);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 7), head);

    MemoryStream in(bytes);
    Archive ar(in, Archive::Mode::Load);
    std::uint8_t a; std::int16_t b; std::uint32_t c; std::int64_t d; float e; double f;
    ar >> a >> b >> c >> d >> e >> f;
    EXPECT_EQ(a, 0x12); EXPECT_EQ(b, -2); EXPECT_EQ(c, 0x11223344u); EXPECT_EQ(d, -1);
    EXPECT_EQ(e, 1.5f); EXPECT_EQ(f, -2.25);
}

TEST(Archive, WideTextLoadsAsUtf8) {
    // 0xFF 0xFFFE, 5 units: "A", U+00E9, U+20AC and U+1F600 as a surrogate pair.
    const std::vector<std::uint8_t> bytes = {0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00, 0xE9, 0x00,
                                             0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE};
    MemoryStream in(bytes);
    Archive ar(in, Archive::Mode::Load);
    EXPECT_EQ(ar.ReadString(), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(ar.Remaining(), 0u);
}

TEST(Archive, HugeLengthInSmallFileFailsBeforeAllocating) {
    // Claims a text of 0xFFFFFFFF bytes; ASan would report an allocation of that size.
    const std::vector<std::uint8_t> text = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x41};
    MemoryStream in(text);
    Archive ar(in, Archive::Mode::Load);
    EXPECT_THROW(ar.ReadString(), ArchiveError);

    const std::vector<std::uint8_t> wide = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    MemoryStream inWide(wide);
    Archive arWide(inWide, Archive::Mode::Load);
    EXPECT_THROW(arWide.ReadString(), ArchiveError);
}

TEST(Archive, CountsRoundTripAndAreBounded) {
    auto bytes = Store([](Archive& ar) { ar.WriteCount(3); ar.WriteCount(0xFFFF); ar.WriteCount(70000); });
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                                 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}));
    {
        MemoryStream in(bytes);
        Archive ar(in, Archive::Mode::Load);
        EXPECT_EQ(ar.ReadCount(0), 3u);
    }
    // A count of 0xFFFFFFFF elements of 4 bytes with 2 bytes left.
    const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    MemoryStream in(huge);
    Archive ar(in, Archive::Mode::Load);
    EXPECT_THROW(ar.ReadCount(4), ArchiveError);

    const std::vector<std::uint8_t> exact = {0x02, 0x00, 0x01, 0x02, 0x03, 0x04};
    MemoryStream inExact(exact);
    Archive arExact(inExact, Archive::Mode::Load);
    EXPECT_EQ(arExact.ReadCount(2), 2u);
    MemoryStream inShort(exact);
    Archive arShort(inShort, Archive::Mode::Load);
    EXPECT_THROW(arShort.ReadCount(3), ArchiveError);
}

TEST(Archive, EveryTruncationFailsCleanly) {
    auto bytes = Store([](Archive& ar) {
        ar.WriteString("header");
        ar << std::uint32_t{1} << std::uint32_t{2};
        ar.WriteCount(2);
        ar.WriteString(std::string(300, 'x'));
        ar.WriteString("");
        ar.WriteString("end");
    });
    auto readAll = [](Archive& ar) {
        std::uint32_t major, minor;
        if (ar.ReadString() != "header") throw std::logic_error("wrong header");
        ar >> major >> minor;
        std::uint32_t n = ar.ReadCount(1);
        for (std::uint32_t i = 0; i < n; ++i) ar.ReadString();
        ar.ReadString();
    };
    {
        MemoryStream in(bytes);
        Archive ar(in, Archive::Mode::Load);
        readAll(ar);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        MemoryStream in(bytes.data(), cut);
        Archive ar(in, Archive::Mode::Load);
        EXPECT_THROW(readAll(ar), ArchiveError) << "cut at " << cut;
    }
}

TEST(Archive, WrongDirectionIsAnError) {
    MemoryStream s;
    Archive loading(s, Archive::Mode::Load);
    EXPECT_THROW(loading << std::uint8_t{1}, ArchiveError);
    Archive storing(s, Archive::Mode::Store);
    std::uint8_t v;
    EXPECT_THROW(storing >> v, ArchiveError);
}

TEST(FileStream, CommitReplacesAtomicallyAndDropRemovesTemp) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("doc.stp");
    ASSERT_TRUE(plat::WriteFileAtomic(path, "old"));
    {
        plat::FileStream out(path, plat::FileStream::Mode::Write);
        Archive ar(out, Archive::Mode::Store);
        ar.WriteString("new contents");
        // Not committed: the old file stays, and the temporary file goes.
    }
    EXPECT_EQ(plat::ReadFileText(path).value_or(""), "old");
    EXPECT_EQ(plat::ListFolder(dir.Path()), std::vector<std::string>{"doc.stp"});

    {
        plat::FileStream out(path, plat::FileStream::Mode::Write);
        Archive ar(out, Archive::Mode::Store);
        ar.WriteString(std::string(100000, 'q'));   // more than one buffer
        EXPECT_EQ(plat::ReadFileText(path).value_or(""), "old");   // still old before commit
        EXPECT_TRUE(out.Commit());
    }
    EXPECT_EQ(plat::ListFolder(dir.Path()), std::vector<std::string>{"doc.stp"});
    plat::FileStream in(path, plat::FileStream::Mode::Read);
    EXPECT_EQ(in.Remaining(), 7u + 100000u);
    Archive ar(in, Archive::Mode::Load);
    EXPECT_EQ(ar.ReadString(), std::string(100000, 'q'));
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(FileStream, MissingFileOrFolderThrows) {
    qbtest::TestFolder dir;
    EXPECT_THROW(plat::FileStream(dir.File("absent"), plat::FileStream::Mode::Read), ArchiveError);
    EXPECT_THROW(plat::FileStream(dir.File("no/such/folder/x"), plat::FileStream::Mode::Write), ArchiveError);
}

} // namespace
