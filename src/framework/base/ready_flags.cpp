#include "framework/base/ready_flags.h"

namespace rse {

bool ModMgr_is_ready_ = false;
bool Csm_is_ready_ = false;
bool Tsm_is_ready_ = false;
bool CfgMgr_is_ready_ = false;
bool HostMta_is_ready_ = false;
bool SerialMta_is_ready_ = false;

}  // namespace rse
