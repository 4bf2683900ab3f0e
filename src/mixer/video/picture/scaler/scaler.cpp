// A scaler's life cycle, what it follows in the rest of the system, and its section of the application file.
#include "mixer/video/picture/scaler/scaler.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/buses/single_bus.h"
#include "mixer/video/picture/scaler/scaler_settings.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

namespace mixer {
namespace {

constexpr EntryKey kEntryKeys[] = {
    {CAppSettingsDriver::kSection, "AppSettings", 1, 1, EParameterType::Signed16Bit},
};

enum TraceLevel
{
    kTraceLimiter = 3,
    kTraceMessages = 5
};

}  // namespace

CScaler::CScaler() : CScalerSection("CScaler", kEntryKeys)
{
    UseKeywords(kwFuncScaler);
}

// The setting sets for the same cd have to exist before a scaler is initialised, as they are
// looked up here. The result tells only whether the operational record found room in the given
// state; the application record is bound separately and asserted.
bool CScaler::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    m_pcScalerDrv = std::make_unique<CScalerDriver>(cdCo);
    m_pSetsStore = FindObject<CScalerSettings>({cdCo.cd, kScalerSetsCo});
    ASSERT_TEXT(m_pSetsStore != nullptr, "m_pSetsStore != NULL");

    const bool stored = BindState(m_ptScalerOp, state, cdCo, "Scaler");
    const bool inApplication = BindState(m_ptScalerApp, CApplicationState::GetInstance(), cdCo, "Scaler");
    ASSERT_TEXT(inApplication, "m_ptScalerApp != NULL");

    Listen<&CScaler::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CScaler::AppSettingsChangedColorLimiter>(SystemEvent::ColorLimiterChanged, this);
    Listen<&CScaler::VideoStandardChanged>(SystemEvent::VideoStandardChanged, this);
    Listen<&CScaler::VideoStandardChanged>(SystemEvent::GenlockStarted, this);
    return stored;
}

CDriverInitIfc* CScaler::GetVideoHardwareDriver(int index) const
{
    return index == 0 ? m_pcScalerDrv.get() : nullptr;
}

void CScaler::ParseMessage(CVideoObjectMsg& msg)
{
    if (CVideoObject::Traces(kTraceMessages)) {
        os::printf("CScaler::ParseMessage() : co=0x%-2.2x kw=0x%-2.2x (max: %x)\n", m_tCdCo.co, msg.keyword,
                   m_lastKeyword);
    }
    CVideoObject::ParseMessage(msg);
}

void CScaler::DriveField(Keyword keyword)
{
    // A field without a drive function is only stored, so nothing reaches the converter for it.
    const ScalerField& field = ScalerFieldOf(keyword);
    if (field.drive != nullptr) {
        field.drive(*m_pcScalerDrv, field.Get(Records()));
    }
}

void CScaler::DriveAll(std::uint16_t groups)
{
    m_pcScalerDrv->DriveAll(*m_ptScalerApp, *m_ptScalerOp, groups);
}

// Drives the operational record only. Standards and bypass go out through DriveApplicationRecord,
// when settings change or a file has been read.
void CScaler::DriveState()
{
    Trace("CScaler::DriveState\n");
    DriveAll(ScalerGroup::OperationalRecord);
}

void CScaler::DriveApplicationRecord()
{
    DriveAll(ScalerGroup::ApplicationRecord);
    SetFeedbackBits({Kw::InputVideoStandard, Kw::OutputVideoStandard, Kw::Bypass});
}

// An input scaler feeds the switcher, so its output has to match the system; any other scaler is
// fed by the switcher, so its input does.
CScaler::Kw CScaler::SwitcherSide() const
{
    return m_tCdCo.cd == kInputScalerCd ? Kw::OutputVideoStandard : Kw::InputVideoStandard;
}

// Changes only the record. Driving and feedback are up to the caller.
void CScaler::TakeSystemStandard()
{
    ScalerFieldOf(SwitcherSide()).Put(Records(), static_cast<int>(GetCurrentStandard()));
}

void CScaler::VideoStandardChanged()
{
    // Changes before normal operation are ignored here. The standard is stored first because
    // DriveField sends what the record holds.
    if (operationPhase >= OP_NORMAL) {
        TakeSystemStandard();
        DriveField(SwitcherSide());
        SetFeedbackBit(SwitcherSide());
    }
}

void CScaler::CheckOrInit(bool andInit, std::uint16_t groups)
{
    CheckScalerFields(Records(), groups, andInit);
    // Initialising may have put a default into the standard on the switcher's side, so the
    // system's is written over it. A plain check leaves that field alone.
    if (andInit && (groups & ScalerGroup::Standards) != 0) {
        TakeSystemStandard();
    }
}

// The limiter belongs to the application: no set, memory or default may change it.
void CScaler::KeepingLimiter(Step change)
{
    // The whole record is copied by value before the step runs, then only the two limiter fields
    // are put back. If a recalled set brings limit 60 while the application gave 100, the record
    // ends with 100 and all other recalled values. Nothing is driven here.
    const _TScalerOperational before = *m_ptScalerOp;
    change();
    m_ptScalerOp->colorBgndLimit = before.colorBgndLimit;
    m_ptScalerOp->colorBgndLimitOn = before.colorBgndLimitOn;
}

void CScaler::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    if (!ConcernsObject(*this, application, meant)) {
        return;
    }
    Trace("%s:Application%x Settings changed: p=%p\n", GetName(), application, static_cast<void*>(settings));
    CheckStateData(Setting::Application);
    TakeLimiterSettings(*settings);
    m_pcScalerDrv->SetInputFormat(settings->Format16To9);
    DriveApplicationRecord();
}

