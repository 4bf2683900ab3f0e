#include "mixer/video/picture/effects/mont_proc_driver.h"

#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kFirstProcessor = 2;

}  // namespace

CMontProcDriver::CMontProcDriver(const _TCmdDestObj& cmdDest)
    : CXBarBaseDriver(cmdDest, cmdDest.co == kFirstProcessor ? "MONTPROC1_DRV" : "MONTPROC2_DRV")
{
}

bool CMontProcDriver::OnShowState()
{
    const std::string rule(40, '*');
    os::printf("CMontProcDriver\n%s\nOnShowState() not implemented yet !\n%s\n", rule.c_str(), rule.c_str());
    return true;
}

}  // namespace mixer
