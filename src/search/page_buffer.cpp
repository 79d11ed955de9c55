#include <search/page_buffer.h>

#include <new>
#include <utility>

#include <sys/mman.h>

namespace qnd {

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , capacity_(std::exchange(other.capacity_, 0))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

PageBuffer::~PageBuffer()
{
    Release();
}

void PageBuffer::Release()
{
    if (capacity_ > 0)
        ::munmap(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
}

void PageBuffer::Reserve(std::size_t bytes)
{
    if (bytes <= capacity_)
        return;
    // The old room goes first, so that a larger card list never needs both.
    Release();
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Advice only: a system without transparent huge pages refuses it.
    ::madvise(pages, bytes, MADV_HUGEPAGE);
#endif
    data_ = static_cast<char*>(pages);
    capacity_ = bytes;
}

} // namespace qnd
