#pragma once
// A buffer of whole pages for the large texts of the search (the folded
// copy and its bit maps), kept from one load to the next: a reload writes
// into pages that are mapped already instead of taking fresh ones, which
// costs a page fault for each. Huge pages are asked for where the system
// gives them.

#include <cstddef>

namespace qnd {

class PageBuffer {
public:
    PageBuffer() = default;
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer();

    // Makes room for at least bytes; the content is kept only when the room
    // was there already. Throws std::bad_alloc when the system has no memory.
    void Reserve(std::size_t bytes);

    char* Data() const { return data_; }
    std::size_t Capacity() const { return capacity_; }

private:
    void Release();

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
};

} // namespace qnd
