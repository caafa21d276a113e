/*
 * Carries out PCI memory, I/O and configuration transfers from user space through the files of the
 * sysfs device tree. InitializeLibrary picks the tree, ScanCards lists its functions with their
 * memory and I/O ranges, and FindResource matches a bus address to one of those ranges. Transfer
 * opens, runs and releases in one call, while AddTransfer queues work that RunTransfers performs
 * later; both go through Prepare and Execute. The root, the open flag and the system memory
 * buffers are shared by the whole process, while cards, registrations and the queue belong to an
 * object. Writes must pass RefuseWrite before they reach a file.
 */
#include "plugins/pontalis/QbWinDriver.h"

#include "plugins/pontalis/BusFaultGuard.h"


#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace pontalis {

namespace {

// The "driver handle": the tree this process works on, chosen at
// InitializeLibrary; empty while closed.
std::mutex g_lock;
std::string g_root;
// Atomic so that IsOpen can be asked without g_lock; it is changed together with g_root under the
// lock.
std::atomic<bool> g_open{false};

// The target window's buffers by handle.
std::map<std::uint32_t, std::uint8_t*> g_buffers;
// Handle 0 is not given out, because AllocateSystemMemory uses it to report that there is no
// buffer.
std::uint32_t g_nextHandle = 1;
// 0 means no cap. Otherwise it is compared with the size after rounding up to whole pages.
std::atomic<std::uint32_t> g_memoryCap{0};
std::atomic<std::uint32_t> g_lastRequest{0};

// Replaces open() while it is set; g_lock guards both its use and its replacement.
CQbWinDriver::OpenFunction g_open_for_testing;

// The lock is held during the open itself and is not recursive, so a caller must not hold g_lock,
// and a test function must not call anything that takes it. Callers build their path with Root()
// first, which has released the lock by then.
int OpenFile(const std::string& path, int flags)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_open_for_testing)
        return g_open_for_testing(path.c_str(), flags);
    return ::open(path.c_str(), flags);
}

// The shared reader of the tree, opening its files the same way.
HostScan Scan(const std::string& root)
{
    HostScan scan(root);
    scan.openFile = [](const char* path, int flags) { return OpenFile(path, flags); };
    return scan;
}

// Transfer addresses are 32 bits wide, so a memory range that starts here or higher cannot be
// addressed by them.
constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
constexpr std::uint32_t kMaxConfigBytes = 4096;

// Returns a copy, so a path can be built without the lock even if another thread closes the
// library meanwhile.
std::string Root()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_root;
}

// Loops because pread may return fewer bytes than asked. End of file counts as a failure just like
// an error, and the buffer may then be partly filled.
bool FullRead(int fd, void* data, std::size_t n, off_t at)
{
    auto* p = static_cast<std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, at);
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        at += got;
    }
    return true;
}

// Loops over short writes like FullRead. After a failure, the bytes already written stay written.
bool FullWrite(int fd, const void* data, std::size_t n, off_t at)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, p, n, at);
        if (put <= 0)
            return false;
        p += put;
        n -= static_cast<std::size_t>(put);
        at += put;
    }
    return true;
}

// One unit of device memory, as one access of its size where it is aligned.
template <typename T> void Load(const volatile std::uint8_t* at, std::uint8_t* to)
{
    const T v = *reinterpret_cast<const volatile T*>(at);
    // Copying on the buffer side lets the caller's data have any alignment; only the device
    // address must be aligned for T.
    std::memcpy(to, &v, sizeof(T));
}
template <typename T> void Store(volatile std::uint8_t* at, const std::uint8_t* from)
{
    T v;
    std::memcpy(&v, from, sizeof(T));
    *reinterpret_cast<volatile T*>(at) = v;
}

