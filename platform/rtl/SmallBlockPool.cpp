#include "SmallBlockPool.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TAVORIN_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVORIN_POOL_OFF 1
#endif
#endif

namespace SmallBlockPool {

namespace {

constexpr std::size_t Grain = 8;
constexpr std::size_t Sizes = MaxBlock / Grain;
constexpr std::size_t SlabSize = std::size_t(1) << 18;

struct TFreeBlock
{
    TFreeBlock* Next;
};

std::atomic<std::size_t> slabBytes{0};

// Every slab, so that the memory stays reachable from one place whatever
// happens to the threads that cut it.
void KeepSlab(void* slab)
{
    // Never destroyed: objects may still be made while the program ends.
    static std::mutex* lock = new std::mutex;
    static std::vector<void*>* slabs = new std::vector<void*>;
    const std::lock_guard<std::mutex> guard(*lock);
    slabs->push_back(slab);
}

// What one thread holds: a list of free blocks per size and the rest of its
// current slab. Plain pointers only, nothing to destroy at the thread's end.
struct TThreadPool
{
    std::array<TFreeBlock*, Sizes> Free{};
    char* Next = nullptr;
    char* End = nullptr;
    // Slab bytes cut by this thread, and bytes of blocks handed out less
    // those given back on it.
    std::size_t Slabs = 0;
    std::ptrdiff_t InUse = 0;
};

TThreadPool& threadPool()
{
    static thread_local TThreadPool pool;
    return pool;
}

[[maybe_unused]] void* Cut(TThreadPool& pool, std::size_t bytes)
{
    if (std::size_t(pool.End - pool.Next) < bytes) {
        // The rest of the old slab is too small for this size: it is lent to
        // the lists of the sizes it can hold, so nothing of it is lost.
        while (std::size_t(pool.End - pool.Next) >= Grain) {
            const std::size_t rest = std::size_t(pool.End - pool.Next);
            const std::size_t size = rest < MaxBlock ? rest - rest % Grain : MaxBlock;
            auto* block = reinterpret_cast<TFreeBlock*>(pool.Next);
            block->Next = pool.Free[size / Grain - 1];
            pool.Free[size / Grain - 1] = block;
            pool.Next += size;
        }
        char* slab = static_cast<char*>(::operator new(SlabSize));
        KeepSlab(slab);
        slabBytes.fetch_add(SlabSize, std::memory_order_relaxed);
        pool.Slabs += SlabSize;
        pool.Next = slab;
        pool.End = slab + SlabSize;
    }
    void* block = pool.Next;
    pool.Next += bytes;
    return block;
}

} // namespace

void* Allocate(std::size_t size)
{
#ifdef TAVORIN_POOL_OFF
    return ::operator new(size);
#else
    if (size == 0)
        size = 1;
    if (size > MaxBlock)
        return ::operator new(size);
    const std::size_t index = (size - 1) / Grain;
    TThreadPool& pool = threadPool();
    pool.InUse += std::ptrdiff_t((index + 1) * Grain);
    if (TFreeBlock* block = pool.Free[index]) {
        pool.Free[index] = block->Next;
        return block;
    }
    return Cut(pool, (index + 1) * Grain);
#endif
}

void Release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
#ifdef TAVORIN_POOL_OFF
    (void)size;
    ::operator delete(block);
#else
    if (size == 0)
        size = 1;
    if (size > MaxBlock) {
        ::operator delete(block);
        return;
    }
    const std::size_t index = (size - 1) / Grain;
    TThreadPool& pool = threadPool();
    pool.InUse -= std::ptrdiff_t((index + 1) * Grain);
    auto* freed = static_cast<TFreeBlock*>(block);
    freed->Next = pool.Free[index];
    pool.Free[index] = freed;
#endif
}

bool Pooled()
{
#ifdef TAVORIN_POOL_OFF
    return false;
#else
    return true;
#endif
}

std::size_t SlabBytes()
{
    return slabBytes.load(std::memory_order_relaxed);
}

std::size_t ThreadSpareBytes()
{
    const TThreadPool& pool = threadPool();
    return pool.InUse >= 0 && std::size_t(pool.InUse) < pool.Slabs ? pool.Slabs - std::size_t(pool.InUse) : 0;
}

} // namespace SmallBlockPool
