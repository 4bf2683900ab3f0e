/*
 * Ties an external DVE into the switcher as one object with two device sessions, one for the DVE
 * and one for its aux control, and a tape device that lives inside the same state record. Init
 * binds the state and environment records, and the sessions and the tape device then work on
 * fields of those records. The application settings are reached through a pointer into the current
 * application's set, which the allocation event moves. Saving covers the whole state record, while
 * a recall takes back only chosen parts of it. The driving methods send the stored values out
 * again.
 */
#include "mixer/devices/external_dve/ext_dve.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/pager.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// What memories keep of the record: everything before the tape part, then the tape part's marks.
constexpr std::size_t kRecalledHead = offsetof(TExtDveOperational, vtr);
// Bytes of the tape part that lie ahead of inMarkValid belong to neither range, so a recall leaves
// them as they are.
constexpr std::size_t kMarksOffset =
    offsetof(TExtDveOperational, vtr) + offsetof(TVtrCtlOperational, inMarkValid);

const TSettingList& EnvSettingList()
{
    // Built on the first call and kept, so reading and writing the section use the same names,
    // defaults and limits. A new field of the environment record reaches the file only when it is
    // added here.
    static const auto list =
        TSettingList::Of<TExtDveEnvironment>([](TSettingList& list, const TExtDveEnvironment& env) {
            list.AddSetting("Type", env.type, Text{"None"});
            list.AddSetting("Port", env.port, Decimal{.maximum = 15});
            list.AddSetting("CtrlType", env.ctrType, Text{""});
            list.AddSetting("CtrlPort", env.ctrlPort, Decimal{.maximum = 15});
            // A panel may set any delay up to 255 and any input of the frame, and the file keeps what it set.
            list.AddSetting("Delay", env.delay, Decimal{.defaultValue = 6, .maximum = UINT8_MAX});
            // The file holds the word and the record holds its number, so "Extern" reads as 1. The
            // numbers are stored values; changing one changes what existing records mean.
            list.AddSetting("Tally", env.tally, Named{{"Intern", 0}, {"Extern", 1}, {"ExternOnly", 2}});
            list.AddSetting("VideoInput", env.videoInput, Decimal{.maximum = IN_LAST_EXTERNAL});
            list.AddSetting("KeyInput", env.keyInput, Decimal{.maximum = IN_LAST_EXTERNAL});
            list.AddSetting("AuxBusVideo1", env.auxBusVideo1, Decimal{.maximum = 48});
            list.AddSetting("AuxBusKey1", env.auxBusKey1, Decimal{.maximum = 48});
            list.AddSetting("AuxBusVideo2", env.auxBusVideo2, Decimal{.maximum = 48});
            list.AddSetting("AuxBusKey2", env.auxBusKey2, Decimal{.maximum = 48});
            list.AddSetting("CtrlDelay", env.ctrlDelay, Decimal{.maximum = 16});
        });
    return list;
}

}  // namespace

// Both sessions that Init describes, kDveSession and kAuxCtlSession, have to fit the count given
// to CDeviceSession. The tape device gets this same object as its video object.
CExtDve::CExtDve() : CDeviceSession(2), CWuvVtrDev(static_cast<CVideoObject&>(*this), 0)
{
    UseKeywords(kwFuncExtDve);
}

CExtDve::~CExtDve() = default;

bool CExtDve::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    const bool stateBound = BindState(m_state, state, cdCo, "ExtDve");
    // The failure is only reported here and the set-up goes on; the caller learns of it from the
    // return value at the end.
    if (!stateBound) {
        SYSTEM_ERROR("State allocation error for module CD=0x%x CO=0x%x ExtDve", cdCo.cd, cdCo.co);
    }
    ASSERT_TEXT(CEnvironmentState::GetInstance() != nullptr, "CEnvironmentState :: GetInstance () != NULL");
    // The environment has to be bound before the sessions are described, because they are given
    // the addresses of its port fields. Binding it later would leave them on the ports of another
    // record.
    BindState(m_env, CEnvironmentState::GetInstance(), cdCo, "ExtDve");
    InitSession();
    InitSessionPointer(kDveSession, {.folder = "/dve/",
                                     .type = m_env->type,
                                     .ports = {&m_env->port, 1},
                                     .typeKeyword = ExtDveKeyword::Type,
                                     .portKeyword = ExtDveKeyword::Port});
    InitSessionPointer(kAuxCtlSession, {.folder = "/auxctl/",
                                        .type = m_env->ctrType,
                                        .ports = {&m_env->ctrlPort, 1},
                                        .typeKeyword = ExtDveKeyword::CtrlType,
                                        .portKeyword = ExtDveKeyword::CtrlPort});
    Listen<&CExtDve::UpdateControlCmd>(SystemEvent::FieldTick, this);
    Listen<&CExtDve::AppAllocChanged>(SystemEvent::AllocationChanged, this);
    Listen<&CExtDve::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    // The tape part starts from its defaults whatever the bound record held, and only then does
    // the tape device get its address. The connected mark is set by hand after that, with feedback
    // for the tape state.
    m_state->vtr = {};
    const bool deviceBound = CWuvVtrDev::Init(&m_state->vtr, cdCo);
    m_state->vtr.connected = 1;
    SetFeedbackBit(VtrKeyword::VtrState);
    return stateBound && deviceBound;
}

