#pragma once
// An array of a fixed size whose entries read as a fill value until they
// are written: storage comes in pages of kPageEntries entries, each made
// (filled) on the first write into it. Sizing costs time and memory by the
// page table only, so an array of tens of millions of lines is sized at
// once and costs memory as its lines are written.
//
// Reads through the const operator[] never make a page. The non-const
// operator[] and the iterators' writes make the page they reach.
//
// Thread safety: none of its own (as a std::vector).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

template <class T>
class CPagedFillArray {
public:
    // (pages of 64 KiB or less for entries of up to 8 bytes come from the
    // heap, not each from a mapping of its own with a page of overhead)
    static constexpr std::size_t kPageEntries = std::size_t(1) << 13;

    CPagedFillArray() = default;
    CPagedFillArray(const CPagedFillArray& other) { *this = other; }
    CPagedFillArray(CPagedFillArray&&) noexcept = default;
    CPagedFillArray& operator=(CPagedFillArray&&) noexcept = default;
    CPagedFillArray& operator=(const CPagedFillArray& other)
    {
        if (this == &other)
            return *this;
        size_ = other.size_;
        fill_ = other.fill_;
        pages_.clear();
        pages_.resize(other.pages_.size());
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            if (other.pages_[p]) {
                pages_[p] = std::make_unique<T[]>(kPageEntries);
                std::copy(other.pages_[p].get(), other.pages_[p].get() + kPageEntries, pages_[p].get());
            }
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The pages written so far (each of kPageEntries entries).
    std::size_t CommittedPages() const
    {
        std::size_t count = 0;
        for (const auto& page : pages_)
            count += page ? 1 : 0;
        return count;
    }

    // n entries of value (no page made).
    void assign(std::size_t n, const T& value)
    {
        pages_.clear();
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
            if (keep == 0 || value == fill_) {
                fill_ = keep == 0 ? value : fill_;
                size_ = n;
                pages_.resize(PagesFor(n));
                return;
            }
        }
        const std::size_t old = size_;
        if (n < old) {
            // Entries past the end read as the fill value again.
            for (std::size_t i = n; i < old && i < PagesFor(n) * kPageEntries; ++i)
                if (pages_[i / kPageEntries])
                    pages_[i / kPageEntries][i % kPageEntries] = fill_;
            pages_.resize(PagesFor(n));
            size_ = n;
            return;
        }
        pages_.resize(PagesFor(n));
        size_ = n;
        if (!(value == fill_))
            for (std::size_t i = old; i < n; ++i)
                (*this)[i] = value;
    }

    const T& operator[](std::size_t i) const
    {
        const auto& page = pages_[i / kPageEntries];
        return page ? page[i % kPageEntries] : fill_;
    }
    T& operator[](std::size_t i)
    {
        auto& page = pages_[i / kPageEntries];
        if (!page) {
            page = std::make_unique<T[]>(kPageEntries);
            std::fill(page.get(), page.get() + kPageEntries, fill_);
        }
        return page[i % kPageEntries];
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
    using const_iterator = Iterator<const CPagedFillArray, const T&>;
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
    static std::size_t PagesFor(std::size_t n) { return (n + kPageEntries - 1) / kPageEntries; }

    std::vector<std::unique_ptr<T[]>> pages_;
    std::size_t size_ = 0;
    T fill_{};
};
