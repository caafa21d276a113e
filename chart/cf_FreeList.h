#pragma once
// Storage kept for the next scene: the scene objects made by the thousand
// with every build (points, facets) are dropped with the scene just before
// the next build makes as many again. Their storage goes onto a list of the
// thread (up to a bound) instead of back to the heap, and the next object
// of the same size takes it from there. The list is given back when the
// thread ends; an object dropped after that goes back to the heap.

#include <cstddef>
#include <new>

// Under AddressSanitizer the storage on the list stays poisoned, so a use
// of a dropped object is still caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CF_FREELIST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(CF_FREELIST_ASAN)
#define CF_FREELIST_ASAN 1
#endif
#ifdef CF_FREELIST_ASAN
#include <sanitizer/asan_interface.h>
#define CF_FREELIST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CF_FREELIST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define CF_FREELIST_POISON(p, n) ((void)(p), (void)(n))
#define CF_FREELIST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <typename T>
class cf_FreeList {
public:
    static void* Take(std::size_t size)
    {
        Node*& head = Head();
        if (size == sizeof(T) && head) {
            Node* n = head;
            CF_FREELIST_UNPOISON(n, sizeof(T));
            head = n->next;
            --Count();
            return n;
        }
        return ::operator new(size);
    }
    static void Give(void* p, std::size_t size) noexcept
    {
        if (!p)
            return;
        if (size == sizeof(T) && !Ended() && Count() < kKeep) {
            static thread_local Owner owner;   // gives the list back when the thread ends
            Node* n = static_cast<Node*>(p);
            n->next = Head();
            CF_FREELIST_POISON(n, sizeof(T));
            Head() = n;
            ++Count();
            return;
        }
        ::operator delete(p);
    }
    // How many are kept now (on this thread).
    static std::size_t Kept() { return Count(); }

private:
    static constexpr std::size_t kKeep = 1 << 16;
    struct Node {
        Node* next;
    };
    static_assert(sizeof(T) >= sizeof(Node));
    struct Owner {
        ~Owner()
        {
            Ended() = true;
            for (Node* n = Head(); n;) {
                CF_FREELIST_UNPOISON(n, sizeof(T));
                Node* next = n->next;
                ::operator delete(n);
                n = next;
            }
            Head() = nullptr;
            Count() = 0;
        }
    };
    // Plain thread-local words (nothing to destroy), usable to the end.
    static Node*& Head()
    {
        static thread_local Node* head = nullptr;
        return head;
    }
    static std::size_t& Count()
    {
        static thread_local std::size_t count = 0;
        return count;
    }
    static bool& Ended()
    {
        static thread_local bool ended = false;
        return ended;
    }
};
