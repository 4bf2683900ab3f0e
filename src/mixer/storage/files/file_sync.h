// Making a written file's bytes durable before it takes the place of another.
#pragma once

namespace mixer {

// True once the file's bytes are on the drive itself, so that a power cut after a rename over another
// file leaves the new file whole. A file that cannot be opened or synced gives false.
bool SyncFile(const char* path);

}  // namespace mixer
