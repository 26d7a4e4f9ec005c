#include "views/spectral/AllocatorTuning.h"

// Tested by the header's own names, not by __GLIBC__: that is only defined once a C library header is in,
// and testing it first compiles the settings out.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace kolibra {

void keepLargeBlocksInHeap() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // Fixed values also stop glibc's own threshold from moving with each freed block.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace kolibra
