// Switches a special bus of a bank. Only the first of the two has hardware.
#pragma once

#include "mixer/video/buses/xbar_base_driver.h"

namespace mixer {

class TLogSpec;

class CSpecBusDriver : public CXBarBaseDriver
{
public:
    // `source` lies in the bus's state record.
    CSpecBusDriver(const _TCmdDestObj& cmdDest, const _TVideoInputNumber& source);

    void DriveSpecSource();

private:
    const _TVideoInputNumber& m_source;
    TLogSpec* m_pLogSpecBus = nullptr;
};

}  // namespace mixer
