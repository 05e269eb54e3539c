/*
 * Allocates the square BGR888 canvas a block is painted on. On Linux, a canvas of at least one 2
 * MiB page gets an anonymous mapping, trimmed so the pixels start on a 2 MiB boundary and advised
 * for huge pages. The QImage wraps that memory and unmaps it through its cleanup callback when
 * released. Smaller canvases, and other platforms, get an ordinary QImage.
 */
#include "core/scenery/canvas_memory.h"

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ts {

#if defined(__linux__)
namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

struct Mapping {
    void* start;
    std::size_t size;
};

// Called by QImage as the cleanup function; it frees both the pixel range and the heap-held
// Mapping record.
void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->start, mapping->size);
    delete mapping;
}

}  // namespace

QImage hugePageImage(int edge) {
    // Rows are padded to a multiple of 4 bytes, as QImage expects: an edge of 5 gives 15 bytes,
    // padded to 16.
    const qsizetype rowBytes = (qsizetype{edge} * 3 + 3) / 4 * 4;
    const std::size_t size = std::size_t(rowBytes) * std::size_t(edge);
    if (size < hugePage) return QImage(edge, edge, QImage::Format_BGR888);
    // Over-allocate by one huge page so that the pixels can start on a huge-page boundary:
    // transparent huge pages only back aligned 2 MiB ranges.
    const std::size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
    const std::size_t total = rounded + hugePage;
    void* mapping = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping gives the null image the header promises.
    if (mapping == MAP_FAILED) return QImage();
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    // Example: size 3 MiB gives rounded 4 MiB and total 6 MiB; a mapping starting 1 MiB past a
    // boundary loses 1 MiB at the head and 1 MiB at the tail.
    if (aligned > start) munmap(mapping, aligned - start);
    const std::size_t tail = (start + total) - (aligned + rounded);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + rounded), tail);
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);  // advice only: failure is harmless
#endif
    auto* info = new Mapping{reinterpret_cast<void*>(aligned), rounded};
    QImage image(reinterpret_cast<uchar*>(aligned), edge, edge, rowBytes, QImage::Format_BGR888, &unmap, info);
    // A null image takes no ownership, so the mapping and its record are released here at once.
    if (image.isNull()) unmap(info);
    return image;
}
#else
QImage hugePageImage(int edge) { return QImage(edge, edge, QImage::Format_BGR888); }
#endif

}  // namespace ts
