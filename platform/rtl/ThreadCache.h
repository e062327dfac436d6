#pragma once

// A value each thread keeps for itself (a cache of lookups, the room of a
// list), held on the heap and listed in a process-wide table while its
// thread lives. The sanitizers' leak check is run without reading
// thread-local storage (tests/lsan.supp says why), so a block reached only
// from there would be taken for a leak; through the table it is reached.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

inline void ThreadCacheRoot(bool add, const void* block)
{
    static std::mutex lock;
    static std::vector<const void*> roots;
    const std::lock_guard<std::mutex> guard(lock);
    if (add)
        roots.push_back(block);
    else
        roots.erase(std::remove(roots.begin(), roots.end(), block), roots.end());
}

template <class T>
class TThreadCache
{
public:
    TThreadCache() : FValue(std::make_unique<T>()) { ThreadCacheRoot(true, FValue.get()); }
    ~TThreadCache() { ThreadCacheRoot(false, FValue.get()); }
    TThreadCache(const TThreadCache&) = delete;
    TThreadCache& operator=(const TThreadCache&) = delete;

    T& operator*() const { return *FValue; }
    T* operator->() const { return FValue.get(); }

private:
    std::unique_ptr<T> FValue;
};