// Size must be 1, 2, 4 or 8, since size - 1 serves as the alignment mask. A misaligned unit is
// split into bytes: 4 bytes at an address ending in 0x2 give 2 & 3 = 2, so four single-byte
// accesses are made.
void MemoryUnit(volatile std::uint8_t* at, std::uint8_t* data, std::uint32_t size, bool read)
{
    const bool aligned = (reinterpret_cast<std::uintptr_t>(at) & (size - 1)) == 0;
    if (!aligned || size == 1) {
        for (std::uint32_t i = 0; i < size; ++i) {
            if (read)
                data[i] = at[i];
            else
                at[i] = data[i];
        }
        return;
    }
    switch (size) {
    case 2: read ? Load<std::uint16_t>(at, data) : Store<std::uint16_t>(at, data); break;
    case 4: read ? Load<std::uint32_t>(at, data) : Store<std::uint32_t>(at, data); break;
    default: read ? Load<std::uint64_t>(at, data) : Store<std::uint64_t>(at, data); break;
    }
}

// The units of one memory transfer, run under the bus fault guard: nothing
// here needs cleaning up when a fault cuts it short.
struct UnitRun {
    // Device address of the first byte, already corrected for where the mapping starts within the
    // resource.
    volatile std::uint8_t* at;
    std::uint8_t* data;
    std::uint32_t byteCount;
    // A power of two up to 8, because GetCommandInfo gives other sizes no memory space.
    std::uint32_t dataSize;
    bool read;
    // Null when nobody watches, which allows the loop without a call per unit.
    const std::function<void(const CQbWinDriver::Access&)>* onAccess;
    CQbWinDriver::Access access;   // of the first unit
};

// Aligned units of one size, one access each, and nobody watching.
template <typename T> void AlignedUnits(volatile std::uint8_t* at, std::uint8_t* data, std::uint32_t units, bool read)
{
    volatile T* p = reinterpret_cast<volatile T*>(at);
    if (read) {
        for (std::uint32_t i = 0; i < units; ++i) {
            const T v = p[i];
            std::memcpy(data + i * sizeof(T), &v, sizeof(T));
        }
    } else {
        for (std::uint32_t i = 0; i < units; ++i) {
            T v;
            std::memcpy(&v, data + i * sizeof(T), sizeof(T));
            p[i] = v;
        }
    }
}

// Without an observer and with an aligned start, whole units go through AlignedUnits; otherwise
// they go one by one through MemoryUnit, reported before each access. Bytes left over are moved
// singly in both cases: 10 bytes in units of 4 make two 4-byte accesses, done becomes 8, and two
// 1-byte accesses follow.
void RunUnits(void* context)
{
    UnitRun& r = *static_cast<UnitRun*>(context);
    std::uint32_t done = 0;
    if (!r.onAccess && (reinterpret_cast<std::uintptr_t>(r.at) & (r.dataSize - 1)) == 0) {
        const std::uint32_t units = r.byteCount / r.dataSize;
        switch (r.dataSize) {
        case 1: AlignedUnits<std::uint8_t>(r.at, r.data, units, r.read); break;
        case 2: AlignedUnits<std::uint16_t>(r.at, r.data, units, r.read); break;
        case 4: AlignedUnits<std::uint32_t>(r.at, r.data, units, r.read); break;
        default: AlignedUnits<std::uint64_t>(r.at, r.data, units, r.read); break;
        }
        done = units * r.dataSize;
    }
    const auto note = [&](std::uint32_t width) {
        if (r.onAccess) {
            // Works on a copy so that r.access keeps the address of the first unit and done can be
            // added afresh each time.
            CQbWinDriver::Access a = r.access;
            a.address += done;
            a.width = width;
            (*r.onAccess)(a);
        }
    };
    for (; r.byteCount - done >= r.dataSize; done += r.dataSize) {
        note(r.dataSize);
        MemoryUnit(r.at + done, r.data + done, r.dataSize, r.read);
    }
    for (; done < r.byteCount; ++done) {
        note(1);
        MemoryUnit(r.at + done, r.data + done, 1, r.read);
    }
}

} // namespace

// An empty variable counts as unset. The closing slash is needed because folder names are appended
// directly to the root.
std::string SysfsRoot()
{
    const char* v = std::getenv(kSysfsRootVariable);
    std::string root = v && *v ? v : "/sys/bus/pci/devices/";
    if (root.back() != '/')
        root += '/';
    return root;
}

CQbWinDriver::CQbWinDriver() = default;

