#pragma once

#include <cstddef>
#include <cstdint>

namespace imageconv {

// One large block of pixel memory, left uninitialised. First touch of fresh memory costs more than
// the work done on it, so large blocks come straight from the system's page allocator with huge
// pages requested where the system offers them. Move-only; throws std::bad_alloc.
class PixelBuffer {
public:
    PixelBuffer() = default;
    explicit PixelBuffer(std::size_t size);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;  // the whole mapping when the block is a page mapping
    std::size_t mappingSize_ = 0;
};

}  // namespace imageconv
