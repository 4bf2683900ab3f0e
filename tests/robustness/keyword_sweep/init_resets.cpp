// The places that the start of an object sets afresh, whatever was stored.
#include "keyword_sweep.h"
#include "mixer/application/settings/app_set.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/devices/gpo/gpo.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/link/ser_port.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/startup/catalogue.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/vtr_ifc.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/external/extern_key.h"
#include "mixer/video/keyer/matte/color_object.h"
#include "mixer/video/keyer/memory/key_memory.h"
#include "mixer/video/keyer/memory/key_memory_frame.h"
#include "mixer/video/keyer/object/key.h"
#include "mixer/video/picture/background/color_background.h"
#include "mixer/video/picture/correction/aux_bus_correction.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/picture/effects/mont_proc_state.h"
#include "mixer/video/picture/effects/mp_mont_proc.h"
#include "mixer/video/picture/scaler/scaler.h"
#include "mixer/video/picture/scaler/scaler_state.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/resources/effect_receiver.h"
#include "mixer/video/transition/state/transi_state.h"
#include "mixer/video/wipe/object/wipe_base.h"
#include "mixer/video/wipe/object/wipe_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

namespace mixer::keyword_sweep {

namespace {

// A bank's options take the application's global settings afresh whenever those are given out, a start too:
// asynchronous replace, the key option, the black of the vertical interval, the aux preview bus and its mode,
// the field dominance and the picture format. When that changes the format, each transform level of the bank
// takes the perspective of the new format, each channel turns its crop, shadow crop and page turn to it, and
// each wipe of the bank takes the format.
void AddGlobalSettingResets(std::set<const std::uint8_t*>& places, CMeMisc& misc)
{
    const _TCmdDestObj address = misc.GetCmdDestObj();
    CStateArea& operational = *CVideoState::GetInstance();
    unsigned size = 0;
    const auto* state = static_cast<const _TMeMisc*>(operational.GetDataPointer(address, &size));
    if (state == nullptr || size < sizeof(_TMeMisc)) {
        return;
    }
    for (const std::uint8_t* flag :
         {&state->replaceAsync, &state->dskOptionEnable, &state->vIntervalBlack, &state->myAuxPvwBus,
          &state->autoAuxPvw, &state->fieldDominance, &state->format16To9}) {
        places.insert(flag);
    }
    AddPlaces(places, state->vIntervalBlackHd);
    AddPlaces(places, state->vIntervalBlackHd2);
    const TAppSet* settings = FindAppSet(misc.GetApplication());
    if (settings == nullptr || settings->Format16To9 == state->format16To9) {
        return;
    }
    for (const std::uint8_t wipe : {0x10, 0x11, 0x18, 0x19, 0x1A, 0x1B}) {
        AddPlaces(places, operational, {address.cd, wipe}, &_TWipe::format16To9);
    }
    for (std::uint8_t level = 0; level < 4; ++level) {
        const _TCmdDestObj channel{address.cd, static_cast<std::uint8_t>(0xA1 + level)};
        const _TCmdDestObj global{address.cd, static_cast<std::uint8_t>(0xB1 + level)};
        for (const _TCmdDestObj view : {channel, global}) {
            const auto* record =
                static_cast<const CTEBasicDataPlusUserView*>(operational.GetDataPointer(view, &size));
            if (record != nullptr && size >= sizeof(CTEBasicDataPlusUserView)) {
                AddPlaces(places, record->mBasic.mPerspective[2]);
            }
        }
        const auto* levelState =
            static_cast<const TTEChannelState*>(operational.GetDataPointer(channel, &size));
        if (levelState != nullptr && size >= sizeof(TTEChannelState)) {
            AddPlaces(places, levelState->keyer.mFrameParams.mCropPos);
            AddPlaces(places, levelState->advanced.mShadowCropRightLeftTopBottom);
            AddPlaces(places, levelState->advanced.mPageTurnRadiusAngleOffset);
        }
    }
}

// A start enables every kind of device in the application again, and the devices take that over: the general
// purpose inputs and outputs, the edit controllers, the VTR emulations and the aux panels. A serial port is
// enabled at every start, and an output's level is what its triggers last drove, which no keyword sets. The
// caller holds the lock.
void AddDeviceEnables(std::set<const std::uint8_t*>& places, _TCmdDestObj address, const CVideoObject* found)
{
    CStateArea& operational = *CVideoState::GetInstance();
    if (dynamic_cast<const CGPO*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TGpo::enabled);
        AddPlaces(places, operational, address, &TGpo::status);
    } else if (dynamic_cast<const CVtrEmulation*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TOpVtrEmulation::enable);
    } else if (dynamic_cast<const CAuxCp*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TOpAuxCp::enable);
    } else if (dynamic_cast<const CSerPort*>(found) != nullptr) {
        AddPlaces(places, operational, address, &_TSerPort::enable);
    } else if (dynamic_cast<const CGPI*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TGpi::enable);
    } else if (dynamic_cast<const CVsdCtl*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TOpVsdCtl::enable);
    }
}

