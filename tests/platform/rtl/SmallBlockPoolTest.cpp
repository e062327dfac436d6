#include "SmallBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct TPooled
{
    TAVORIN_SMALL_BLOCK_POOLED

    explicit TPooled(int value) : Value(value) {}
    virtual ~TPooled() = default;
    int Value;
};

struct TLarger : TPooled
{
    explicit TLarger(int value) : TPooled(value) { std::fill(std::begin(Bytes), std::end(Bytes), char(value)); }
    char Bytes[100];
};

} // namespace

// Blocks of every size up to the largest pooled one and past it: each is
// aligned, none overlaps another while both are in use, and what is written
// into one stays there.
TEST(SmallBlockPool, BlocksInUseAreDistinctAlignedAndKeepTheirBytes)
{
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (int round = 0; round < 3; ++round)
        for (std::size_t size = 1; size <= SmallBlockPool::MaxBlock + 40; size += 7) {
            auto* block = static_cast<unsigned char*>(SmallBlockPool::Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u) << size;
            std::memset(block, int(blocks.size() % 251), size);
            blocks.emplace_back(block, size);
        }
    std::vector<std::pair<unsigned char*, std::size_t>> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        EXPECT_EQ(std::count(block, block + size, static_cast<unsigned char>(i % 251)), std::ptrdiff_t(size)) << i;
        SmallBlockPool::Release(block, size);
    }
}

// A freed block serves the next request of its size; objects of the class
// and of a larger derived class come and go through the class's operators,
// which receive the size of the object's own class.
TEST(SmallBlockPool, FreedBlocksAreReusedAndObjectsUseTheirOwnSize)
{
    if (!SmallBlockPool::Pooled())
        GTEST_SKIP() << "blocks come from operator new in this build";
    void* first = SmallBlockPool::Allocate(40);
    SmallBlockPool::Release(first, 40);
    void* again = SmallBlockPool::Allocate(33);
    EXPECT_EQ(again, first);
    SmallBlockPool::Release(again, 33);

    const std::size_t spare = SmallBlockPool::ThreadSpareBytes();
    std::vector<std::unique_ptr<TPooled>> objects;
    for (int i = 0; i < 1000; ++i) {
        if (i % 3)
            objects.push_back(std::make_unique<TPooled>(i));
        else
            objects.push_back(std::make_unique<TLarger>(i));
    }
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(objects[std::size_t(i)]->Value, i);
        if (i % 3 == 0) {
            const auto* larger = static_cast<const TLarger*>(objects[std::size_t(i)].get());
            EXPECT_EQ(std::count(std::begin(larger->Bytes), std::end(larger->Bytes), char(i)), 100) << i;
        }
    }
    objects.clear();
    // Every block is back: what the thread holds unused is what it held
    // before, plus any slab cut meanwhile.
    EXPECT_GE(SmallBlockPool::ThreadSpareBytes(), spare);
    EXPECT_EQ(SmallBlockPool::ThreadSpareBytes() % 8, 0u);
}

// A block taken on one thread may be freed on another, which uses it again.
TEST(SmallBlockPool, ABlockFreedOnAnotherThreadServesThatThread)
{
    std::vector<TPooled*> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(new TPooled(i));
    std::thread other([&] {
        for (TPooled* object : made)
            delete object;
        std::vector<TPooled*> again;
        for (int i = 0; i < 100; ++i)
            again.push_back(new TPooled(-i));
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(again[std::size_t(i)]->Value, -i);
        for (TPooled* object : again)
            delete object;
    });
    other.join();
    auto* after = new TPooled(7);
    EXPECT_EQ(after->Value, 7);
    delete after;
}
