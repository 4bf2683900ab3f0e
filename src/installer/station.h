// What kind of station the slave runs on, and the one thing that it keeps in battery-backed memory.
#pragma once

#include <cstdint>
#include <optional>

namespace installer {

bool IsMainframe();
bool IsControlPanel();

// The master to which a CPLD update reports after the reset. Nothing without battery-backed memory.
void StoreMasterAddress(std::uint32_t address);
std::optional<std::uint32_t> StoredMasterAddress();

// Resets the frame so that it updates its CPLDs when it starts, and reports to that master.
void ResetIntoCpldUpdate(std::uint32_t masterAddress, bool forced);

}  // namespace installer