// Every colour generator takes the limit of the application's colour limiter, and whether it is on, at every
// start: those of the wipes, the colour backgrounds and the monitoring processor, and a keyer's fill and
// border. A limited generator then works out anew whether each of its colours is legal, and with the limiter
// on it writes the legal colour back; a super black colour stays as it is.
void AddColorLimits(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (auto* colors = dynamic_cast<CColorObject*>(found)) {
        _TColorMatte& block = colors->ColorBlock();
        AddPlaces(places, block.limit);
        AddPlaces(places, block.limitOn);
        const TAppSet* settings = FindAppSet(found->GetApplication());
        for (std::size_t color = 0; color < block.tMatte.size(); ++color) {
            const _TMatte& matte = block.tMatte[color];
            if (block.illegal[color] == MATTE_SUPER_BLACK && matte.chroma == 0 && matte.lum == 0) {
                continue;
            }
            AddPlaces(places, block.illegal[color]);
            if (settings != nullptr && settings->ColorLimitOn != 0) {
                AddPlaces(places, matte);
            }
        }
    } else if (dynamic_cast<const CKey*>(found) != nullptr) {
        CStateArea& operational = *CVideoState::GetInstance();
        unsigned size = 0;
        const auto* key = static_cast<const _TKey*>(operational.GetDataPointer(address, &size));
        for (const _TColorMatte* matte : {&key->fillColGen, &key->borderColGen}) {
            if (key != nullptr && size >= sizeof(_TKey)) {
                AddPlaces(places, matte->limit);
                AddPlaces(places, matte->limitOn);
            }
        }
    }
}

// The standard on the switcher's side of a converter, the output of an input scaler and the input of an
// output scaler, follows the system's whenever the genlock starts, and so at every start.
void AddScalerStandard(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (dynamic_cast<const CScaler*>(found) == nullptr) {
        return;
    }
    CStateArea& application = *CApplicationState::GetInstance();
    if (address.cd == kInputScalerCd) {
        AddPlaces(places, application, address, &_TScalerApplication::outputVideoStandard);
    } else if (address.cd == kOutputScalerCd) {
        AddPlaces(places, application, address, &_TScalerApplication::inputVideoStandard);
    }
}

