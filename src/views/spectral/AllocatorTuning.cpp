#include "views/spectral/AllocatorTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kolibra {

void keepLargeBlocksInHeap() {
#if defined(__GLIBC__)
    // Fixed values also stop glibc's own threshold from moving with each freed block.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace kolibra
