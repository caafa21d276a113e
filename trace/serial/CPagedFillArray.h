#pragma once
// An array of a fixed size whose entries read as a fill value until they
// are written: storage comes in pages of kPageEntries entries, each made
// (filled) on the first write into it. Sizing costs time and memory by the
// page table only, so an array of tens of millions of lines is sized at
// once and costs memory as its lines are written.
//
// With a limit of plain pages (SetPlainPageLimit), the written pages used
// least recently beyond it are packed: each entry's 32-bit words as the
// change from the entry before, most in a byte, runs of equal changes
// counted once (a page of consecutive packet indexes packs into a few
// bytes). A read or
// write of a packed page unpacks it again. Packing loses nothing: the
// entries read the same whatever the limit.
//
// Reads through the const operator[] never make a page; they return the
// entry by value. The non-const operator[] and the iterators' writes make
// the page they reach (the reference stays good until the next access).
//
// Thread safety: as a std::vector's. Reads from several threads at once
// are safe (with a limit they take the array's own lock: a read may
// unpack a page); a write goes alone.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

template <class T>
class CPagedFillArray {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0, "entries of 32-bit words");

public:
    // (pages of 64 KiB or less for entries of up to 8 bytes come from the
    // heap, not each from a mapping of its own with a page of overhead)
    static constexpr std::size_t kPageEntries = std::size_t(1) << 13;
    static constexpr std::size_t kPageBytes = kPageEntries * sizeof(T);

    CPagedFillArray() = default;
    CPagedFillArray(const CPagedFillArray& other) { *this = other; }
    CPagedFillArray(CPagedFillArray&& other) noexcept { MoveFrom(other); }
    CPagedFillArray& operator=(CPagedFillArray&& other) noexcept
    {
        if (this != &other)
            MoveFrom(other);
        return *this;
    }
    CPagedFillArray& operator=(const CPagedFillArray& other)
    {
        if (this == &other)
            return *this;
        std::lock_guard<std::mutex> guard(other.lock_);
        size_ = other.size_;
        fill_ = other.fill_;
        limit_ = other.limit_;
        clock_ = 0;
        plain_.clear();
        pages_.clear();
        pages_.resize(other.pages_.size());
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            const Page& from = other.pages_[p];
            Page& to = pages_[p];
            to.packed = from.packed;
            if (from.plain) {
                to.plain = std::make_unique<T[]>(kPageEntries);
                std::copy(from.plain.get(), from.plain.get() + kPageEntries, to.plain.get());
                to.used = ++clock_;
                plain_.push_back(p);
            }
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The pages written so far (each of kPageEntries entries), plain or packed.
    std::size_t CommittedPages() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::size_t count = 0;
        for (const Page& page : pages_)
            count += page.plain || !page.packed.empty() ? 1 : 0;
        return count;
    }
    // The bytes the pages take now (plain pages whole, packed ones as packed).
    std::size_t PageBytes() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::size_t bytes = 0;
        for (const Page& page : pages_)
            bytes += (page.plain ? kPageBytes : 0) + page.packed.capacity();
        return bytes;
    }
    std::size_t PlainPages() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return plain_.size();
    }

    // At most pages written pages stay plain (0: all, the default); those
    // used least recently are packed at once when there are more.
    void SetPlainPageLimit(std::size_t pages)
    {
        std::lock_guard<std::mutex> guard(lock_);
        limit_ = pages;
        Trim(static_cast<std::size_t>(-1));
    }
    std::size_t GetPlainPageLimit() const { return limit_; }

    // n entries of value (no page made).
    void assign(std::size_t n, const T& value)
    {
        pages_.clear();
        plain_.clear();
        fill_ = value;
        size_ = n;
        pages_.resize(PagesFor(n));
    }
    void clear() { assign(0, fill_); }
    // Shrinks, or grows with entries of value.
    void resize(std::size_t n, const T& value = T{})
    {
        if (CommittedPages() == 0) {
            const std::size_t keep = size_;
            if (keep == 0 || Same(value, fill_)) {
                fill_ = keep == 0 ? value : fill_;
                size_ = n;
                pages_.resize(PagesFor(n));
                return;
            }
        }
        const std::size_t old = size_;
        if (n < old) {
            // Entries past the end read as the fill value again.
            const std::size_t kept = PagesFor(n) * kPageEntries;
            for (std::size_t i = n; i < old && i < kept; ++i)
                if (Written(i / kPageEntries))
                    (*this)[i] = fill_;
            pages_.resize(PagesFor(n));
            plain_.erase(std::remove_if(plain_.begin(), plain_.end(),
                                        [this](std::size_t p) { return p >= pages_.size(); }),
                         plain_.end());
            size_ = n;
            return;
        }
        pages_.resize(PagesFor(n));
        size_ = n;
        if (!Same(value, fill_))
            for (std::size_t i = old; i < n; ++i)
                (*this)[i] = value;
    }

    T operator[](std::size_t i) const
    {
        const Page& page = pages_[i / kPageEntries];
        if (limit_ == 0)
            return page.plain ? page.plain[i % kPageEntries] : fill_;
        std::lock_guard<std::mutex> guard(lock_);
        if (page.plain) {
            page.used = ++clock_;
            return page.plain[i % kPageEntries];
        }
        if (page.packed.empty())
            return fill_;
        return Unpack(i / kPageEntries)[i % kPageEntries];
    }
    T& operator[](std::size_t i)
    {
        const std::size_t p = i / kPageEntries;
        Page& page = pages_[p];
        if (page.plain) {
            page.used = ++clock_;
            return page.plain[i % kPageEntries];
        }
        if (!page.packed.empty())
            return Unpack(p)[i % kPageEntries];
        page.plain = std::make_unique<T[]>(kPageEntries);
        std::fill(page.plain.get(), page.plain.get() + kPageEntries, fill_);
        page.used = ++clock_;
        plain_.push_back(p);
        Trim(p);
        return page.plain[i % kPageEntries];
    }

    // Iterators by index (std::fill, range for, comparisons).
    template <class Owner, class Ref>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::remove_reference_t<Ref>*;
        using reference = Ref;
        Iterator() = default;
        Iterator(Owner* owner, std::size_t index) : owner_(owner), index_(index) {}
        Ref operator*() const { return (*owner_)[index_]; }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        Owner* owner_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = Iterator<CPagedFillArray, T&>;
    using const_iterator = Iterator<const CPagedFillArray, T>;
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    // A copy of the entries (tests and references compare vectors).
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }
    bool operator==(const std::vector<T>& other) const
    {
        if (other.size() != size_)
            return false;
        for (std::size_t i = 0; i < size_; ++i)
            if (!((*this)[i] == other[i]))
                return false;
        return true;
    }