// A memory's drive at the start reads its program register into the player, which tells the memory the
// register's elements, the element under the cursor and the times anew. Where the application's field
// dominance is set, the settings that a start gives out turn the memory's undo off. A cut or an auto that the
// state kept has no run behind it, and a fade that waits has its place in the run too: the start leaves the
// memory stopped.
void AddMemoryResets(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    auto* memory = dynamic_cast<CMemo*>(found);
    if (memory == nullptr) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    const TMemo& state = memory->MemoState();
    if (state.operationMode == OP_MODE_CUT || state.operationMode == OP_MODE_AUTO ||
        (state.operationMode == OP_MODE_FADE && state.waitStatus != WAIT_STATE_RUNNING)) {
        AddPlaces(places, operational, address, &TMemo::operationMode);
    }
    AddPlaces(places, operational, address, &TMemo::seqObjectIndex);
    AddPlaces(places, operational, address, &TMemo::cursorTimecode);
    AddPlaces(places, operational, address, &TMemo::seqObject);
    AddPlaces(places, operational, address, &TMemo::numSeqObjects);
    AddPlaces(places, operational, address, &TMemo::totalTimecode);
    const TAppSet* settings = FindAppSet(memory->GetApplication());
    if (settings != nullptr && settings->FieldDominance != 0) {
        AddPlaces(places, operational, address, &TMemo::undoEnable);
    }
}

// Each wipe takes its bank's picture format whenever the bank's settings are given out, a start too; and a
// wipe that rotates on and on turns its angle every field, so the restart finds it further on.
void AddWipeResets(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (dynamic_cast<const CWipeBase*>(found) == nullptr) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    AddPlaces(places, operational, address, &_TWipe::format16To9);
    unsigned size = 0;
    const auto* wipe = static_cast<const _TWipe*>(operational.GetDataPointer(address, &size));
    if (wipe != nullptr && size >= sizeof(_TWipe) && wipe->rotationMode == WIPE_ROTATION_CONTINUOUS) {
        AddPlaces(places, wipe->rotationAngle);
    }
}

// A bus's correction, its proc amp and its RGB one alike, and an aux bus's proc amp, works out at each drive,
// and so at every start, whether it or the input on the bus corrects the picture.
void AddBusCorrectionFlags(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const void* record = CVideoState::GetInstance()->GetDataPointer(address, &size);
    if (record == nullptr) {
        return;
    }
    if (dynamic_cast<const CBusCorrection*>(found) != nullptr ||
        dynamic_cast<const CAuxBusCorrection*>(found)) {
        const auto* buses = static_cast<const _TColCorr*>(record);
        for (unsigned bus = 0; bus < size / sizeof(_TColCorr); ++bus) {
            AddPlaces(places, buses[bus].corrUncalibrate);
        }
    } else if (dynamic_cast<const CRgbBusCorrection*>(found) != nullptr) {
        const auto* buses = static_cast<const _TRgbCorr*>(record);
        for (unsigned bus = 0; bus < size / sizeof(_TRgbCorr); ++bus) {
            AddPlaces(places, buses[bus].uncalibrate);
        }
    }
}

// A transition starts with program and preset not swapped. An external DVE starts its tape part afresh,
// marks and all, and a RAM recorder channel's timecode is the position that its recorder reports.
void AddDeviceAndTransitionInits(std::set<const std::uint8_t*>& places, _TCmdDestObj address,
                                 CVideoObject* found)
{
    if (dynamic_cast<const CTransi*>(found) != nullptr) {
        AddPlaces(places, *CVideoState::GetInstance(), address, &_TTransi::pgmPstSwapped);
    } else if (const auto* dve = dynamic_cast<const CExtDve*>(found)) {
        AddPlaces(places, dve->State().vtr);
    } else if (const auto* channel = dynamic_cast<const CRamRecChannel*>(found)) {
        AddPlaces(places, channel->State().vtrCtl.tc);
    }
}

