#pragma once

// Marks a function holding a whole pixel loop nest: on x86-64 Linux it is compiled for baseline
// processors and again for AVX2 (x86-64-v3), with every call inside inlined, and the loader picks
// the version the processor runs. Elsewhere (Windows, other processors, sanitizer builds) it is an ordinary function.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(coverage_sanitizer)
#define IMAGECONV_NO_CLONES  // the loader's resolvers run before the sanitizers' runtime is ready
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define IMAGECONV_NO_CLONES
#endif

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(IMAGECONV_NO_CLONES)
#define IMAGECONV_PIXEL_LOOP __attribute__((target_clones("arch=x86-64-v3", "default"), flatten))
#else
#define IMAGECONV_PIXEL_LOOP
#endif
