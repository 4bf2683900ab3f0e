// Each service sets its flag once, when its set-up is complete. Start-up waits for them in this order.
#pragma once

namespace rse {

extern bool ModMgr_is_ready_;
extern bool Csm_is_ready_;
extern bool Tsm_is_ready_;
extern bool CfgMgr_is_ready_;
extern bool HostMta_is_ready_;
extern bool SerialMta_is_ready_;

}  // namespace rse