// A transition works out anew at the start what follows from what is on air. Its first drive computes the
// amount of the whole transition from the transition value, once that is not 0, along a reference point that
// is not stored and so starts at 0. The returns of its effect devices clear its effect components while the
// bank loops none of them. And a transform effect that orders its channels by depth hands the keyers that it
// feeds their priorities in both lists again, as long as keyer 3 is not layered and keyer 4 does not return.
void AddTransitionFromOnAir(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    auto* transition = dynamic_cast<CTransi*>(found);
    unsigned size = 0;
    const auto* state =
        static_cast<const _TTransi*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (transition == nullptr || state == nullptr || size < sizeof(_TTransi)) {
        return;
    }
    CTransiCoreParam& param = *transition->GetTransiCoreParam();
    const bool follows = state->Architecture == TransiArchitecture::Standard ||
                         state->Architecture == TransiArchitecture::Extended;
    if (state->transition != 0 && follows) {
        AddPlaces(places, state->videoComponentAmount[Comp::Whole]);
    }
    if (!param.GetResourceHandler()->IsFxLooped()) {
        AddPlaces(places, state->FxComponenten);
    }
    const CTEMaster* master = CTEMaster::Find(address.cd);
    const bool byDepth = master != nullptr && master->EffectInfo(kTEDefaultEffect).UsePriorities != 0;
    if (!byDepth || state->nonLayeredKey3 == 0 || state->Key4NonReturn == 0) {
        return;
    }
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        if (param.GetVovOn(keyer) != 0) {
            AddPlaces(places, state->keyPriority[keyer]);
            AddPlaces(places, state->keyPriorityPrev[keyer]);
        }
    }
}

// A transform channel remembers only in itself what it last handed to its keyer, so after a start it hands
// the sources of its facing side over once more; a keyer that takes its sources from the channel takes them
// split, as long as its bank can time them.
void AddVovSources(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    unsigned size = 0;
    const auto* key = static_cast<const _TKey*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (key == nullptr || size < sizeof(_TKey) || key->vovOn == 0 || key->useVovSource == 0) {
        return;
    }
    AddPlaces(places, key->fillSource);
    AddPlaces(places, key->keySource);
    AddPlaces(places, key->coupledMode);
}

