/*
 * Backs each global block with malloc'd bytes and a Block record in a table keyed by handle.
 * GlobalAlloc adds the entry, the lock, unlock and size calls look it up, and GlobalFree takes it
 * out, with the table touched only under the heap's mutex. That mutex covers the table and the
 * lock counts, not the bytes a caller reaches through a returned pointer.
 */
#include "platform/win32/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win32/kernel_objects.h"

namespace skyglass::platform {

namespace {

// Flags the layer knows; the old discard and sharing flags do nothing here.
constexpr UINT kDiscardable = 0x0100;
constexpr UINT kShare = 0x2000;
constexpr UINT kNoCompact = 0x0010;
constexpr UINT kNoDiscard = 0x0020;
// A flag outside this mask makes GlobalAlloc fail; within it only GMEM_MOVEABLE and GMEM_ZEROINIT
// change the result.
constexpr UINT kKnownFlags =
    GMEM_MOVEABLE | GMEM_ZEROINIT | kDiscardable | kShare | kNoCompact | kNoDiscard;

struct Block {
    void* data;
    // The size asked for: a request for 0 bytes keeps 0 here although one byte is allocated.
    std::size_t size;
    bool movable;
    unsigned locks = 0;
};

struct Heap {
    std::mutex mutex;
    // Keyed by the handle's value. A movable block's handle is the address of its
    // control record, so it can never equal a live block's data address.
    std::unordered_map<std::uintptr_t, std::unique_ptr<Block>> blocks;
};

Heap& heap() {
    static Heap* h = new Heap();
    return *h;
}

std::uintptr_t key(HGLOBAL handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace

std::size_t liveGlobalBlocks() {
    std::lock_guard lk(heap().mutex);
    return heap().blocks.size();
}

}  // namespace skyglass::platform

using skyglass::platform::Block;
using skyglass::platform::heap;
using skyglass::platform::key;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (flags & ~skyglass::platform::kKnownFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // At least one byte, so that every block has its own address.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                         : std::malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto block = std::make_unique<Block>(Block{data, bytes, (flags & GMEM_MOVEABLE) != 0});
    // Worked out before the move below empties `block`. The record itself stays where it is on the
    // heap, so its address remains valid as a movable block's handle.
    HGLOBAL handle =
        block->movable ? reinterpret_cast<HGLOBAL>(block.get()) : reinterpret_cast<HGLOBAL>(data);
    std::lock_guard lk(heap().mutex);
    heap().blocks.emplace(key(handle), std::move(block));
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
    std::lock_guard lk(heap().mutex);
    auto it = heap().blocks.find(key(handle));
    if (it == heap().blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (it->second->movable) ++it->second->locks;
    return it->second->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    std::lock_guard lk(heap().mutex);
    auto it = heap().blocks.find(key(handle));
    if (it == heap().blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Block& block = *it->second;
    if (!block.movable) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    // Tested before the decrement, because an unsigned 0 would wrap round to a huge count.
    if (block.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // After two GlobalLock calls the first unlock leaves 1 and returns TRUE; the second reaches 0
    // and returns FALSE with NO_ERROR, so FALSE alone does not mean failure.
    if (--block.locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    std::lock_guard lk(heap().mutex);
    auto it = heap().blocks.find(key(handle));
    if (it == heap().blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second->size;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    std::unique_ptr<Block> block;
    {
        std::lock_guard lk(heap().mutex);
        auto it = heap().blocks.find(key(handle));
        if (it == heap().blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return handle;
        }
        // The entry leaves the table before the bytes are freed: malloc could hand the same
        // address to another thread at once, and its emplace would be refused while the old key
        // was present.
        block = std::move(it->second);
        heap().blocks.erase(it);
    }
    std::free(block->data);
    return nullptr;
}