private:
    static constexpr std::size_t kWords = sizeof(T) / 4;
    struct Page {
        std::unique_ptr<T[]> plain;
        std::vector<std::uint8_t> packed;   // (empty while plain or never written)
        mutable std::uint64_t used = 0;
    };

    static std::size_t PagesFor(std::size_t n) { return (n + kPageEntries - 1) / kPageEntries; }
    static bool Same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
    bool Written(std::size_t p) const { return pages_[p].plain || !pages_[p].packed.empty(); }

    void MoveFrom(CPagedFillArray& other)
    {
        pages_ = std::move(other.pages_);
        plain_ = std::move(other.plain_);
        size_ = other.size_;
        fill_ = other.fill_;
        limit_ = other.limit_;
        clock_ = other.clock_;
        other.pages_.clear();
        other.plain_.clear();
        other.size_ = 0;
    }

    static void PutVarint(std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        while (v >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    static std::uint32_t GetVarint(const std::uint8_t*& p)
    {
        std::uint32_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = *p++;
            v |= std::uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
    }
    static void Words(const T& entry, std::uint32_t (&words)[kWords]) { std::memcpy(words, &entry, sizeof(T)); }

    // The page's entries, each as the change of its 32-bit words from the
    // entry before (the first's from zero), zigzag coded: one byte when the
    // changes are small (one word below 0xF0; two words of at most 14 and
    // 15: a nibble each), else kFull and a varint a word; kRun and a count
    // repeat the last change.
    static constexpr std::uint8_t kRun = 0xF0;
    static constexpr std::uint8_t kFull = 0xF1;
    static std::uint32_t Zigzag(std::uint32_t d) { return (d << 1) ^ (0u - (d >> 31)); }
    static std::uint32_t Unzigzag(std::uint32_t z) { return (z >> 1) ^ (0u - (z & 1)); }
    static bool Small(const std::uint32_t (&z)[kWords], std::uint8_t& byte)
    {
        if constexpr (kWords == 1) {
            byte = static_cast<std::uint8_t>(z[0]);
            return z[0] < kRun;
        } else if constexpr (kWords == 2) {
            byte = static_cast<std::uint8_t>(z[0] << 4 | z[1]);
            return z[0] <= 14 && z[1] <= 15;
        } else {
            return false;
        }
    }
    static std::vector<std::uint8_t> Pack(const T* entries)
    {
        std::vector<std::uint8_t> out;
        std::uint32_t before[kWords] = {}, last[kWords] = {};
        std::uint32_t repeats = 0;
        bool any = false;
        auto put = [&out](const std::uint32_t (&z)[kWords]) {
            std::uint8_t byte = 0;
            if (Small(z, byte)) {
                out.push_back(byte);
                return;
            }
            out.push_back(kFull);
            for (std::size_t w = 0; w < kWords; ++w)
                PutVarint(out, z[w]);
        };
        auto flush = [&] {
            std::uint8_t byte = 0;
            if (repeats > 0 && repeats <= 2 && Small(last, byte)) {
                out.insert(out.end(), repeats, byte);
            } else if (repeats > 0) {
                out.push_back(kRun);
                PutVarint(out, repeats);
            }
            repeats = 0;
        };
        for (std::size_t i = 0; i < kPageEntries; ++i) {
            std::uint32_t words[kWords], z[kWords];
            Words(entries[i], words);
            for (std::size_t w = 0; w < kWords; ++w) {
                z[w] = Zigzag(words[w] - before[w]);
                before[w] = words[w];
            }
            if (any && std::memcmp(z, last, sizeof z) == 0) {
                ++repeats;
                continue;
            }
            flush();
            put(z);
            std::memcpy(last, z, sizeof z);
            any = true;
        }
        flush();
        out.shrink_to_fit();
        return out;
    }
    static void UnpackInto(const std::vector<std::uint8_t>& packed, T* entries)
    {
        const std::uint8_t* p = packed.data();
        const std::uint8_t* const end = p + packed.size();
        std::uint32_t words[kWords] = {}, delta[kWords] = {};
        std::size_t i = 0;
        auto take = [&](std::uint32_t times) {
            for (std::uint32_t r = 0; r < times && i < kPageEntries; ++r, ++i) {
                for (std::size_t w = 0; w < kWords; ++w)
                    words[w] += delta[w];
                std::memcpy(&entries[i], words, sizeof(T));
            }
        };
        while (i < kPageEntries && p < end) {
            const std::uint8_t b = *p++;
            if (b == kRun) {
                take(GetVarint(p));
                continue;
            }
            if (b == kFull) {
                for (std::size_t w = 0; w < kWords; ++w)
                    delta[w] = Unzigzag(GetVarint(p));
            } else if constexpr (kWords == 1) {
                delta[0] = Unzigzag(b);
            } else if constexpr (kWords == 2) {
                delta[0] = Unzigzag(b >> 4);
                delta[1] = Unzigzag(b & 0x0F);
            }
            take(1);
        }
    }

    // Makes a packed page plain again (the lock held, or the one writer).
    T* Unpack(std::size_t p) const
    {
        Page& page = const_cast<Page&>(pages_[p]);
        page.plain = std::make_unique<T[]>(kPageEntries);
        UnpackInto(page.packed, page.plain.get());
        page.packed = {};
        page.used = ++clock_;
        plain_.push_back(p);
        Trim(p);
        return page.plain.get();
    }
    // Packs the plain pages used least recently beyond the limit (never keep).
    void Trim(std::size_t keep) const
    {
        if (limit_ == 0)
            return;
        while (plain_.size() > limit_) {
            std::size_t oldest = plain_.size();
            for (std::size_t k = 0; k < plain_.size(); ++k)
                if (plain_[k] != keep &&
                    (oldest == plain_.size() || pages_[plain_[k]].used < pages_[plain_[oldest]].used))
                    oldest = k;
            if (oldest == plain_.size())
                return;
            Page& page = const_cast<Page&>(pages_[plain_[oldest]]);
            page.packed = Pack(page.plain.get());
            page.plain.reset();
            plain_[oldest] = plain_.back();
            plain_.pop_back();
        }
    }

    std::vector<Page> pages_;
    mutable std::vector<std::size_t> plain_;   // the pages now plain
    std::size_t size_ = 0;
    T fill_{};
    std::size_t limit_ = 0;
    mutable std::uint64_t clock_ = 0;
    mutable std::mutex lock_;
};
