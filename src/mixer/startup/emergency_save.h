// The post-mortem set on flash: the three state files and the error logs as they were at a fatal finding.
// It is written from the board's periodic task without any lock, because the holder may be the dead task.
#pragma once

namespace mixer {

// Writes the set unless there is one: the first failure is the one worth keeping.
void EmergencySave();

// Removes what there is of an incomplete set.
bool EmergencyFileAvailable();
void RemoveEmergencyFiles();

// The number of bytes copied, 0 on failure.
int localCopy(const char* source, const char* destination);

}  // namespace mixer
