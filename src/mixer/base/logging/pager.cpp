#include "mixer/base/logging/pager.h"

#include "platform/io/console.h"

namespace mixer {

bool PressQEnterToQuit()
{
    os::print("\nPress <Enter> to Continue, q<Enter> to Quit:");
    std::string line;
    return os::readLine(line) && line.starts_with('q');
}

}  // namespace mixer
