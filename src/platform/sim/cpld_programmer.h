// The simulated CPLD programming module.
#pragma once

#include <string>
#include <vector>

namespace os::sim {

struct CpldProgrammer
{
    // False makes loading the module fail.
    bool available = true;

    // Anything but 0 makes programming stop half-way with this result.
    int failure = 0;

    // The paths of the images that have been programmed in this run.
    std::vector<std::string> programmed;
};

CpldProgrammer& Programmer();

}  // namespace os::sim
