/*
 * Ties the hardware model and the host command thread to the exerciser module of the framework.
 * Create builds the model first and then the thread, which gets the model, the command slot, the
 * taken_ event and this module. What the thread finishes comes back through OnDone, where a save
 * reply is completed with data from the model's memory. Info lays the host exerciser's own values
 * over the base record.
 */
#include "plugins/pontalis/PontalisCmd.h"

#include "plugins/pontalis/PontalisCmdThread.h"

#include <cstring>
#include <new>

namespace pontalis {

namespace {

// Copies the words in host byte order to a place that need not be aligned. The caller provides
// four bytes for each word; nothing is checked here.
void PutWords(std::uint8_t* at, std::initializer_list<std::uint32_t> words)
{
    for (std::uint32_t w : words) {
        std::memcpy(at, &w, 4);
        at += 4;
    }
}

} // namespace

CPontalisCmd::CPontalisCmd(sim::IMsgDispatcher* dispatcher) : sim::CExerciser(dispatcher, 0, 3) {}

// The command thread holds a pointer to this module and to the hardware, so the parts are taken
// down while this object is still whole.
CPontalisCmd::~CPontalisCmd() { DestroyParts(); }

CPontalisCmdThread* CPontalisCmd::HostCommandThread() const
{
    // The cast holds because Create stores a CPontalisCmdThread here; before that the result is
    // null.
    return static_cast<CPontalisCmdThread*>(cmdThread_.get());
}

bool CPontalisCmd::Create()
{
    if (!sim::CMsgThread::Create() || !AttachToDispatcher())
        return false;
    hardware_.reset(new (std::nothrow) sim::CExerciserPciHW());
    if (!hardware_ || !hardware_->Init())
        return false;
    taken_.Reset();
    cmdThread_.reset(new (std::nothrow) CPontalisCmdThread(&slot_, hardware_.get(), &taken_, Variant(), this));
    return cmdThread_ && cmdThread_->Create();
}

void CPontalisCmd::OnInterrupt(int bits) { PostThread(sim::MSG_EXERCISER_INTERRUPT, static_cast<std::uint32_t>(bits)); }

// Returns true for the codes dealt with here and false for those left to the caller. A save (534)
// needs its own path because the thread's reply says where the data lies but does not contain it.
bool CPontalisCmd::OnDone(const sim::CExerciserCmdThread::Done& done)
{
    if (done.code == sim::kInitHardwareDone) {
        initialised_ = true;
        return true;
    }
    if (done.code == 534) {
        SendSaveReply(done);
        return true;
    }
    return false;
}

void CPontalisCmd::SendSaveReply(const sim::CExerciserCmdThread::Done& done)
{
    // Result 10 comes with a text, so the reply is passed on; for other failures the number alone
    // is sent. The size test protects the copy of four words below.
    if (done.result != 0 || done.reply.size() < 16) {
        if (done.result == 10)
            SendResult(534, done.result, done.reply);
        else
            SendValue(534, done.result);
        return;
    }
    std::uint32_t words[4];
    std::memcpy(words, done.reply.data(), 16);
    const std::uint32_t length = words[3];
    // The payload is a 0, both address halves, the length and then the data: a save of 256 bytes
    // sends 272.
    std::vector<std::uint8_t> p(16 + static_cast<std::size_t>(length));
    PutWords(p.data(), {0, words[0], words[1], length});
    if (!Hardware()->Read(p.data() + 16, words[2], length)) {
        SendValue(534, 1);
        return;
    }
    SendPayload(534, p.data(), static_cast<std::uint32_t>(p.size()));
}

sim::ExerciserInfo_T CPontalisCmd::Info() const
{
    sim::ExerciserInfo_T info = BaseInfo();
    for (sim::ExerciserDmaInfo& d : info.dma) {
        d.state = 2;
        d.word7 = 3;
        d.word8 = 1;
    }
    PutWords(info.options + 16, {0, 1, 1, 0xFF});
    PutWords(info.extendedOptions, {1, 0, 0x403, 0});
    PutWords(info.extendedOptions + 40, {0x10000});
    info.extendedTail = 0;
    PutWords(info.blockA, {3, 0, 3, 0});
    PutWords(info.bars, {3, 0, 0, 0x1FFF, 0, 5, 0, 0, 0xFF, 0});
    // The window belongs to the command thread and is copied under its lock. Before the thread
    // exists, the block stays as BaseInfo left it.
    if (const CPontalisCmdThread* t = HostCommandThread())
        t->CopyWindowBlock(info.targetWindows);
    PutWords(info.blockC + 12, {0x800000});
    return info;
}

void CPontalisCmd::SendExerciserInfo(std::uint16_t code)
{
    const sim::ExerciserInfo_T info = Info();
    SendPayload(code, &info, sizeof(info));
}

} // namespace pontalis
