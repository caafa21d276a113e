#include "platform/DynamicLibrary.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(DynamicLibrary, RelativePathIsRefused) {
    for (const char* name : {"libm.so.6", "./libm.so.6", "lib/x.so", ""}) {
        plat::DynamicLibrary lib;
        EXPECT_FALSE(lib.Load(name)) << name;
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_NE(lib.Error().find("relative"), std::string::npos) << lib.Error();
    }
}

TEST(DynamicLibrary, MissingOrInvalidFileIsAnError) {
    qbtest::TestFolder dir;
    plat::DynamicLibrary lib;
    EXPECT_FALSE(lib.Load(dir.File("absent.so")));
    EXPECT_NE(lib.Error().find("absent.so"), std::string::npos);
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("junk.so"), "not a library"));
    EXPECT_FALSE(lib.Load(dir.File("junk.so")));
    EXPECT_FALSE(lib.Error().empty());
    EXPECT_EQ(lib.Symbol("anything"), nullptr);
}

TEST(DynamicLibrary, LoadsLibraryAndLooksUpSymbol) {
    plat::DynamicLibrary lib;
    ASSERT_TRUE(lib.Load(QB_TEST_DYNLIB)) << lib.Error();
    auto answer = lib.Function<int (*)(int)>("QbTestLibraryAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(lib.Symbol("NoSuchSymbol"), nullptr);

    plat::DynamicLibrary moved(std::move(lib));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_TRUE(moved.IsLoaded());
    moved.Unload();
    EXPECT_FALSE(moved.IsLoaded());
    EXPECT_EQ(moved.Symbol("QbTestLibraryAnswer"), nullptr);
}

} // namespace