CQbWinDriver::~CQbWinDriver()
{
    // The mappings and files are this process's own: they go with the object.
    for (Registered& r : registered_)
        Unregister(r);
}

// The directory is checked before anything changes, so a failed call leaves an earlier root and
// open state as they were.
bool CQbWinDriver::InitializeLibrary()
{
    const std::string root = SysfsRoot();
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::lock_guard<std::mutex> lock(g_lock);
    g_root = root;
    g_open.store(true);
    return true;
}

// Closes the library for every driver object in the process. Files and mappings an object already
// holds stay until it unregisters them, but RunTransfers then stops at its IsOpen test.
bool CQbWinDriver::FreeLibrary()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_root.clear();
    g_open.store(false);
    return true;
}

bool CQbWinDriver::IsOpen() { return g_open.load(); }

bool CQbWinDriver::Open() { return InitializeLibrary() && ScanCards(); }

bool CQbWinDriver::Close()
{
    FreeLibrary();
    return true;
}

// Rebuilds the card list from the tree. Registrations and queued transfers refer to cards and
// items by position, so they are meaningful only for the list they were made from. A tree without
// a usable function makes this, and so Open, return false.
bool CQbWinDriver::ScanCards()
{
    cards_.clear();
    if (!IsOpen())
        return false;
    const HostScan scan = Scan(Root());
    for (const std::string& folder : scan.Functions()) {
        Card card;
        card.folder = folder;
        unsigned domain = 0;
        // The fields are hexadecimal: 0000:03:1f.2 gives bus 3, slot 31 and function 2. A folder
        // that does not yield all four is left out.
        if (std::sscanf(folder.c_str(), "%x:%x:%x.%x", &domain, &card.bus, &card.slot, &card.function) != 4)
            continue;
        const std::vector<HostResource> lines = scan.ReadResources(folder);
        // Lines 0 to 5 are the base address registers, each with its resourceN file.
        for (unsigned i = 0; i < lines.size() && i < 6; ++i) {
            const HostResource& r = lines[i];
            // Skips unused registers, which read as zeros, and ranges whose length would wrap
            // below zero.
            if (r.end < r.start || (r.start == 0 && r.end == 0))
                continue;
            const bool io = (r.flags & kResourceIo) != 0, mem = (r.flags & kResourceMem) != 0;
            // The range must be exactly one of I/O or memory; neither flag or both flags leave its
            // kind undecided.
            if (io == mem)
                continue;
            // The end is inclusive: 0xF0000000 to 0xF0000FFF has length 0x1000. The line number i
            // is kept because skipped lines make an item's position differ from the number in its
            // resource file name.
            card.items.push_back(Item{mem ? 2u : 3u, r.start, r.end - r.start + 1, i});
        }
        cards_.push_back(std::move(card));
    }
    return !cards_.empty();
}

// Splits a bus command into space and direction, and returns the operation code for that command
// and unit size. A memory read (6) of 4 bytes uses column 2 and returns 42. An unknown command, or
// a size other than 1, 2, 4 or 8, leaves both outputs at none and returns 0, so callers test the
// space rather than the return value.
std::uint32_t CQbWinDriver::GetCommandInfo(std::uint32_t busCommand, std::uint32_t dataSize, std::uint32_t* space,
                                           std::uint32_t* direction)
{
    *space = kSpaceNone;
    *direction = kDirNone;
    // Configuration commands are settled before the size is looked at, so they accept any dataSize
    // and return 0 even though they are valid.
    if (busCommand == 10 || busCommand == 11) {
        *space = kSpaceConfig;
        *direction = busCommand == 10 ? kDirRead : kDirWrite;
        return 0;
    }
    int column = -1;
    switch (dataSize) {
    case 1: column = 0; break;
    case 2: column = 1; break;
    case 4: column = 2; break;
    case 8: column = 3; break;
    default: return 0;
    }
    static constexpr std::uint32_t kIoRead[4] = {20, 21, 22, 26}, kIoWrite[4] = {23, 24, 25, 27};
    static constexpr std::uint32_t kMemRead[4] = {40, 41, 42, 46}, kMemWrite[4] = {43, 44, 45, 47};
    switch (busCommand) {
    case 2: *space = kSpaceIo; *direction = kDirRead; return kIoRead[column];
    case 3: *space = kSpaceIo; *direction = kDirWrite; return kIoWrite[column];
    case 6: *space = kSpaceMemory; *direction = kDirRead; return kMemRead[column];
    case 7: *space = kSpaceMemory; *direction = kDirWrite; return kMemWrite[column];
    default: return 0;
    }
}