// An external DVE drives its sends when it is driven, a start too: each aux bus that its environment names
// as a send takes the DVE's source for it, with the further sources for the near fill and key.
void AddDveSends(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const auto* env = static_cast<const TExtDveEnvironment*>(
        CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (dynamic_cast<const CExtDve*>(found) == nullptr || env == nullptr ||
        size < sizeof(TExtDveEnvironment)) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    for (const std::uint8_t aux : {env->auxBusVideo1, env->auxBusKey1, env->auxBusVideo2, env->auxBusKey2}) {
        if (aux >= 1 && aux <= kAuxBusCount) {
            const _TCmdDestObj bus{kAuxBusCd, aux};
            AddPlaces(places, operational, bus, &TAuxCrspOperational::source);
            AddPlaces(places, operational, bus, &TAuxCrspOperational::extNum);
        }
    }
}

// A bank's transition hands the amount of each of its misc components, at each drive and so at every start,
// to the device that the component's misc function names; an external DVE takes it as its control.
void AddDveControl(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    auto* dve = dynamic_cast<CExtDve*>(found);
    if (dve == nullptr) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    for (std::uint8_t bank = Cd::PP; bank <= Cd::ME3; ++bank) {
        unsigned size = 0;
        const auto* transition =
            static_cast<const _TTransi*>(operational.GetDataPointer({bank, BankCo::Transi}, &size));
        if (transition != nullptr && size >= sizeof(_TTransi) &&
            std::ranges::any_of(transition->miscFct, [address](std::uint8_t function) {
                return IsExtDveReceiver(function) && function == address.co;
            })) {
            AddPlaces(places, dve->State().control);
        }
    }
}

// A wipe of the program/preset bank or of bank 1 whose texture is on makes itself, at each drive and so at
// every start, the source of the first colour background's store.
void AddTextureSource(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (dynamic_cast<const CWipeBase*>(found) == nullptr || address.cd > Cd::ME1) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    unsigned wipeSize = 0;
    unsigned backgroundSize = 0;
    const auto* wipe = static_cast<const _TWipe*>(operational.GetDataPointer(address, &wipeSize));
    const auto* background =
        static_cast<const _TColBgd*>(operational.GetDataPointer(kColorBackground1, &backgroundSize));
    if (wipe != nullptr && wipeSize >= sizeof(_TWipe) && wipe->textureOn == 1 && background != nullptr &&
        backgroundSize >= sizeof(_TColBgd)) {
        AddPlaces(places, background->store.source);
    }
}

// The same for an external keyer, whose key and fill sends are aux buses that its environment names.
void AddExternKeySends(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const auto* env =
        static_cast<const _TExternKeyEnv*>(CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (dynamic_cast<const CExternKey*>(found) == nullptr || env == nullptr ||
        size < sizeof(_TExternKeyEnv)) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    for (const std::uint8_t aux : {env->auxBusKey, env->auxBusFill}) {
        if (aux >= 1 && aux <= kAuxBusCount) {
            const _TCmdDestObj bus{kAuxBusCd, aux};
            AddPlaces(places, operational, bus, &TAuxCrspOperational::source);
            AddPlaces(places, operational, bus, &TAuxCrspOperational::extNum);
        }
    }
}

// An aux bus that a permanent input holds shows that input alone. One that is coupled to another bus, or
// that shows a bank's link, follows what the other bus or the link's owner drives at the start.
void AddFollowingAuxBus(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    const auto* aux = dynamic_cast<const CAuxCrosspoint*>(found);
    unsigned size = 0;
    CStateArea& operational = *CVideoState::GetInstance();
    const auto* state = static_cast<const TAuxCrspOperational*>(operational.GetDataPointer(address, &size));
    if (aux == nullptr || state == nullptr || size < sizeof(TAuxCrspOperational)) {
        return;
    }
    if (aux->IsSourceLocked()) {
        AddPlaces(places, state->extNum);
        return;
    }
    // The coupling lies in the application's settings, not in a record of its own.
    const TAppSet* settings = FindAppSet(aux->GetApplication());
    const bool coupled = settings != nullptr && address.co >= 1 && address.co <= kAuxBusCount &&
                         !(settings->auxBus[address.co - 1].coupled.cdCo == _TCmdDestObj{});
    if (coupled || state->source[0].IsExtended()) {
        AddPlaces(places, state->source);
        AddPlaces(places, state->extNum);
    }
}

// Whether an effects processor takes an announced source for its own: both name outputs of one bank, and both
// its main outputs (the crossbar's, or a first keyword) or both a keyer's key output.
bool SharesBankLink(const _TVideoInputNumber& own, const _TVideoInputNumber& announced)
{
    constexpr std::uint8_t kMainKeyword = 1;
    constexpr std::uint8_t kKeyKeyword = 2;
    const auto main = [](const _TVideoInputNumber& source) {
        return source.tCdCo.co == BankCo::Crossbar || source.keyword == kMainKeyword;
    };
    const auto key = [](const _TVideoInputNumber& source) {
        return source.tCdCo.co != BankCo::Crossbar && source.keyword == kKeyKeyword;
    };
    return own.IsExtended() && announced.IsExtended() && own.tCdCo.cd == announced.tCdCo.cd &&
           ((main(own) && main(announced)) || (key(own) && key(announced)));
}

// Every aux bus, and every other object of the effects processors' own cd, announces its source when it is
// driven, a start too; an effects processor whose source shares a bank's link with an announced one takes
// that source.
void AddFollowingProcessor(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const auto* state =
        static_cast<const _TMontProc*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (dynamic_cast<const CMpMontProc*>(found) == nullptr || state == nullptr || size < sizeof(_TMontProc)) {
        return;
    }
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const CatalogueEntry& entry : Catalogue()) {
        const bool announces = entry.address.cd == kAuxBusCd || entry.address.cd == address.cd;
        const PVideoObject other = announces ? dataBase->GetEntryVideoObject(entry.address) : PVideoObject{};
        CBusMaster* bus = other && entry.address != address ? other->GetBusMaster() : nullptr;
        if (bus != nullptr && SharesBankLink(state->source, bus->GetVideoSource(0))) {
            AddPlaces(places, state->source);
            return;
        }
    }
}

// A keyer, or an external keyer, whose key comes from the table takes at each drive, a start too, the key
// that the fill's input names.
void AddTableKeys(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const void* record = CVideoState::GetInstance()->GetDataPointer(address, &size);
    if (record == nullptr) {
        return;
    }
    if (dynamic_cast<const CKey*>(found) != nullptr && size >= sizeof(_TKey)) {
        const auto* key = static_cast<const _TKey*>(record);
        if (key->coupledMode == COUPLED_MODE_TABLE && !key->fillSource.IsExtended()) {
            AddPlaces(places, key->keySource);
        }
    } else if (dynamic_cast<const CExternKey*>(found) != nullptr && size >= sizeof(_TExternKey)) {
        const auto* key = static_cast<const _TExternKey*>(record);
        if (key->Coupled == _TExternKey::COUPLED_MODE_TABLE && !key->FillSrc.IsExtended()) {
            AddPlaces(places, key->KeySrc);
        }
    }
}

}  // namespace

