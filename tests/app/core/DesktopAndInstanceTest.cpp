/*
 * These tests cover two desktop jobs of the program: registering its document types, and letting a
 * second start pass its file names to the one already running. Registration writes a MIME package
 * and a desktop entry, which the test reads back as text and then removes. For the hand-over, the
 * first instance becomes primary on a local socket, accepts a request, polls it until its bytes
 * are complete and answers it. The remaining tests feed that request cut, faulty, late or
 * abandoned input and start an instance over a leftover socket file.
 */
#include "app/DocTypeInfo.h"
#include "app/FileTypeRegistration.h"
#include "app/SingleInstance.h"
#include "app/LocalClient.h"
#include "app/TestEnv.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <chrono>
#include <thread>

namespace {

TEST(FileTypeRegistration, WritesMimePackageAndDesktopEntry) {
    // TestEnv has to exist before Register runs, because the paths checked below are expected
    // under the directory it provides.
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
    // With ".xrc" already claimed, the debug type gets no entry of its own, which is why nine MIME
    // types come out of the ten document types.
    EXPECT_EQ(xml.find("exerciserdebugdocument"), std::string::npos);
    EXPECT_EQ(r.mimeTypes.size(), 9u);
    const std::string desktop = plat::ReadFileText(r.desktopEntryPath).value_or("");
    // The quotes keep a program path with spaces in one argument, and %F is the desktop entry code
    // for a list of files.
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
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test.
    EXPECT_EQ(primary.SocketPath().rfind(env.Path("runtime/quorbit5/"), 0), 0u);
    EXPECT_EQ(primary.AcceptRequest(), nullptr);   // nobody waits: returns at once

    app::CSingleInstance second(primary.SocketPath());
    ASSERT_EQ(second.Start(), app::CSingleInstance::Role::Secondary);
    bool sent = false;
    // The sender runs on its own thread because this thread has to act as the primary meanwhile:
    // accept, read and answer.
    std::thread client([&] { sent = second.SendFiles({"/abs/a.stp", "rel.trc"}); });
    std::unique_ptr<app::CInstanceRequest> request;
    // AcceptRequest does not wait, so the test polls: 500 rounds of 10 ms give the client about
    // five seconds.
    for (int i = 0; i < 500 && !request; ++i) {
        request = primary.AcceptRequest();
        if (!request) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(request, nullptr);
    for (int i = 0; i < 500 && request->Read() == app::CInstanceRequest::State::Waiting; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(request->GetState(), app::CInstanceRequest::State::Complete);
    request->Answer();
    // The join comes after Answer and before sent is read; it is what makes reading the client
    // thread's variable free of a race.
    client.join();
    const std::vector<std::string>& files = request->Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "/abs/a.stp");
    // The name was passed as "rel.trc" and arrives absolute. A request drops relative names, so
    // the sender must complete them first or the second file would be lost.
    EXPECT_TRUE(plat::IsAbsolutePath(files[1]));
    EXPECT_EQ(plat::FileNameOf(files[1]), "rel.trc");
    EXPECT_TRUE(sent);
}

// The bytes of a request however they are cut: complete, incomplete or refused.
TEST(InstanceRequest, CompleteIncompleteAndRefusedRequests) {
    using State = app::CInstanceRequest::State;
    // The pieces are appended in order; state is what the last Append returned, and files is what
    // the request then offers.
    struct Case {
        std::vector<std::string> pieces;
        State state;
        std::vector<std::string> files;
    };
    // A literal "\0" would convert to an empty string, so the NUL byte is built by count.
    const std::string nul(1, '\0');
    // Each name ends with a NUL and an empty name ends the list. "/a" NUL NUL therefore gives one
    // file, a lone NUL is a complete request without files, and NUL NUL fails because its second
    // byte follows the end. Until the end is seen, Files stays empty, even when a whole name has
    // arrived.
    const Case cases[] = {
        {{nul}, State::Complete, {}},
        {{"/a" + nul + nul}, State::Complete, {"/a"}},
        {{"/a", nul, "/b", nul, nul}, State::Complete, {"/a", "/b"}},            // one byte at a time is fine
        {{"rel" + nul + "/b" + nul + nul}, State::Complete, {"/b"}},              // relative names are left out
        {{"/a" + nul}, State::Waiting, {}},
        {{"no terminator"}, State::Waiting, {}},
        {{nul + nul}, State::Failed, {}},
        {{"/a" + nul + nul + "/b", nul + nul}, State::Failed, {}},               // bytes after the end
        {{std::string(app::CInstanceRequest::kMaxBytes, 'x'), "y"}, State::Failed, {}},   // too large
    };
    for (const Case& c : cases) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ::close(fds[1]);
        app::CInstanceRequest request(fds[0]);
        State state = State::Waiting;
        for (const std::string& piece : c.pieces) state = request.Append(piece.data(), piece.size());
        EXPECT_EQ(state, c.state) << c.pieces.front().substr(0, 20);
        EXPECT_EQ(request.Files(), c.files);
    }
}

// A client that connects and sends nothing, or sends a part and goes: Read
// returns at once each time, and the request fails when the client closes
// or the deadline passes.
TEST(InstanceRequest, ReadNeverWaitsAndTheDeadlineEndsTheRequest) {
    qbtest::TestEnv env;
    app::CSingleInstance primary(app::CSingleInstance::DefaultSocketPath());
    ASSERT_EQ(primary.Start(), app::CSingleInstance::Role::Primary);
    const int silent = qbtest::ConnectLocal(primary.SocketPath());
    ASSERT_GE(silent, 0);
    std::unique_ptr<app::CInstanceRequest> request = primary.AcceptRequest(300);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Read(), app::CInstanceRequest::State::Waiting);
    EXPECT_GT(request->MillisLeft(), 0);
    ASSERT_EQ(::write(silent, "/a", 2), 2);
    // 200 rounds of at least 5 ms last a second or more, well past the 300 ms deadline, so the
    // loop ends through MillisLeft.
    for (int i = 0; i < 200 && request->MillisLeft() > 0; ++i) {
        EXPECT_EQ(request->Read(), app::CInstanceRequest::State::Waiting);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(request->MillisLeft(), 0);
    EXPECT_EQ(request->Read(), app::CInstanceRequest::State::Failed);
    ::close(silent);

    // This client has written and closed before it is accepted. Its two bytes are still waiting in
    // the socket, so a single Read has to meet both the partial name and the end of the stream.
    const int leaving = qbtest::ConnectLocal(primary.SocketPath());
    ASSERT_GE(leaving, 0);
    ASSERT_EQ(::write(leaving, "/a", 2), 2);
    ::close(leaving);
    request = primary.AcceptRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Read(), app::CInstanceRequest::State::Failed);
}

TEST(SingleInstance, StaleSocketIsTakenOver) {
    qbtest::TestEnv env;
    const std::string path = app::CSingleInstance::DefaultSocketPath();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    // Binding creates the socket file, but without listen a connection to it is refused. Start has
    // to tell this from a running primary, or a crashed instance would block later starts.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);   // the socket file stays, nobody listens
    app::CSingleInstance instance(path);
    EXPECT_EQ(instance.Start(), app::CSingleInstance::Role::Primary);
}

} // namespace