void CExtDve::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_env);
}

int CExtDve::SaveEnvironmentSettings(FILE* file)
{
    // Any result that is not negative, 0 included, becomes 1, so callers can tell only failure
    // from success.
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_env) < 0 ? -1 : 1;
}

// The tally setting and the returns decide which send sources light, so the walk runs again.
void CExtDve::AnnounceEnvSettings(bool save)
{
    AnnounceRecord(BytesOf(*m_env), save);
    public_TriggerTally = true;
}

void CExtDve::InitApplicationSettings()
{
    // Noted here so that the first allocation event is not taken for a change of application,
    // which would send the aux control configuration once more.
    m_applicationSeen = GetApplication();
    AttachApplication(FindAppSet(GetApplication()));
}

void CExtDve::AttachApplication(TAppSet* settings)
{
    // Without a set the object stays attached to the one it had, so m_app is not replaced by null.
    if (settings == nullptr) {
        return;
    }
    // Objects count from 1 and the table from 0, so co 2 uses entry 1. A co of 0 wraps to a very
    // large index, which the test below catches and turns into entry 0.
    std::size_t index = m_tCdCo.co - 1U;
    if (!ASSERT_TEXT(index < settings->dve.size(), "index < NELEMENTS(ptAppSet->dve)")) {
        index = 0;
    }
    // m_app points into the set, so later edits of the set show through it at once. EditEnable is
    // copied instead and has to be fetched again after each change.
    m_app = &settings->dve[index];
    m_auxCtrlEnable = settings->EditEnable;
}

void CExtDve::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    // The event has to concern the current application and be meant for this object or for all
    // objects; anything else is ignored.
    if (settings == nullptr || application != GetApplication() ||
        (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    CheckStateData(Setting::Application);
    // Refreshes the copy that AttachApplication took; m_app needs nothing, as it still points into
    // the set.
    m_auxCtrlEnable = settings->EditEnable;
}

void CExtDve::AppAllocChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    // This comes before the filter below, so a change of application sends the aux control
    // configuration even when the event carries no set or is meant for another object.
    if (GetApplication() != m_applicationSeen) {
        m_applicationSeen = GetApplication();
        SendConfig(kAuxCtlSession);
    }
    if (settings == nullptr || application != GetApplication() ||
        (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    // The set is attached before the check, so that m_app already leads to the new allocation when
    // the settings are checked.
    AttachApplication(settings);
    CheckStateData(Setting::Application);
}

void CExtDve::DriveEnvirAndAppli()
{
    // All four buses are gone through before the environment record is announced, so the panels
    // hear of it after the allocation.
    AllocateAuxForDveBus(ExtDveKeyword::AuxBusVideo1, 0, false);
    AllocateAuxForDveBus(ExtDveKeyword::AuxBusKey1, 0, false);
    AllocateAuxForDveBus(ExtDveKeyword::AuxBusVideo2, 0, false);
    AllocateAuxForDveBus(ExtDveKeyword::AuxBusKey2, 0, false);
    AnnounceEnvSettings(false);
}

void CExtDve::DriveState()
{
    HoldNamedAuxBuses();
    DriveFill();
    DriveKey();
    DriveFillFar();
    DriveKeyFar();
    DriveEffectNo();
    // Noted before DriveControl runs, so the value remembered as last sent is the one that is
    // being driven.
    m_lastSentControl = m_state->control;
    DriveControl();
}

int CExtDve::SaveExtra(Block dst)
{
    return SaveBlock(dst, BytesOf(*m_state));
}

// A memory brings back control, effect number, the further sources and the marks, never the four sources.
// The marks come only from a record long enough to hold them.
int CExtDve::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    // The four sources are put aside because the recall may write over them; they go back at the
    // end, so a memory never changes what feeds the DVE.
    const _TVideoInputNumber fill = m_state->fill;
    const _TVideoInputNumber key = m_state->key;
    const _TVideoInputNumber fillFar = m_state->fillFar;
    const _TVideoInputNumber keyFar = m_state->keyFar;
    // The target is cut off at the tape part, so a longer stored record cannot write over the live
    // state of the tape.
    const int used = RecallBlock(src, WritableBytesOf(*m_state).first(kRecalledHead), -1);
    constexpr std::size_t kMarksSize = CWuvVtrDev::kMarkRecordSize;
    // The source must reach to the end of the marks: a record one byte short keeps the present
    // marks and asks for no feedback. The return value counts nothing for the marks, it is what
    // the first block gave.
    if (src.size() >= kMarksOffset + kMarksSize) {
        std::memcpy(WritableBytesOf(*m_state).data() + kMarksOffset, src.data() + kMarksOffset, kMarksSize);
        SetFeedbackBits({VtrKeyword::InMark, VtrKeyword::OutMark});
    }
    m_state->fill = fill;
    m_state->key = key;
    m_state->fillFar = fillFar;
    m_state->keyFar = keyFar;
    return used;
}

int CExtDve::CheckExtra(Block stored, bool init)
{
    return CheckBlock(stored, m_state, init, -1);
}

int CExtDve::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_state);
    // Control is the one value registered, so it is the only field of this record that the
    // interpolator is given to move.
    interpolator->RegisterAnalog(m_state->control, ExtDveKeyword::Control, 0);
    return interpolator->EndRegister();
}

