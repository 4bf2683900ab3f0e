// The parameter block's start-up, and the bridges that it owns.
#include "mixer/video/transition/state/transi_core_param.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/bank/bridges/me_color_com.h"
#include "mixer/video/bank/bridges/me_ctrl_com.h"
#include "mixer/video/bank/bridges/me_ext_key_com.h"
#include "mixer/video/bank/bridges/me_key_com.h"
#include "mixer/video/bank/bridges/me_wipe_com.h"
#include "mixer/video/bank/bridges/misc_dve_com.h"
#include "mixer/video/bank/control/me_ctrl.h"

namespace mixer {
namespace {

constexpr _TCmdDestObj kAudioSwitcher{0x45, 1};

}  // namespace

// Held through a pointer, so the bridges live exactly as long as the parameter block.
struct CTransiCoreParam::Bridges
{
    CMeCtrlCom mixer;
    CMiscDveCom dve;
    CMeWipeCom wipe;
    CMeKeyCom key;
    CMeExtKeyCom extKey;
    CMeColorCom color;
};

CTransiCoreParam::CTransiCoreParam() : m_bridges(std::make_unique<Bridges>()) {}

// Defined here because destroying the unique_ptr needs the complete Bridges type, which only this
// file has.
CTransiCoreParam::~CTransiCoreParam() = default;

// Binds the state and the resource handler first, then hands this block to each bridge.
// ActuateMeInterface relies on the handler set up here.
bool CTransiCoreParam::Init(_TCmdDestObj cmdDest, _TTransi* state)
{
    BindState(state);
    m_resourceHandler.Init(cmdDest);

    m_bridges->mixer.Init(this);
    m_bridges->dve.Init(this);
    m_bridges->key.Init(this);
    m_bridges->extKey.Init(this);
    m_bridges->wipe.Init(this, {cmdDest.cd, TransiCo::Wipe1}, {cmdDest.cd, TransiCo::Wipe1 + 1});
    m_bridges->color.Init(this, cmdDest);

    // Cleared after the bridges are set up, so a change raised in these four arrays by their Init
    // is dropped rather than driven.
    m_flags.ResetAllBits();
    m_events.ResetAllBits();
    m_keyEvents.ResetAllBits();
    m_kwFlags.ResetAllBits();

    ReadOptions(cmdDest.cd);
    m_audioSwitcher = FindObject<CVideoObject>(kAudioSwitcher);
    return true;
}

void CTransiCoreParam::ReadOptions(std::uint8_t bank)
{
    const CSysConfig& config = *CSysConfig::GetInstance();
    const unsigned banksWithKey4 =
        config.GetSOVecIdx(SysOption::KEY4_FB) | config.GetSOVecIdx(SysOption::HD_KEY4);
    // Each option is a bit vector with one bit for each bank, and either option is enough. A
    // combined vector of 0b0100 gives true for bank 2 and false for bank 1.
    m_key4Option = (banksWithKey4 >> bank & 1U) != 0;

    const std::uint8_t extension = config.GetPpDskExtensionMe();
    // PP takes over the extension value itself. Another bank only compares it with its own number.
    if (bank == Cd::PP) {
        m_dskOption = extension;
    } else {
        m_dskOption = extension == bank ? kDskExtension : kNoDskOption;
    }
    m_halfMeOption = config.GetSysOptionHalfME();
}

// Needs a valid `meCtrl`, which is dereferenced here. The wipe bridge is linked the other way
// round: `meCtrl` receives its address, so this block must outlive that use.
void CTransiCoreParam::ActuateMeInterface(CMeCtrl* meCtrl, _TCmdDestObj cmdDest, EHwVersion hw)
{
    m_bridges->mixer.SetInterface(meCtrl, cmdDest, hw);
    m_bridges->color.SetInterface(meCtrl);
    CMeMisc* options = m_resourceHandler.GetMeMiscSource();
    m_bridges->dve.SetInterface(options);
    m_bridges->key.SetInterface(options, meCtrl);
    meCtrl->SetTransiInterface(&m_bridges->wipe);
}

// The pointer goes into the block's own bridges: the caller must not delete it or keep it longer
// than the block.
CMeCtrlCom* CTransiCoreParam::GetMeInterface()
{
    return &m_bridges->mixer;
}

CMiscDveCom* CTransiCoreParam::GetMiscInterface()
{
    return &m_bridges->dve;
}

CMeWipeCom* CTransiCoreParam::GetWipeInterface()
{
    return &m_bridges->wipe;
}

CMeKeyCom* CTransiCoreParam::GetKeyInterface()
{
    return &m_bridges->key;
}

CMeExtKeyCom* CTransiCoreParam::GetExtKeyInterface()
{
    return &m_bridges->extKey;
}

CMeColorCom* CTransiCoreParam::GetColorInterface()
{
    return &m_bridges->color;
}

}  // namespace mixer