// Bit 0 set with a nonzero bus selects the form that holds the device number in bits 11 to 15:
// 0x00021901 is bus 2, device 3, function 1, register 0. Otherwise the device is given by a single
// select bit from bit 11 up, so 0x00010000, with bit 16 set, is device 5.
bool CQbWinDriver::DecodeConfigAddress(std::uint32_t a, std::uint32_t* bus, std::uint32_t* device,
                                       std::uint32_t* function, std::uint32_t* reg)
{
    *bus = (a & 1u) ? (a >> 16) & 0xFFu : 0;
    if (*bus != 0) {
        *device = (a >> 11) & 0x1Fu;
    } else {
        const std::uint32_t idsel = a >> 11;   // bits 11 to 31
        // No select bit names no device and several name more than one, so both are refused.
        if (std::popcount(idsel) != 1)
            return false;
        *device = static_cast<std::uint32_t>(std::countr_zero(idsel));
    }
    *function = (a >> 8) & 7u;
    *reg = (a >> 2) & 0x3Fu;
    return true;
}

// Records the refusal in writeRefused_, which lets a caller tell a blocked write from other
// failures. The public transfer calls clear the flag on entry, so it describes the latest one.
bool CQbWinDriver::RefuseWrite(std::uint32_t direction)
{
    if (direction == kDirWrite && !writesAllowed_) {
        writeRefused_ = true;
        return true;
    }
    return false;
}

// The pointer leads into cards_ and is valid only until the next scan.
const CQbWinDriver::Card* CQbWinDriver::FindCard(std::uint32_t bus, std::uint32_t slot, std::uint32_t function) const
{
    for (const Card& c : cards_)
        if (c.bus == bus && c.slot == slot && c.function == function)
            return &c;
    return nullptr;
}

// Finds the first range of the right kind that holds the address. Only the start address is tested
// here; Execute and AddTransfer check that the whole transfer fits.
bool CQbWinDriver::FindResource(std::uint32_t space, std::uint32_t address, std::size_t* card, std::size_t* item) const
{
    const std::uint32_t kind = space == kSpaceMemory ? 2 : 3;
    for (std::size_t c = 0; c < cards_.size(); ++c)
        for (std::size_t i = 0; i < cards_[c].items.size(); ++i) {
            const Item& it = cards_[c].items[i];
            if (it.kind != kind || (kind == 2 && it.start >= kFourGiB))
                continue;
            // The start is compared first so that the subtraction cannot wrap, and no end address
            // has to be computed.
            if (it.start <= address && address - it.start < it.length) {
                *card = c;
                *item = i;
                return true;
            }
        }
    return false;
}

// Prepares one empty slot per item of the card; files are opened later by Prepare, and only for
// items that are used.
bool CQbWinDriver::Register(std::size_t card, Registered* out)
{
    out->card = card;
    out->items.assign(cards_[card].items.size(), Mapped{});
    return IsOpen();
}

void CQbWinDriver::Unregister(Registered& r)
{
    for (Mapped& m : r.items) {
        if (m.base)
            ::munmap(m.base, m.length);
        if (m.fd >= 0)
            ::close(m.fd);
        m = Mapped{};
    }
}

