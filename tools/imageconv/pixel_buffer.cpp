#include "pixel_buffer.h"

#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace imageconv {

namespace {

#if defined(__linux__)
constexpr std::size_t hugePage = std::size_t{2} << 20;
// Below this a heap block is cheaper than a mapping of its own.
constexpr std::size_t mappingThreshold = std::size_t{1} << 20;
#endif

}  // namespace

PixelBuffer::PixelBuffer(std::size_t size) : size_(size) {
    if (size == 0) return;
#if defined(__linux__)
    if (size >= mappingThreshold) {
        // Over-allocate by one huge page so that the block can start on a huge-page boundary;
        // transparent huge pages only back aligned 2 MiB ranges.
        const std::size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
        const std::size_t total = rounded + hugePage;
        void* mapping = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapping);
        const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
        // Give back the slack before and after the aligned range.
        if (aligned > start) munmap(mapping, aligned - start);
        const std::size_t tail = (start + total) - (aligned + rounded);
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + rounded), tail);
#if defined(MADV_HUGEPAGE)
        madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);  // advice only: failure is harmless
#endif
        mapping_ = reinterpret_cast<void*>(aligned);
        mappingSize_ = rounded;
        data_ = static_cast<std::uint8_t*>(mapping_);
        return;
    }
#endif
    data_ = new std::uint8_t[size];
}

PixelBuffer::~PixelBuffer() { release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingSize_ = std::exchange(other.mappingSize_, 0);
    }
    return *this;
}

void PixelBuffer::release() noexcept {
#if defined(__linux__)
    if (mapping_) {
        munmap(mapping_, mappingSize_);
        mapping_ = nullptr;
        data_ = nullptr;
        return;
    }
#endif
    delete[] data_;
    data_ = nullptr;
}

}  // namespace imageconv
