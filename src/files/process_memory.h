#pragma once

namespace quorvel {

// For a short run that makes and drops a dozen 384 x 240 pictures: the memory they take is
// kept in one region of the process backed by large pages where the system offers them, so
// that the run is not spent mapping thousands of small pages one by one. Does nothing where
// the system or its allocator has no such means. Call it first thing in main.
void PrepareMemoryForShortRun();

} // namespace quorvel
