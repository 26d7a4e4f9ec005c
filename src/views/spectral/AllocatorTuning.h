#pragma once

namespace kolibra {

/**
 * Keeps freed blocks of up to 32 MiB in the process heap instead of handing them back to the system.
 * Spectrogram jobs allocate and free blocks of a few hundred KiB to a few MiB (segments, frames) at a
 * high rate; with the allocator's defaults each one is mapped afresh and costs a page fault per page,
 * which on a virtual machine outweighs the transforms and serialises the workers. Safe to call more
 * than once; does nothing outside glibc.
 */
void keepLargeBlocksInHeap();

} // namespace kolibra