void CExtDve::TransControl(std::int16_t amount)
{
    // Turns the amount round: 0 gives 32767, 32767 gives 0, and 10000 gives 22767. The amount must
    // not be negative, since -1 would give 32768 and wrap to -32768. The value is only stored
    // here, not sent.
    m_state->control = static_cast<std::int16_t>(INT16_MAX - amount);
}

const char* CExtDve::GetKeywordName(int kind) const
{
    switch (static_cast<ExtDveKeyword>(kind)) {
    case ExtDveKeyword::Fill:
        return "Video Send";
    case ExtDveKeyword::Key:
        return "Key Send";
    case ExtDveKeyword::FillFar:
        return "Video Far Send";
    case ExtDveKeyword::KeyFar:
        return "Key Far Send";
    default:
        return "";
    }
}

const char* CExtDve::GetMenuType(std::uint8_t typeId) const
{
    // The texts are static and shared by all objects of the class, so a returned name holds only
    // until the next call. The object's number is written as one digit, which needs a co of 0 to
    // 9: co 2 gives "DVE2" and "DVE2 AuxCtl".
    static char text[] = "DVEx AuxCtl";
    text[3] = static_cast<char>('0' + m_tCdCo.co);
    if (typeId == kDveSession) {
        static char shortText[] = "DVEx";
        shortText[3] = text[3];
        return shortText;
    }
    return typeId == kAuxCtlSession ? text : nullptr;
}

bool CExtDve::OnShowState()
{
    CWuvVtrDev::OnShowState();
    const TExtDveOperational& op = *m_state;
    const TExtDveEnvironment& env = *m_env;
    os::printf("\n----------------- ExtDve state ----------------------");
    os::printf("\n name = '%s', cd = %#x, co = %#x", GetName(), m_tCdCo.cd, m_tCdCo.co);
    os::printf("\n fill = %08x, key = %08x, fillFar = %08x, keyFar = %08x", op.fill.Packed(), op.key.Packed(),
               op.fillFar.Packed(), op.keyFar.Packed());
    os::printf("\n extNum = %d", op.extNum);
    // The count is printed as stored, but the loop stops at the size of the arrays, so a record
    // with too high a count is not read past their end.
    for (std::size_t i = 0; i < std::min<std::size_t>(op.extNum, TExtDveOperational::kMaxExt); ++i) {
        os::printf("\n  extFill[%d] = %08x, extKey[%d] = %08x", static_cast<int>(i), op.extFill[i].Packed(),
                   static_cast<int>(i), op.extKey[i].Packed());
    }
    os::printf("\n control = %d, effectNo = %d", static_cast<int>(op.control), op.effectNo);
    os::printf("\n----------------- Environment -----------------------");
    ShowSessionSettings(env.type, env.port);
    // The first byte is the length and the characters follow it, so the text is printed by its
    // length and needs no terminator.
    os::printf("\n ctrType = '%.*s' (%d), ctrlPort = %d", env.ctrType[0], env.ctrType.data() + 1,
               env.ctrType[0], env.ctrlPort);
    os::printf("\n delay = %d, ctrlDelay = %d, tally = %d", env.delay, env.ctrlDelay, env.tally);
    os::printf("\n videoInput = %d, keyInput = %d", env.videoInput, env.keyInput);
    os::printf("\n auxBusVideo1 = %d, auxBusKey1 = %d, auxBusVideo2 = %d, auxBusKey2 = %d", env.auxBusVideo1,
               env.auxBusKey1, env.auxBusVideo2, env.auxBusKey2);
    os::printf("\n----------------- Application -----------------------");
    os::printf("\n aux bus map:");
    for (std::size_t a = 0; a < m_app->auxBusMap.size(); ++a) {
        os::printf("%s %2d", a % 16 == 0 ? "\n " : "", m_app->auxBusMap[a]);
    }
    os::printf("\n keyBusCoupled = %d", m_app->keyBusCoupled);
    for (int i = 0; i < kEffectCount; ++i) {
        const TAppDveEffect& effect = m_app->effect[i];
        os::printf(
            "\n effect %2d: '%s' start %02d:%02d:%02d:%02d end %02d:%02d:%02d:%02d remote %d reverse %d",
            i + 1, std::string(TextOf(effect.ident)).c_str(), effect.start[0], effect.start[1],
            effect.start[2], effect.start[3], effect.end[0], effect.end[1], effect.end[2], effect.end[3],
            static_cast<int>(effect.assign), effect.reverse);
        // Pauses after every fourth effect, that is after 4, 8 and so on; quitting leaves out only
        // the remaining effects.
        if (i % 4 == 3 && PressQEnterToQuit()) {
            break;
        }
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