void AddInitResets(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    const PVideoObject target = CDataBase::GetInstance()->GetEntryVideoObject(address);
    CVideoObject* found = target ? target.Get() : nullptr;
    if (const auto* environment = dynamic_cast<const CMfEnvironment*>(found)) {
        if (environment->GetEnvironment() != nullptr) {
            AddPlaces(places, environment->GetEnvironment()->autoStandardPreselectIsHD);
        }
    } else if (auto* keyMemory = dynamic_cast<CKeyMemory*>(found)) {
        if (const TKeyMemFrame* frame = keyMemory->GetKeyMemoryFramePtr()) {
            for (const TKeyMemEntry& slot : frame->memEntry) {
                AddPlaces(places, slot.entryHeader.spare);
            }
        }
    } else if (dynamic_cast<const CExtPBus*>(found) != nullptr) {
        AddPlaces(places, *CApplicationState::GetInstance(), address, &TOpExtPBus::sendMask);
        AddPlaces(places, *CApplicationState::GetInstance(), address, &TOpExtPBus::spare);
    } else if (auto* misc = dynamic_cast<CMeMisc*>(found)) {
        AddGlobalSettingResets(places, *misc);
    } else if (dynamic_cast<const CKey*>(found) != nullptr) {
        CStateArea& operational = *CVideoState::GetInstance();
        AddVovSources(places, address);
        // The key mode in force is worked out anew from the mode and the sources at each drive.
        AddPlaces(places, operational, address, &_TKey::keyModeDisplay);
        AddPlaces(places, operational, address, &_TKey::autoCurSize);
        AddPlaces(places, operational, address, &_TKey::autoAlign);
        AddPlaces(places, operational, address, &_TKey::keyPreview);
        AddPlaces(places, operational, address, &_TKey::maskPreview);
    }
    AddDeviceEnables(places, address, found);
    AddColorLimits(places, address, found);
    AddScalerStandard(places, address, found);
    AddMemoryResets(places, address, found);
    AddWipeResets(places, address, found);
    AddBusCorrectionFlags(places, address, found);
    AddDeviceAndTransitionInits(places, address, found);
    AddTransitionFromOnAir(places, address, found);
    AddTableKeys(places, address, found);
    AddDveSends(places, address, found);
    AddDveControl(places, address, found);
    AddTextureSource(places, address, found);
    AddExternKeySends(places, address, found);
    AddFollowingAuxBus(places, address, found);
    AddFollowingProcessor(places, address, found);
    // A VTR-style device part starts with no tape-motion command and as neither connected nor in an active
    // session, until its device says otherwise.
    const auto* device = dynamic_cast<const CVtrIfc*>(found);
    if (const TVtrCtlOperational* state = device != nullptr ? device->GetState() : nullptr) {
        AddPlaces(places, state->tmcState);
        AddPlaces(places, state->connected);
        AddPlaces(places, state->sessionActive);
    }
}

}  // namespace mixer::keyword_sweep
