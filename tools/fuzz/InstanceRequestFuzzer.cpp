// The request a later start sends to the running copy: the first byte picks
// the road and the piece size, the rest is the request as it arrives.
//   bit 0 clear: the bytes are added in pieces of 1 + (bits 7..1) bytes, as
//                several reads would bring them;
//   bit 0 set:   the bytes come through a socket whose sender then closes,
//                read with Read() as the running copy reads them.
// A complete request names only absolute files shorter than 4096 bytes,
// each one of the entries before the ending empty one, in their order; a
// refused one names none.

#include "FuzzSupport.h"

#include "app/InstanceRequest.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using State = app::CInstanceRequest::State;

// The names the request should give: the entries up to the first empty one
// when exactly one NUL follows it at the end, else none.
bool ExpectedNames(const std::string& bytes, std::vector<std::string>& names)
{
    names.clear();
    std::size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] != '\0') {
        const std::size_t end = bytes.find('\0', pos);
        if (end == std::string::npos) return false;
        const std::string entry = bytes.substr(pos, end - pos);
        if (entry[0] == '/' && entry.size() < 4096) names.push_back(entry);
        pos = end + 1;
    }
    if (pos + 1 != bytes.size()) {
        names.clear();
        return false;
    }
    return true;
}

// A request that ended after `consumed` of the bytes: complete with the
// names of exactly those bytes, or refused with none.
void Check(const app::CInstanceRequest& request, const std::string& bytes, std::size_t consumed)
{
    std::vector<std::string> expected;
    const bool whole = ExpectedNames(bytes.substr(0, consumed), expected);
    switch (request.GetState()) {
    case State::Complete:
        if (!whole || request.Files() != expected) std::abort();
        break;
    case State::Failed:
        if (!request.Files().empty()) std::abort();
        break;
    case State::Waiting:
        if (whole || !request.Files().empty()) std::abort();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    // The input is taken as it is (no copy helper): an empty one is a
    // request of no bytes on the first road.
    const std::uint8_t pick = size > 0 ? data[0] : 0;
    const std::string bytes = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    if (bytes.size() > app::CInstanceRequest::kMaxBytes) return 0;

    if ((pick & 1) == 0) {
        const std::size_t piece = 1 + (pick >> 1);
        app::CInstanceRequest request(-1);
        std::size_t consumed = 0;
        while (consumed < bytes.size() && request.GetState() == State::Waiting) {
            const std::size_t n = bytes.size() - consumed < piece ? bytes.size() - consumed : piece;
            request.Append(bytes.data() + consumed, n);
            consumed += n;
        }
        Check(request, bytes, consumed);
        // Not waiting any more: it takes nothing more.
        if (request.GetState() != State::Waiting) {
            const std::vector<std::string> files = request.Files();
            const State state = request.GetState();
            if (request.Append("/x\0\0", 4) != state || request.Files() != files) std::abort();
        }
        request.Answer();   // no descriptor: nothing is sent
        return 0;
    }

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    int buffer = 1 << 20;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fds[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    app::CInstanceRequest request(fds[0]);   // closes fds[0]
    request.Read();
    // The sender closed: the request is complete or refused, never waiting.
    if (request.GetState() == State::Waiting) std::abort();
    if (sent == bytes.size()) {
        // Read takes the bytes 4096 at a time: a request may end at such a
        // boundary, before the rest.
        bool matched = request.GetState() == State::Failed && request.Files().empty();
        for (std::size_t consumed = 4096; !matched && consumed < bytes.size(); consumed += 4096) {
            std::vector<std::string> expected;
            matched = ExpectedNames(bytes.substr(0, consumed), expected) && request.Files() == expected;
        }
        std::vector<std::string> expected;
        if (!matched && !(ExpectedNames(bytes, expected) && request.Files() == expected)) std::abort();
        if (request.GetState() == State::Failed) {
            // Refused with everything read: the bytes hold no request of their own.
            if (bytes.size() <= 4096 && ExpectedNames(bytes, expected)) std::abort();
        }
    }
    request.Answer();   // the sender is gone: no signal, no error
    return 0;
}
