// The board's readers of the firmware upload and self-test commands from
// the wire: a run of START, BLOCK and END payloads is fed to the upload's
// staging (as the control module would, one upload at a time), and
// self-test start payloads to the self-test module's parser. Every accepted
// byte must land where a shadow copy says; nothing may be written past the
// staging buffer, crash or leak.

#include "FuzzSupport.h"

#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/DownloadControl.h"
#include "plugins/framework/SelfTestThread.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using sim::CDownloadControl;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    std::unique_ptr<CDownloadControl> upload;
    std::vector<std::uint8_t> shadow;
    while (!in.Empty()) {
        const std::uint8_t op = in.U8();
        const std::vector<std::uint8_t> payload = in.Bytes(in.U16());
        const std::uint8_t* p = payload.empty() ? nullptr : payload.data();
        const auto length = static_cast<std::uint32_t>(payload.size());
        switch (op % 4) {
        case 0:   // START: a second one ends the upload (the control module refuses it)
            if (upload) {
                upload.reset();
                break;
            }
            upload = CDownloadControl::Begin(p, length);
            shadow.clear();
            if (upload)
                Check(length == CDownloadControl::kStartPayload && upload->Size() <= CDownloadControl::kMaxImageSize);
            break;
        case 1: {   // BLOCK
            if (!upload)
                break;
            const std::uint32_t before = upload->Received();
            const auto result = upload->AddBlock(p, length);
            if (result == CDownloadControl::BlockResult::Refused) {
                Check(upload->Received() == before);
                upload.reset();
                break;
            }
            if (result == CDownloadControl::BlockResult::Accepted)
                shadow.insert(shadow.end(), payload.begin() + CDownloadControl::kBlockHeader, payload.end());
            Check(upload->Received() == shadow.size() && upload->Received() <= upload->Size());
            Check(shadow.empty() || std::memcmp(upload->Image(), shadow.data(), shadow.size()) == 0);
            // A complete image carries the tag (an empty one never completes:
            // END refuses it).
            if (upload->Size() != 0 && upload->Received() == upload->Size())
                Check(std::memcmp(upload->Image() + upload->Size(), sim::kTag, 4) == 0);
            Check(upload->Percent() <= 100);
            break;
        }
        case 2:   // END
            upload.reset();
            break;
        default: {   // a self-test start payload
            sim::CSelfTestThread test(nullptr, nullptr, p, length);
            Check(!test.Create());   // never runs without a dispatcher
            if (length >= 28) {
                sim::CSelfTestThread::Region r{payload[16], payload[20], payload[24]};
                const std::uint32_t steps = sim::CSelfTestThread::StepsFor(r, payload[12]);
                Check(steps == 0 || steps % 10 == 0);
            }
            break;
        }
        }
    }
    return 0;
}