// Makes sure the item's file is open with enough access and, for memory, that the mapping covers
// the transfer. The caller must already have checked the range against the resource. With whole
// set, as for queued transfers, the entire resource is mapped, so later runs find it ready.
bool CQbWinDriver::Prepare(Registered& r, std::size_t item, std::uint32_t direction, std::uint64_t offset,
                           std::uint64_t byteCount, bool whole)
{
    Mapped& m = r.items[item];
    const bool write = direction == kDirWrite;
    // An I/O item has no mapping and is used through its file descriptor, so a null base counts as
    // covered.
    const bool mapped = m.base == nullptr || (m.first <= offset && offset - m.first + byteCount <= m.length);
    if (m.fd >= 0 && (m.writable || !write) && mapped)
        return true;
    // A read-only registration that now has to write is opened again.
    if (m.base)
        ::munmap(m.base, m.length);
    if (m.fd >= 0)
        ::close(m.fd);
    // Cleared before the new open, so a failure below does not leave a closed descriptor or a
    // removed mapping in the slot.
    m = Mapped{};
    const Card& card = cards_[r.card];
    const Item& it = card.items[item];
    const std::string path = Root() + card.folder + "/resource" + std::to_string(it.index);
    const int fd = OpenFile(path, (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // A mapped file must cover the whole resource: an access past its end would fault.
    if (it.kind == 2 && (::fstat(fd, &st) != 0 || st.st_size < 0 ||
                         static_cast<std::uint64_t>(st.st_size) < it.length || it.length > SIZE_MAX)) {
        ::close(fd);
        return false;
    }
    m.fd = fd;
    m.writable = write;
    if (it.kind == 2) {
        // The pages the transfer touches (an immediate transfer maps no more).
        const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        // mmap needs a page-aligned file offset. With 4096-byte pages, 4 bytes at offset 5000 map
        // from 4096 up to 8192, and Execute then starts 904 bytes into the mapping.
        const std::uint64_t first = whole ? 0 : offset / page * page;
        const std::uint64_t end = whole ? it.length : std::min<std::uint64_t>(it.length, (offset + byteCount + page - 1) / page * page);
        void* p = ::mmap(nullptr, static_cast<std::size_t>(end - first), write ? PROT_READ | PROT_WRITE : PROT_READ,
                         MAP_SHARED, fd, static_cast<off_t>(first));
        if (p == MAP_FAILED) {
            ::close(fd);
            m = Mapped{};
            return false;
        }
        m.base = static_cast<std::uint8_t*>(p);
        m.length = static_cast<std::size_t>(end - first);
        // Remembered because base corresponds to this offset in the resource, not to its start.
        m.first = first;
    }
    return true;
}

// Runs one transfer for both the immediate and the queued path. Memory goes through the mapping
// under the fault guard, and I/O through reads and writes on the resource file. A failure part way
// does not undo the units already moved.
bool CQbWinDriver::Execute(Registered& r, const Queued& q)
{
    const Item& it = cards_[r.card].items[q.item];
    // Written as a subtraction after the offset test, so a large byteCount cannot wrap the sum and
    // pass.
    if (q.offset > it.length || q.byteCount > it.length - q.offset)
        return false;   // the transfer would run past the resource
    if (!Prepare(r, q.item, q.direction, q.offset, q.byteCount, false))
        return false;
    const Mapped& m = r.items[q.item];
    auto* data = static_cast<std::uint8_t*>(q.data);
    const bool read = q.direction == kDirRead;
    std::uint32_t done = 0;
    const auto note = [&](std::uint32_t width) {
        if (onAccess)
            onAccess(Access{q.space, q.direction, it.start + q.offset + done, width});
    };
    if (q.space == kSpaceMemory) {
        // A device that went away under the mapping faults here: the transfer fails.
        UnitRun run{m.base + (q.offset - m.first), data, q.byteCount, q.dataSize, read,
                    onAccess ? &onAccess : nullptr, Access{q.space, q.direction, it.start + q.offset, 0}};
        return RunGuarded(m.base, m.length, RunUnits, &run);
    }
    // I/O: one access per unit, 8 bytes as two of 4.
    const std::uint32_t unit = q.dataSize == 8 ? 4 : q.dataSize;
    while (done < q.byteCount) {
        // When less than a unit remains, the rest goes byte by byte: 6 bytes in units of 4 make
        // accesses of 4, 1 and 1.
        const std::uint32_t n = q.byteCount - done >= unit ? unit : 1;
        const off_t at = static_cast<off_t>(q.offset + done);
        note(n);
        if (!(read ? FullRead(m.fd, data + done, n, at) : FullWrite(m.fd, data + done, n, at)))
            return false;
        done += n;
    }
    return true;
}

// Performs one transfer at once with a registration of its own, released on success and failure
// alike, so nothing stays open and the queue is untouched. Configuration commands take their
// address in encoded form and leave through the first branch.
bool CQbWinDriver::Transfer(std::uint32_t busCommand, std::uint32_t address, std::uint32_t byteCount,
                            std::uint32_t dataSize, void* data)
{
    writeRefused_ = false;
    std::uint32_t space = 0, direction = 0;
    GetCommandInfo(busCommand, dataSize, &space, &direction);
    if (space == kSpaceConfig)
        return ConfigTransferEncoded(busCommand, address, byteCount, dataSize, data);
    if (space == kSpaceNone || !IsOpen() || (byteCount && !data) || RefuseWrite(direction))
        return false;
    std::size_t card = 0, item = 0;
    if (!FindResource(space, address, &card, &item))
        return false;
    Registered r;
    if (!Register(card, &r))
        return false;
    const Queued q{space, direction, dataSize, 0, item, address - cards_[card].items[item].start, byteCount, data};
    const bool ok = Execute(r, q);
    Unregister(r);
    return ok;
}

// Checks a transfer and queues it without touching the device. Only the data pointer is stored, so
// the buffer must stay valid until the queue has run for the last time.
bool CQbWinDriver::AddTransfer(std::uint32_t busCommand, std::uint32_t address, std::uint32_t byteCount,
                               std::uint32_t dataSize, void* data)
{
    writeRefused_ = false;
    std::uint32_t space = 0, direction = 0;
    GetCommandInfo(busCommand, dataSize, &space, &direction);
    std::size_t card = 0, item = 0;
    bool ok = (space == kSpaceMemory || space == kSpaceIo) && IsOpen() && (!byteCount || data) &&
              !RefuseWrite(direction) && FindResource(space, address, &card, &item);
    if (ok) {
        const Item& it = cards_[card].items[item];
        const std::uint64_t offset = address - it.start;
        ok = offset <= it.length && byteCount <= it.length - offset;
        // Transfers on the same card share one registration and so its open files. Starting at
        // size() means none was found yet, and is also the position a new one will get.
        std::size_t reg = registered_.size();
        for (std::size_t i = 0; ok && i < registered_.size(); ++i)
            if (registered_[i].card == card)
                reg = i;
        if (ok && reg == registered_.size()) {
            Registered r;
            ok = Register(card, &r);
            if (ok)
                registered_.push_back(std::move(r));
        }
        // The files are opened now, so that a queue that cannot run fails here.
        if (ok)
            ok = Prepare(registered_[reg], item, direction, offset, byteCount, true);
        if (ok)
            queue_.push_back(Queued{space, direction, dataSize, reg, item, offset, byteCount, data});
    }
    // One rejected transfer discards the whole queue, including the entries accepted before it, so
    // a partial sequence is not left to run.
    if (!ok) {
        const bool refused = writeRefused_;
        UnregisterCards();
        writeRefused_ = refused;
    }
    return ok;
}

void CQbWinDriver::ResetTransfers() { UnregisterCards(); }

void CQbWinDriver::UnregisterCards()
{
    for (Registered& r : registered_)
        Unregister(r);
    registered_.clear();
    queue_.clear();
}

// Runs the queue in the order it was added and stops at the first failure, leaving earlier
// transfers done. The queue is kept, so it can be run again until it is reset; an empty queue
// succeeds.
bool CQbWinDriver::RunTransfers()
{
    writeRefused_ = false;
    if (!IsOpen())
        return false;
    for (const Queued& q : queue_) {
        // Checked again at run time, so the current write setting decides and not the one in force
        // when the transfer was queued.
        if (RefuseWrite(q.direction))
            return false;
        if (!Execute(registered_[q.registered], q))
            return false;
    }
    return true;
}

// Opens the config file for this one access only. It does not test the write permission itself, so
// callers must have passed RefuseWrite before asking for a write.
bool CQbWinDriver::ConfigAccess(const Card& card, std::uint32_t offset, std::uint32_t byteCount, bool read, void* data)
{
    // Offset and length must stay within 4096 bytes; the subtraction cannot wrap because the
    // offset is tested first.
    if (!IsOpen() || offset > kMaxConfigBytes || byteCount > kMaxConfigBytes - offset || (byteCount && !data))
        return false;
    if (byteCount == 0)
        return true;
    if (onAccess)
        onAccess(Access{kSpaceConfig, read ? kDirRead : kDirWrite, offset, byteCount});
    const std::string path = Root() + card.folder + "/config";
    const int fd = OpenFile(path, (read ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = read ? FullRead(fd, data, byteCount, offset) : FullWrite(fd, data, byteCount, offset);
    ::close(fd);
    return ok;
}

bool CQbWinDriver::ConfigTransfer(std::uint32_t busCommand, std::uint32_t bus, std::uint32_t slot,
                                  std::uint32_t function, std::uint32_t reg, std::uint32_t byteCount,
                                  std::uint32_t dataSize, void* data)
{
    writeRefused_ = false;
    std::uint32_t space = 0, direction = 0;
    GetCommandInfo(busCommand, dataSize, &space, &direction);
    const Card* card = FindCard(bus, slot, function);
    // Registers count in 4-byte steps, so the last one accepted is 1023, at byte 4092.
    if (!card || reg >= kMaxConfigBytes / 4)
        return false;
    const bool read = direction == kDirRead;
    // Whatever is not a read is treated as a write here, so a command without a direction is held
    // back too.
    if (!read && RefuseWrite(kDirWrite))
        return false;
    return ConfigAccess(*card, reg * 4, byteCount, read, data);
}

// The encoded register number has 6 bits, so a transfer starts at byte 252 at the latest. Higher
// starting offsets need ConfigTransfer with a plain register number.
bool CQbWinDriver::ConfigTransferEncoded(std::uint32_t busCommand, std::uint32_t configAddress,
                                         std::uint32_t byteCount, std::uint32_t dataSize, void* data)
{
    std::uint32_t bus = 0, device = 0, function = 0, reg = 0;
    if (!DecodeConfigAddress(configAddress, &bus, &device, &function, &reg))
        return false;
    return ConfigTransfer(busCommand, bus, device, function, reg, byteCount, dataSize, data);
}

// Follows the capability list from the pointer at 0x34. In each entry byte 0 is the identifier and
// byte 1 points to the next entry; identifier 0x10 is PCI Express. The output is 0 unless it is
// found.
bool CQbWinDriver::FindPciExpressCapability(std::uint32_t* offsetOut, std::uint32_t bus, std::uint32_t slot,
                                            std::uint32_t function)
{
    *offsetOut = 0;
    std::uint8_t word[4] = {};
    if (!ConfigTransfer(10, bus, slot, function, 0x34 / 4, 4, 4, word))
        return false;
    std::uint32_t pointer = word[0];
    for (int entries = 0; pointer != 0;) {
        // The pointer's low two bits are reserved.
        pointer &= 0xFCu;
        if (pointer == 0 || !ConfigTransfer(10, bus, slot, function, pointer / 4, 4, 4, word))
            return false;
        // The limit of 20 entries ends the walk when the list loops back on itself.
        if (++entries > 20 || word[0] == 0)
            return false;
        if (word[0] == 0x10) {
            *offsetOut = pointer;
            return true;
        }
        pointer = word[1];
    }
    return false;
}

// Starts a link retrain by writing the register with bit 5 set and bit 7 following extendedSync,
// then puts the old value back. With an old value of 0x0040 and extendedSync nonzero, 0x00E0 is
// written first and 0x0040 after it.
bool CQbWinDriver::WriteLinkControl(std::uint32_t bus, std::uint32_t slot, std::uint32_t function,
                                    std::uint32_t registerOffset, std::int32_t extendedSync)
{
    writeRefused_ = false;
    const Card* card = FindCard(bus, slot, function);
    if (!card || RefuseWrite(kDirWrite))
        return false;
    std::uint8_t old[2] = {};
    if (!ConfigAccess(*card, registerOffset, 2, true, old))
        return false;
    std::uint16_t value = static_cast<std::uint16_t>(old[0] | (old[1] << 8));
    value = static_cast<std::uint16_t>(extendedSync ? value | 0x80u : value & ~0x80u);
    value |= 0x20u;
    const std::uint8_t retrain[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    // The old value is written only if the first write succeeded, and both must succeed for a true
    // result.
    return ConfigAccess(*card, registerOffset, 2, false, const_cast<std::uint8_t*>(retrain)) &&
           ConfigAccess(*card, registerOffset, 2, false, old);
}

void CQbWinDriver::SetOpenForTesting(OpenFunction open)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_open_for_testing = std::move(open);
}

void CQbWinDriver::SetSystemMemoryCapForTesting(std::uint32_t bytes) { g_memoryCap.store(bytes); }

std::uint32_t CQbWinDriver::LastSystemMemoryRequest() { return g_lastRequest.load(); }

// Outputs are cleared first, so a failure leaves no stale pointer or handle. On success the size
// is replaced by the rounded one, and the memory is zeroed and belongs to the handle until
// FreeSystemMemory.
bool CQbWinDriver::AllocateSystemMemory(WdSystemMemory_T& memory)
{
    memory.busAddress = 0;
    memory.processAddress = nullptr;
    memory.handle = 0;
    if (memory.size == 0 || memory.size > 0xFFFFF000u || !IsOpen())
        return false;
    // Rounds up to whole 4096-byte pages: 5000 becomes 8192. The upper limit tested above keeps
    // the addition within 32 bits.
    const std::uint32_t size = (memory.size + 4095u) & ~4095u;
    // Recorded before the cap is applied, so a request the cap refuses is still visible to
    // LastSystemMemoryRequest.
    g_lastRequest.store(size);
    const std::uint32_t cap = g_memoryCap.load();
    if (cap != 0 && size > cap)
        return false;
    // Process memory: nothing on the bus can master into it, so its bus
    // address stays 0.
    void* p = std::aligned_alloc(4096, size);
    if (!p)
        return false;
    std::memset(p, 0, size);
    std::lock_guard<std::mutex> lock(g_lock);
    memory.handle = g_nextHandle++;
    if (g_nextHandle == 0)
        g_nextHandle = 1;
    g_buffers[memory.handle] = static_cast<std::uint8_t*>(p);
    memory.processAddress = static_cast<std::uint8_t*>(p);
    memory.size = size;
    return true;
}

// Only the handle counts; the pointer freed is the one stored for it. An unknown or already freed
// handle is ignored.
void CQbWinDriver::FreeSystemMemory(WdSystemMemory_T memory)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto it = g_buffers.find(memory.handle);
    if (it == g_buffers.end())
        return;
    std::free(it->second);
    g_buffers.erase(it);
}

// Reads the tree anew rather than using cards_, so ScanCards need not have run. No value means the
// library is closed or the scan itself gave none.
std::optional<std::vector<std::uint8_t>> CQbWinDriver::ScanDevices(int fullHeader, std::uint32_t ownSerial)
{
    if (!IsOpen())
        return std::nullopt;
    return Scan(Root()).ScanDevices(fullHeader, ownSerial);
}

std::optional<std::vector<std::uint8_t>> CQbWinDriver::ScanExtendedPciExpressConfigSpace(std::uint32_t bus,
                                                                                         std::uint32_t slot,
                                                                                         std::uint32_t function)
{
    if (!IsOpen())
        return std::nullopt;
    return Scan(Root()).ScanExtended(bus, slot, function);
}

std::optional<std::vector<std::uint8_t>> CQbWinDriver::ScanVPDCapabilities(std::uint32_t bus, std::uint32_t slot,
                                                                           std::uint32_t function,
                                                                           std::uint32_t capabilityOffset)
{
    if (!IsOpen())
        return std::nullopt;
    return Scan(Root()).ScanVpd(bus, slot, function, capabilityOffset);
}

} // namespace pontalis