// Takes over the limiter alone, without driving standards and bypass again as AppSettingsChanged
// does.
void CScaler::AppSettingsChangedColorLimiter(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    if (!ConcernsObject(*this, application, meant)) {
        return;
    }
    if (CVideoObject::Traces(kTraceLimiter)) {
        DebugPrint("CScaler: Application%x Settings changed: p=%p\n", application,
                   static_cast<void*>(settings));
    }
    TakeLimiterSettings(*settings);
}

void CScaler::TakeLimiterSettings(const TAppSet& settings)
{
    _TScalerOperational& op = *m_ptScalerOp;
    // Equal settings cause neither a drive nor feedback. New ones are stored first, since
    // DriveLimiter reads the switch from the record.
    if (op.colorBgndLimitOn != settings.ColorLimitOn || op.colorBgndLimit != settings.ColorLimit) {
        op.colorBgndLimitOn = settings.ColorLimitOn;
        op.colorBgndLimit = settings.ColorLimit;
        DriveLimiter();
        SetFeedbackBits({Kw::ColorBGNDLimit, Kw::ColorBGNDLimitOn});
    }
}

// The driver corrects the record in place. Hue, chroma and luminance are reported together, as one
// correction may move all three; the illegal state is reported after every check.
bool CScaler::CheckLimiter(CMatteDriver::EChangedParam changed, bool init)
{
    const bool corrected = m_pcScalerDrv->Limit(changed, init, *m_ptScalerOp);
    if (corrected) {
        SetFeedbackBits({Kw::ColorBGNDHue, Kw::ColorBGNDChroma, Kw::ColorBGNDLum});
    }
    SetFeedbackBit(Kw::ColorBGNDIllegal);
    return corrected;
}

void CScaler::DriveLimiter()
{
    // With the limiter off the colour is not even checked, and an unchanged colour is not driven
    // again.
    if (m_ptScalerOp->colorBgndLimitOn != 0 && CheckLimiter(CMatteDriver::HUE_CHANGED, true)) {
        DriveMatte();
    }
}

void CScaler::DriveMatte()
{
    const _TScalerOperational& op = *m_ptScalerOp;
    m_pcScalerDrv->DriveMatte(op.colorBgndHue, op.colorBgndChroma, op.colorBgndLum, op.colorBgndIllegal);
}

int CScaler::SaveExtra(Block dst)
{
    Trace("CScaler::SaveExtra (maxSize: %zu) %s\n", dst.size(), os::taskName(os::taskIdSelf()));
    Trace("CScaler::SaveExtra NOT USED\n");
    return 0;
}

int CScaler::RecallExtra(ByteSpan src, std::uint16_t)
{
    Trace("CScaler::RecallExtra (size: %zu)\n", src.size());
    int taken = 0;
    // Only the operational record is recalled, and driving it is left to the caller. The
    // application record stays untouched.
    KeepingLimiter([&] { taken = RecallBlock(src, WritableBytesOf(*m_ptScalerOp), kNoFill); });
    return taken;
}

int CScaler::CheckExtra(Block stored, bool init)
{
    Trace("CScaler::CheckExtra (size: %zu)\n", stored.size());
    return CheckBlock(stored, m_ptScalerOp, init, 0);
}

int CScaler::PrepareInterpolation(CVideoObjectInterpolator*)
{
    Trace("CScaler::PrepareInterpolation\n");
    Trace("CScaler::PrepareInterpolation NOT USED\n");
    return 0;
}

// The section has a single line, number 0; higher numbers give an empty string. The text comes
// from the file record, so FillSettingsBuffer has to copy the live values there first.
std::string CScaler::SettingsLine(int number)
{
    if (number > 0) {
        return {};
    }
    return os::format("%s = %s", kEntryKeys[0].name, ScalerLineOf(m_tFileRecord, ScalerLineFields()).c_str());
}

// The standard on the switcher's side follows the system's: a file that does not give it leaves it so, where
// a cleared record would say "Automatic" until the next start.
void CScaler::InitSettingsBuffer()
{
    // Clearing has to come first, or it would wipe the standard put in below.
    m_tFileRecord = {};
    ScalerFieldOf(SwitcherSide()).Put(m_tFileRecord, static_cast<int>(GetCurrentStandard()));
}

// Parameters are positions in ScalerLineFields, the same table SettingsLine writes from, so
// parameter 2 fills the third field. Changing the table's order changes how existing files are
// read. A parameter beyond the table is reported and dropped. Values stay in the file record until
// TakeSettingsBuffer.
void CScaler::OnEntryInt(int, int entry, int parameter, int value)
{
    TraceEntry(entry, value);
    Trace(" keyCode = %i string = %d\n", kEntryKeys[entry].number, value);
    if (parameter < std::ssize(ScalerLineFields())) {
        ScalerLineFields()[parameter].Put(m_tFileRecord, value);
    } else {
        SYSTEM_ERROR("unknown keycode");
    }
}

// Makes the values read from the file live in one step and drives them; the operational record is
// not affected.
void CScaler::TakeSettingsBuffer()
{
    *m_ptScalerApp = m_tFileRecord.application;
    DriveApplicationRecord();
}

bool CScaler::OnShowState()
{
    os::printf("******* CScaler *******\n");
    // Prints the values held in the records, which the driver's own output below can be compared
    // with.
    PrintScalerFields(Records());
    os::printf("Driver :\n");
    m_pcScalerDrv->OnShowState();
    os::printf("***********************\n");
    return true;
}

}  // namespace mixer
