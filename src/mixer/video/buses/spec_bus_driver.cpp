/*
 * Writes the source of a bank's first special bus to its register node; for the second bus the
 * node pointer stays null and driving does nothing.
 */
#include "mixer/video/buses/spec_bus_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/bank/log_buses.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/node_addresses.h"

namespace mixer {

CSpecBusDriver::CSpecBusDriver(const _TCmdDestObj& cmdDest, const _TVideoInputNumber& source)
    : CXBarBaseDriver(cmdDest), m_source(source)
{
    if (cmdDest.co == node_address::kSpecialBus1) {
        m_pLogSpecBus = CLogInOutMap::GetInstance()->GetNode<TLogSpec>(cmdDest);
        ASSERT(m_pLogSpecBus != NULL);
    }
}

void CSpecBusDriver::DriveSpecSource()
{
    if (m_pLogSpecBus != nullptr) {
        // The reference leads into the state record, so each call writes what the record holds by
        // then.
        m_pLogSpecBus->SetSpecSrc(m_source.input);
    }
}

}  // namespace mixer
