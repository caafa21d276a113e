#include "app/DocTypeInfo.h"
#include "app/FileTypeRegistration.h"
#include "app/SingleInstance.h"
#include "app/TestEnv.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

TEST(FileTypeRegistration, WritesMimePackageAndDesktopEntry) {
    qbtest::TestEnv env;
    const auto r = app::CFileTypeRegistration::Register(app::ProgramDocTypes(), "/opt/q/Quorbit5");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.mimePackagePath, env.Path("data/mime/packages/quorbit5.xml"));
    EXPECT_EQ(r.desktopEntryPath, env.Path("data/applications/quorbit5.desktop"));
    const std::string xml = plat::ReadFileText(r.mimePackagePath).value_or("");
    EXPECT_NE(xml.find("<mime-type type=\"application/x-quorbit-setupdocument\">"), std::string::npos);
    EXPECT_NE(xml.find("<comment>Quorbit Analyzer Setup Document</comment>"), std::string::npos);
    EXPECT_NE(xml.find("<glob pattern=\"*.wsp\"/>"), std::string::npos);
    // ".xrc" belongs to the first type that claims it.
    EXPECT_NE(xml.find("application/x-quorbit-exerciserdocument"), std::string::npos);
    EXPECT_EQ(xml.find("exerciserdebugdocument"), std::string::npos);
    EXPECT_EQ(r.mimeTypes.size(), 9u);
    const std::string desktop = plat::ReadFileText(r.desktopEntryPath).value_or("");
    EXPECT_NE(desktop.find("Exec=\"/opt/q/Quorbit5\" %F\n"), std::string::npos);
    EXPECT_NE(desktop.find("MimeType=application/x-quorbit-textdocument;"), std::string::npos);

    EXPECT_TRUE(app::CFileTypeRegistration::Unregister());
    EXPECT_FALSE(plat::FileExists(r.mimePackagePath));
    EXPECT_FALSE(plat::FileExists(r.desktopEntryPath));
}

TEST(SingleInstance, SecondStartHandsItsFilesOver) {
    qbtest::TestEnv env;
    app::CSingleInstance primary(app::CSingleInstance::DefaultSocketPath());
    ASSERT_EQ(primary.Start(), app::CSingleInstance::Role::Primary);
    EXPECT_EQ(primary.SocketPath().rfind(env.Path("runtime/quorbit5/"), 0), 0u);

    app::CSingleInstance second(primary.SocketPath());
    ASSERT_EQ(second.Start(), app::CSingleInstance::Role::Secondary);
    bool sent = false;
    std::thread client([&] { sent = second.SendFiles({"/abs/a.stp", "rel.trc"}); });
    std::optional<std::vector<std::string>> files;
    for (int i = 0; i < 50 && !files; ++i) files = primary.AcceptRequest(200);
    client.join();
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->size(), 2u);
    EXPECT_EQ((*files)[0], "/abs/a.stp");
    EXPECT_TRUE(plat::IsAbsolutePath((*files)[1]));
    EXPECT_EQ(plat::FileNameOf((*files)[1]), "rel.trc");
    EXPECT_TRUE(sent);
}

TEST(SingleInstance, StaleSocketIsTakenOver) {
    qbtest::TestEnv env;
    const std::string path = app::CSingleInstance::DefaultSocketPath();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);   // the socket file stays, nobody listens
    app::CSingleInstance instance(path);
    EXPECT_EQ(instance.Start(), app::CSingleInstance::Role::Primary);
}

TEST(SingleInstance, GarbageRequestIsRefused) {
    qbtest::TestEnv env;
    app::CSingleInstance primary(app::CSingleInstance::DefaultSocketPath());
    ASSERT_EQ(primary.Start(), app::CSingleInstance::Role::Primary);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, primary.SocketPath().c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(fd, "no terminator", 13), 13);
    ::shutdown(fd, SHUT_WR);
    EXPECT_FALSE(primary.AcceptRequest(200).has_value());
    ::close(fd);
}

} // namespace
