/*
 * Looks up the settings object by its address and hands on its record, null when none exists.
 */
#include "mixer/application/settings/app_set.h"

#include "mixer/core/objects/data_base.h"

namespace mixer {

TAppSet* FindAppSet(std::uint16_t application)
{
    auto* owner = FindObject<CAppSetOwnerIfc>({kAppSettingsCd, static_cast<std::uint8_t>(application)});
    return owner != nullptr ? owner->GetSettingsBeginAddr() : nullptr;
}

}  // namespace mixer
