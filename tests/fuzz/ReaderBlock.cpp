// The CSV reader behind field sheets takes a 48 MB block for each sheet it reads. Under the
// address sanitizer every such block costs its shadow memory mapped and filled anew, which
// held the sheet trials to some 70 runs a second; here that one block is kept and handed out
// again. Every other allocation goes to the sanitizer's own allocator and keeps its checks.
// Its start is filled with line breaks, as memory used before may hold them, so that a read
// past a sheet's end (a fault the reader once had) shows at once.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sanitizer/asan_interface.h>

namespace {

constexpr std::size_t readerBlock = std::size_t(3) << 24;
alignas(std::max_align_t) char block[readerBlock];
bool blockInUse = false;

} // namespace

void* operator new[](std::size_t size)
{
    if (size == readerBlock && !blockInUse) {
        blockInUse = true;
        ASAN_UNPOISON_MEMORY_REGION(block, readerBlock);
        std::memset(block, '\n', 1 << 16);
        return block;
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete[](void* p) noexcept
{
    if (p == block) {
        ASAN_POISON_MEMORY_REGION(block, readerBlock);
        blockInUse = false;
        return;
    }
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    operator delete[](p);
}
