// The places that the checks of a start put right by design.
#include "keyword_sweep.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/devices/umd/umd_assignments.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/system.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_state.h"

#include <cstdint>
#include <set>
#include <vector>

namespace mixer::keyword_sweep {

namespace {

// A display takes any code whose first byte is 0xFF, but only 0x00FF stands for nothing.
void AddUnknownAssignments(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    unsigned size = 0;
    auto* umd = static_cast<TEnvUmd*>(CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (umd == nullptr || size < sizeof(TEnvUmd)) {
        return;
    }
    for (const Le<std::uint16_t>& code : umd->assignment) {
        if ((code & 0xFF) == 0xFF && code != kUmdNothing) {
            AddPlaces(places, code);
        }
    }
}

// A transition starts unlayered, out of any via-black phase, with its countdowns at 0, its preview mode at 1
// and its fourth keyer as non-return, and the program bank's third keyer is never layered. A family frame's
// transition also forgets its limit, and puts its first background fully on and the second off.
void AddTransitionResets(std::set<const std::uint8_t*>& places, const CTransi& transition)
{
    const _TCmdDestObj address = transition.GetCmdDestObj();
    unsigned size = 0;
    const auto* state =
        static_cast<const _TTransi*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (state == nullptr || size < sizeof(_TTransi)) {
        return;
    }
    AddPlaces(places, state->layered);
    AddPlaces(places, state->blackPsttPhase);
    AddPlaces(places, state->countdown);
    AddPlaces(places, state->thePvwMode);
    AddPlaces(places, state->Key4NonReturn);
    if (address.cd == Cd::PP) {
        AddPlaces(places, state->nonLayeredKey3);
    }
    if (transition.IsMerloMf()) {
        AddPlaces(places, state->limit);
        AddPlaces(places, state->limitOn);
        AddPlaces(places, state->videoComponentAmount[Comp::BgndA]);
        AddPlaces(places, state->videoComponentAmount[Comp::BgndB]);
    }
}

// An aux bus that the options leave out shows black. One that a permanent input holds hands it to the object
// that uses the bus, through that object's keyword: whatever the object keeps of it in its record follows,
// and so do the sources of the other aux buses that the object uses.
void AddAuxBusResets(std::set<const std::uint8_t*>& places, const CAuxCrosspoint& aux)
{
    const _TCmdDestObj address = aux.GetCmdDestObj();
    CStateArea& operational = *CVideoState::GetInstance();
    if (!CSystem::GetInstance()->GetSysOptionAuxBus(static_cast<std::uint8_t>(address.co - 1))) {
        AddPlaces(places, operational, address, &TAuxCrspOperational::source);
    }
    const _TCmdDestObj user = aux.GetUser();
    if (!aux.IsSourceLocked() || user == _TCmdDestObj{}) {
        return;
    }
    unsigned size = 0;
    const auto* record = static_cast<const std::uint8_t*>(operational.GetDataPointer(user, &size));
    for (unsigned i = 0; record != nullptr && i < size; ++i) {
        places.insert(record + i);
    }
    for (int co = 1; co <= kAuxBusCount; ++co) {
        const auto* other = FindObject<CAuxCrosspoint>({kAuxBusCd, static_cast<std::uint8_t>(co)});
        if (other != nullptr && other->GetUser() == user) {
            AddPlaces(places, operational, other->GetCmdDestObj(), &TAuxCrspOperational::source);
            AddPlaces(places, operational, other->GetCmdDestObj(), &TAuxCrspOperational::extNum);
        }
    }
}

// An application enables every kind of device again at every start and leaves multi-mix mode, and the default
// application takes back its name.
void AddApplicationResets(std::set<const std::uint8_t*>& places, CAppSettings& application)
{
    const TAppSet* settings = application.GetSettingsBeginAddr();
    if (settings == nullptr) {
        return;
    }
    for (const std::uint8_t* flag :
         {&settings->GpiEnable, &settings->EditEnable, &settings->VtrEnable, &settings->GpoEnable,
          &settings->AuxEnable, &settings->MerloMultiMixMode}) {
        places.insert(flag);
    }
    if (application.GetCmdDestObj().co == kDefaultApplication) {
        AddPlaces(places, settings->Name);
    }
}

}  // namespace

std::set<const std::uint8_t*> StartResets(const std::vector<SweptObject>& objects)
{
    std::set<const std::uint8_t*> places;
    CStateArea& operational = *CVideoState::GetInstance();
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const SweptObject& object : objects) {
        const PVideoObject target = dataBase->GetEntryVideoObject(object.address);
        CVideoObject* found = target ? target.Get() : nullptr;
        if (const auto* transition = dynamic_cast<const CTransi*>(found)) {
            AddTransitionResets(places, *transition);
        } else if (dynamic_cast<const CMemo*>(found) != nullptr) {
            AddPlaces(places, operational, object.address, &TMemo::vtrCtl);
            AddPlaces(places, operational, object.address, &TMemo::memoStateVersion);
            AddPlaces(places, operational, object.address, &TMemo::effectDuration);
            AddPlaces(places, operational, object.address, &TMemo::numDefineMemoObjects);
            AddPlaces(places, operational, object.address, &TMemo::defineMemo);
        } else if (const auto* aux = dynamic_cast<const CAuxCrosspoint*>(found)) {
            AddAuxBusResets(places, *aux);
        } else if (dynamic_cast<const CUmd*>(found) != nullptr) {
            AddUnknownAssignments(places, object.address);
        } else if (auto* application = dynamic_cast<CAppSettings*>(found)) {
            AddApplicationResets(places, *application);
        }
    }
    return places;
}

}  // namespace mixer::keyword_sweep
