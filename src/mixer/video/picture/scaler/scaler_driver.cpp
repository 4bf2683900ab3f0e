/*
 * Names each driver after its scaler: co 1 gives INSCALER1_DRV at an input, OUTSCALER1_DRV
 * otherwise.
 */
#include "mixer/video/picture/scaler/scaler_driver.h"

#include "platform/io/console.h"

namespace mixer {

CScalerBaseDriver::CScalerBaseDriver(const _TCmdDestObj& scaler)
    : CVideoHardwareDriver(
          scaler, os::format("%sSCALER%d_DRV", scaler.cd == kInputScalerCd ? "IN" : "OUT", scaler.co))
{
}

}  // namespace mixer
