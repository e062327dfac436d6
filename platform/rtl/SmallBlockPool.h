#pragma once

// Memory for small objects that come and go by the hundred thousand at once
// (persistent objects and their attributes: a large dictionary holds close
// to a million attributes, made while it opens and freed together when it
// closes). Blocks are cut from large slabs, 8 bytes apart in size, with no
// header of their own; a freed block goes onto the list of its size and is
// handed out again by the next request of that size. Slabs are never given
// back.
//
// Each thread cuts and reuses blocks of its own; a block may be freed on
// another thread than the one that took it (it then serves that thread).
// Blocks of more than `MaxBlock` bytes, and every block in a build with the
// address sanitizer (which must see each object's own allocation), come from
// the global operator new.

#include <cstddef>

namespace SmallBlockPool {

inline constexpr std::size_t MaxBlock = 1024;

// A block of at least `size` bytes, aligned to 8 (std::bad_alloc when no
// memory is left).
void* Allocate(std::size_t size);
// Gives back a block that Allocate returned for the same `size`.
void Release(void* block, std::size_t size) noexcept;

// Whether blocks come from slabs in this build (false under the address
// sanitizer).
bool Pooled();
// The bytes of the slabs taken so far, all threads.
std::size_t SlabBytes();
// The bytes of the calling thread's slabs that no block in use holds (its
// free lists and the rest of its current slab): memory the process holds
// that the next blocks of this thread take before any new slab. Exact while
// the thread's blocks are freed on the thread itself.
std::size_t ThreadSpareBytes();

} // namespace SmallBlockPool

// Class-wide operators that take a class's objects (and those of every class
// derived from it) from the pool.
#define TAVORIN_SMALL_BLOCK_POOLED                                                                                     \
public:                                                                                                                \
    static void* operator new(std::size_t size) { return SmallBlockPool::Allocate(size); }                             \
    static void operator delete(void* block, std::size_t size) noexcept { SmallBlockPool::Release(block, size); }
