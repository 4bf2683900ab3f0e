/*
 * Drains the matte flags of the transition and turns each into one call of a hardware driver. Init
 * has to run before Actuate: it builds the pointer record and both drivers, and SetHardware uses
 * the matte driver without a null check. Events reach the wipe driver through a table of member
 * functions, while the border mattes go to the matte driver.
 */
#include "mixer/video/bank/bridges/me_color_com.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/keyer/matte/color_matte.h"
#include "mixer/video/keyer/matte/matte_me_driver.h"
#include "mixer/video/transition/state/transi_core_param.h"
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"

namespace mixer {
namespace {

using WipeDrive = void (CTransitionWipeDriver::*)();

// Indexed by matte event. Entries not set here stay null, and SetHardware skips them, so a new
// event has no effect on the wipe until it gets a line in this table.
constexpr std::array<WipeDrive, MatteEvent::End> kWipeDrives = [] {
    std::array<WipeDrive, MatteEvent::End> drives{};
    drives[MatteEvent::WashFloating] = &CTransitionWipeDriver::DriveWashSource;
    drives[MatteEvent::WashSoftness] = &CTransitionWipeDriver::DriveWashSoftnes;
    drives[MatteEvent::WashPosition] = &CTransitionWipeDriver::DriveWashPosAbs;
    drives[MatteEvent::WashOffset] = &CTransitionWipeDriver::DriveWashPosRel;
    drives[MatteEvent::BorderWidth] = &CTransitionWipeDriver::DriveBorderWidth;
    drives[MatteEvent::BorderOn] = &CTransitionWipeDriver::DriveBorderOn;
    drives[MatteEvent::Symmetry] = &CTransitionWipeDriver::DriveBorderSymmetry;
    drives[MatteEvent::Direction] = &CTransitionWipeDriver::DriveDirection;
    drives[MatteEvent::PatternSource] = &CTransitionWipeDriver::DriveTransitionSource;
    drives[MatteEvent::PatternSoftness] = &CTransitionWipeDriver::DriveTransitionSoftness;
    drives[MatteEvent::PatternSoftnessOn] = &CTransitionWipeDriver::DriveTransitionSoftnessOn;
    return drives;
}();

_TColorMatte* BorderMatteOf(_TTransi& state)
{
    // The matte is laid over the fields from hue1 onwards. The assertion stops a grown
    // _TColorMatte from reaching into borderWith; it checks the size only, so the order of the
    // fields must be kept in step by hand.
    static_assert(sizeof(_TColorMatte) <= offsetof(_TTransi, borderWith) - offsetof(_TTransi, hue1));
    return reinterpret_cast<_TColorMatte*>(WritableBytesOf(state).data() + offsetof(_TTransi, hue1));
}

}  // namespace

// Defined here because the header only forward-declares the types that the unique_ptr members own,
// and destroying them needs the complete types.
CMeColorCom::CMeColorCom() = default;
CMeColorCom::~CMeColorCom() = default;

void CMeColorCom::Init(CTransiCoreParam* param, _TCmdDestObj cmdDest)
{
    CTransiCoreCom::Init(param);
    _TTransi& state = *param->GetStatePointer();
    // Holds addresses, not values: the state record must stay where it is for as long as the wipe
    // driver uses these pointers.
    m_tTransitionWipe = std::make_unique<TTransitionWipe>(TTransitionWipe{
        .borderOn = &state.borderOn,
        .borderWidth = &state.borderWith,
        .borderSymmetry = &state.symmetrie,
        .direction = &state.direction,
        .transitionSource = &state.patternSource,
        .transitionSoftness = &state.patternSoftness,
        .transitionSoftnessOn = &state.patternSoftnessOn,
        .washSoftness = &state.soft,
        .washPosAbs = &state.size,
        .washPosRel = &state.offset,
        .washSource = &state.floating,
    });
    m_pcMatteDriver = std::make_unique<CMatteMeDriver>(cmdDest, EMatteType::Transition, BorderMatteOf(state));
    // Not owned here, unlike the matte driver, and possibly null, which SetHardware allows for.
    m_pcTransWipeDriver = CTransitionWipeDriver::GetInstance(cmdDest, m_tTransitionWipe.get());
}

// The colours do not pass through the bank control.
void CMeColorCom::SetInterface(CMeCtrl* pcMeCtrl)
{
    ASSERT_TEXT(pcMeCtrl != nullptr, "pcMeCtrl != 0");
}

void CMeColorCom::Actuate()
{
    if (ASSERT(m_pcTransiParam)) {
        DrainFlags(m_pcTransiParam->GetMatteFlagArray(), [this](int event) { SetHardware(event); });
    }
}

void CMeColorCom::SetHardware(int event)
{
    if (event == MatteEvent::BorderMattes) {
        m_pcMatteDriver->Drive(CMatteDriver::COLOR_1);
        // One COLOR_1 drive answers for the border mattes, and the whole array is cleared with it,
        // not just this event's bit.
        m_pcTransiParam->GetMatteFlagArray().ResetAllBits();
    } else if (kWipeDrives[event] != nullptr && m_pcTransWipeDriver != nullptr) {
        (m_pcTransWipeDriver->*kWipeDrives[event])();
    }
}

}  // namespace mixer
