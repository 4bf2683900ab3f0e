/*
 * Keeps the table of devices that can play the tape machine and ties one of them to an editor
 * session. A choice arrives by keyword, application settings or stored record and is kept as an id
 * and index in the operational record. The device is subscribed to while a session is active, so a
 * choice made earlier waits for SessionInitCallback. That callback resets the working state,
 * attaches the chosen device and then reports whether the machine is operable. Attach loads the
 * timing and asks the feedback daemon for feedback and ticks; Detach undoes this. The connected
 * addresses and the enable flag are static and shared by the emulation objects.
 */
#include "mixer/devices/vtr_emulation/vtr_emulation.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "mixer/application/settings/app_set.h"
#include "mixer/base/bytes.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/vtr_emulation/vtr_emu_settings.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/transport/wuv_vtr_dev.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

// Builds a table row by value and copies the name into it, so the caller's text need not outlive
// the call. The numbers after the name are field correction, play delay, record-on delay,
// record-off delay and play field; a row that leaves them out gets 0, and -1 for the play field.
constexpr TVtrDeviceInfo Row(std::uint8_t id, std::uint8_t idx, std::uint8_t cd, std::uint8_t co,
                             std::string_view name, std::int32_t fldCorr = 0, std::int32_t playDelay = 0,
                             std::int32_t recOn = 0, std::int32_t recOff = 0, std::int32_t playField = -1)
{
    TVtrDeviceInfo row{.id = id, .idx = idx, .cd = cd, .co = co};
    // Stops one short of the array, so a name of 16 or more characters is cut to 15 and the last
    // byte stays zero.
    for (std::size_t i = 0; i < name.size() && i + 1 < row.name.size(); ++i) {
        row.name[i] = name[i];
    }
    row.fldCorr = fldCorr;
    row.playDelay = playDelay;
    row.recOnDelay = recOn;
    row.recOffDelay = recOff;
    row.playField = playField;
    return row;
}

// Built once, on the first call. Row 0 stands for no device, 1 is the master memory, 2 to 5 the
// bank memories, 6 to 21 the transform channels and 22 to 27 the RAM recorders. A row's position
// is the index that KwAttach receives and that the operational record stores, so moving a row
// changes what stored records mean.
const std::array<TVtrDeviceInfo, kVtrDeviceCount>& VtrDeviceTab()
{
    static const std::array<TVtrDeviceInfo, kVtrDeviceCount> table = [] {
        std::array<TVtrDeviceInfo, kVtrDeviceCount> rows{};
        rows[0] = Row(0, 0, 0, 0, "none");
        rows[1] = Row(1, 0, 0x1E, 0x00, "MasterMemo", -2);
        rows[2] = Row(2, 0, 0x00, 0x0E, "PPMemo", -2);
        const std::array<std::string_view, 3> memos{"Me1Memo", "Me2Memo", "Me3Memo"};
        // The bank memories share id 2 and differ by idx: i = 1 gives row 4 with idx 2, cd 2 and
        // the name Me2Memo.
        for (std::uint8_t i = 0; i < 3; ++i) {
            rows[3 + i] = Row(2, i + 1, i + 1, 0x0E, memos[i], -2);
        }
        const std::array<std::string_view, 4> banks{"DPMPP", "VOVMe1", "VOVMe2", "VOVMe3"};
        static std::array<std::array<char, 16>, 16> names{};
        // Four channels for each of four banks. Bank 2 and chan 3 give n = 11, hence row 17 with
        // idx 12, cd 2, co 0xA4 and the name VOVMe2Chan4.
        for (std::uint8_t bank = 0; bank < 4; ++bank) {
            for (std::uint8_t chan = 0; chan < 4; ++chan) {
                const int n = bank * 4 + chan;
                std::snprintf(names[n].data(), names[n].size(), "%.*sChan%d",
                              static_cast<int>(banks[bank].size()), banks[bank].data(), chan + 1);
                rows[6 + n] = Row(3, static_cast<std::uint8_t>(n + 1), bank,
                                  static_cast<std::uint8_t>(0xA1 + chan), names[n].data());
            }
        }
        static std::array<std::array<char, 16>, 6> recorders{};
        // The recorders are the rows with built-in delays: no field correction, play 2, record on
        // 4, record off 3, play field 0. With i = 5 this fills row 27, the last one, with co 0x15
        // and the name RamRec6.
        for (std::uint8_t i = 0; i < 6; ++i) {
            std::snprintf(recorders[i].data(), recorders[i].size(), "RamRec%d", i + 1);
            rows[22 + i] =
                Row(4, i + 1, 0x1D, static_cast<std::uint8_t>(0x10 + i), recorders[i].data(), 0, 2, 4, 3, 0);
        }
        return rows;
    }();
    return table;
}

// One list serves both reading and writing of the environment section, so a setting added here is
// loaded and saved alike.
const TSettingList& EnvSettingList()
{
    static const auto list =
        TSettingList::Of<TEnvVtrEmulation>([](TSettingList& list, const TEnvVtrEmulation& env) {
            list.AddSetting("Type", env.type, Text{"None"});
            list.AddSetting("Port", env.port, Decimal{.maximum = 15});
            AddSerialSettings(list, env.serial, 1, "Trib");
        });
    return list;
}

}  // namespace

// The search starts at row 1, so id 0, which a cleared record holds, finds nothing. Callers take
// the null result as no device chosen.
const TVtrDeviceInfo* GetDeviceByID(std::uint8_t id, std::uint8_t idx)
{
    const auto& table = VtrDeviceTab();
    for (int i = 1; i < kVtrDeviceCount; ++i) {
        if (table[i].id == id && table[i].idx == idx) {
            return &table[i];
        }
    }
    return nullptr;
}

// Index 0 is refused along with everything outside 1 to 27, so attaching index 0 means letting the
// device go.
const TVtrDeviceInfo* GetDeviceByIndex(int index)
{
    return index >= 1 && index < kVtrDeviceCount ? &VtrDeviceTab()[index] : nullptr;
}

void GetDeviceNames(std::vector<std::uint8_t>& list)
{
    for (const TVtrDeviceInfo& row : VtrDeviceTab()) {
        // The length is bounded by the array, so a name without a closing zero could not run into
        // the next field.
        const std::size_t length = strnlen(row.name.data(), row.name.size());
        list.push_back(static_cast<std::uint8_t>(length));
        list.insert(list.end(), row.name.begin(), row.name.begin() + static_cast<std::ptrdiff_t>(length));
    }
}

// Compares the address and not the id, because callers pass a copy of a row. A cleared device has
// cd 0 and co 0, which no row from 1 on has, so it yields 0.
int GetIndexOfDevice(const TVtrDeviceInfo& device)
{
    const auto& table = VtrDeviceTab();
    for (int i = 1; i < kVtrDeviceCount; ++i) {
        if (table[i].cd == device.cd && table[i].co == device.co) {
            return i;
        }
    }
    return 0;
}

constinit const KeywordTable<CVtrEmulation> CVtrEmulation::kwFuncVtrEmu{
    {VtrEmuKeyword::Null, Setting::None, &CVtrEmulation::KwNull},
    {VtrEmuKeyword::Port, Setting::Environment, &CVtrEmulation::KwPort},
    {VtrEmuKeyword::Type, Setting::Environment, &CVtrEmulation::KwType},
    {VtrEmuKeyword::Default, Setting::None, &CVtrEmulation::KwSessionNull},
    {VtrEmuKeyword::Attach, Setting::Operational, &CVtrEmulation::KwAttach},
    {VtrEmuKeyword::DeviceList, Setting::Operational, &CVtrEmulation::KwDeviceList},
    {VtrEmuKeyword::Enable, Setting::Operational, &CVtrEmulation::KwEnable},
};

CVtrEmulation::CVtrEmulation()
{
    UseKeywords(kwFuncVtrEmu);
    InitInternals();
}

CVtrEmulation::~CVtrEmulation()
{
    // Releases the tick trigger and subscriptions, so the daemon does not keep an object that is
    // going away.
    Detach();
}

bool CVtrEmulation::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // Without operational state Init gives up and returns false. A missing environment record
    // further down is reported, but Init goes on.
    if (!BindState(m_pOperational, state, cdCo, "VtrEmulation")) {
        SYSTEM_ERROR("CVtrEmulation::Init: no operational state for cd 0x%x co 0x%x\n", cdCo.cd, cdCo.co);
        return false;
    }
    const bool bound = BindState(ptEnvVtrEmulation, CEnvironmentState::GetInstance(), cdCo, "VtrEmulation");
    if (!bound) {
        os::printf("size %d\n", static_cast<int>(sizeof(TEnvVtrEmulation)));
    }
    ASSERT_TEXT(bound, "m_pEnvironment != NULL");
    InitSession();
    // Has to follow the binding of the environment record, because it hands over a pointer to that
    // record's port.
    InitSessionPointer(0, {.folder = "/vtremu/",
                           .type = ptEnvVtrEmulation->type,
                           .ports = {&ptEnvVtrEmulation->port, 1},
                           .typeKeyword = VtrEmuKeyword::Type,
                           .portKeyword = VtrEmuKeyword::Port});
    // The stored device is copied here but not attached; that waits for a session. An id that
    // matches no row leaves an empty device.
    const TVtrDeviceInfo* device = GetDeviceByID(m_pOperational->deviceID, m_pOperational->deviceIdx);
    m_device = device != nullptr ? *device : TVtrDeviceInfo{};
    SetFeedbackBit(VtrEmuKeyword::Attach);
    Listen<&CVtrEmulation::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CVtrEmulation::VideoNormChanged>(SystemEvent::VideoStandardChanged, this);
    return true;
}

Setting CVtrEmulation::KeywordType(int keyword) const
{
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= static_cast<int>(VtrEmuKeyword::Last),
                     "keyword <= LAST_KW_VTR_EMULATION")) {
        return Setting::None;
    }
    return kwFuncVtrEmu.SettingOf(keyword);
}

void CVtrEmulation::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *ptEnvVtrEmulation);
    TakeStoredType(ptEnvVtrEmulation->type, kSessionKeywords);
}

int CVtrEmulation::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *ptEnvVtrEmulation) < 0 ? -1 : 1;
}

void CVtrEmulation::AnnounceEnvSettings(bool save)
{
    AnnounceRecord(BytesOf(*ptEnvVtrEmulation), save);
}

const char* CVtrEmulation::GetMenuType(std::uint8_t) const
{
    // The text lives in a static array with one entry per emulation, so the returned pointer stays
    // valid and the objects do not overwrite each other's name. Object 3 uses entry 2. The clamp
    // keeps an unset or too large number inside the array.
    static std::array<std::array<char, 12>, kVtrEmulationCount> names{};
    const int index = std::clamp<int>(m_tCdCo.co, 1, kVtrEmulationCount) - 1;
    std::snprintf(names[index].data(), names[index].size(), "VtrEmu %d", m_tCdCo.co);
    return names[index].data();
}

int CVtrEmulation::SaveExtra(Block dst)
{
    // A destination that cannot hold the whole record gets nothing, and 0 is returned.
    return dst.size() >= sizeof(TOpVtrEmulation) ? SaveBlock(dst, BytesOf(*m_pOperational)) : 0;
}

int CVtrEmulation::RecallExtra(ByteSpan src, std::uint16_t)
{
    return RecallBlock(src, WritableBytesOf(*m_pOperational), kNoFill);
}

int CVtrEmulation::CheckExtra(Block stored, bool init)
{
    return CheckBlock(stored, m_pOperational, init, 0);
}

void CVtrEmulation::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, ptEnvVtrEmulation->port, kSessionKeywords,
               [this] { CheckSerialSettings(ptEnvVtrEmulation->serial); });
}

void CVtrEmulation::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, ptEnvVtrEmulation->type, kSessionKeywords);
    if (msg.IsSet()) {
        SetFeedbackBit(VtrEmuKeyword::Type);
    }
}

// Setting, checking and feedback are separate steps that one message may ask for together. A set
// always detaches first, then records the new choice.
void CVtrEmulation::KwAttach(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        // A message too short to hold an index is treated like index 0 or one past 27: the device
        // is detached and the record cleared.
        const TVtrDeviceInfo* row = reader.Ok() ? GetDeviceByIndex(index) : nullptr;
        Detach();
        if (row != nullptr) {
            m_device = *row;
            *m_pOperational = {m_pOperational->enable, index, row->id, row->idx};
            // Without a session the choice is just recorded; AttachChosenDevice takes it up when
            // the session starts.
            if (m_sessionActive != 0) {
                Attach(&m_device);
            }
        } else {
            m_pOperational->tableIndex = m_pOperational->deviceID = m_pOperational->deviceIdx = 0;
            m_device = {};
        }
        SetFeedbackBit(VtrEmuKeyword::Attach);
        ReportOperable();
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
        const TVtrDeviceInfo* row = GetDeviceByIndex(m_pOperational->tableIndex);
        // The table index and the id pair must name the same row. Index 4 belongs to id 2 with idx
        // 2; stored beside any other pair, all three fields are cleared. The enable flag is left
        // alone.
        if (row == nullptr || row->id != m_pOperational->deviceID || row->idx != m_pOperational->deviceIdx) {
            m_pOperational->tableIndex = m_pOperational->deviceID = m_pOperational->deviceIdx = 0;
        }
    }
    if (msg.AnyFeedback()) {
        // The answer is worked out from the device held now and not from the stored index, so it
        // is 0 when m_device is empty.
        m_pCommandSender->Send(msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels, AC_ANSWER, m_tCdCo,
                               msg.keyword, static_cast<std::uint8_t>(GetIndexOfDevice(m_device)));
    }
}

void CVtrEmulation::KwDeviceList(CVideoObjectMsg& msg)
{
    // An actuation does not answer directly. It raises the feedback bit, and the list goes out to
    // the panels when multicast feedback is asked for.
    if (msg.bfd.actuate && msg.argumentClass != AC_ANSWER) {
        msg.bfd.feedbackUnicast = false;
        SetFeedbackBit(VtrEmuKeyword::DeviceList);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (msg.bfd.feedbackMulticast) {
        // The list starts with the row count, 28, followed by the names with their length bytes:
        // 28, 4, none, 10, MasterMemo and so on. Row 0 is included, so a name's position equals
        // the index that KwAttach expects.
        std::vector<std::uint8_t> list{static_cast<std::uint8_t>(kVtrDeviceCount)};
        GetDeviceNames(list);
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, ByteSpan(list));
    }
}

void CVtrEmulation::KwEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_pOperational->enable});
    if (msg.IsSet()) {
        ReportOperable();
    }
}

// The editor sees the machine disabled while its commands go nowhere: while the emulation is disabled, and
// while no device is attached.
void CVtrEmulation::ReportOperable()
{
    // With no session there is no editor to tell. SessionInitCallback calls this again once one is
    // up.
    if (m_sessionActive == 0) {
        return;
    }
    SetStatusBit(kDisabledBit, m_pOperational->enable == 0 || m_pRequestIfc == nullptr);
    SendVtrStateToSession();
}

void CVtrEmulation::BeforeSessionStop(std::uint8_t)
{
    // Cleared before detaching: from here on ReportOperable sends nothing and KwAttach just
    // records a choice.
    m_sessionActive = 0;
    Detach();
}

// The order matters. InitInternals zeroes the delays, the field correction and the status word, so
// the device must be attached after it, or the timing that Attach loads would be lost.
// ReportOperable comes last because it depends on whether the attach succeeded.
void CVtrEmulation::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::SessionInitCallback(): Unknown type (%d).\n", typeId);
        }
        return;
    }
    m_sessionActive = 1;
    const bool pal = GetCurrentStandard() == EVideoStandard::Sd625_50i;
    // The last byte is 1 for 625 lines at 50 Hz interlaced and 0 for every other standard.
    const std::array<std::uint8_t, 5> standard{3, 2, 0x20, 0x25, static_cast<std::uint8_t>(pal ? 1 : 0)};
    SessionMsg(0, standard);
    // The second message tells the plug-in which emulation it is talking to, by object number.
    const std::array<std::uint8_t, 4> number{3, 2, 0x21, m_tCdCo.co};
    SessionMsg(0, number);
    InitInternals();
    AttachChosenDevice();
    ReportOperable();
}

void CVtrEmulation::AttachChosenDevice()
{
    // Looks the device up by id and idx and not by the stored table index. A failure leaves the
    // session running with nothing attached, which the editor sees as a disabled machine.
    const TVtrDeviceInfo* device = GetDeviceByID(m_pOperational->deviceID, m_pOperational->deviceIdx);
    if (device == nullptr) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::SessionInitCallback(): GetDeviceByID(%d, %d) failed.\n",
                       m_pOperational->deviceID, m_pOperational->deviceIdx);
        }
        return;
    }
    m_device = *device;
    if (Attach(&m_device)) {
        SetFeedbackBit(VtrEmuKeyword::Attach);
    } else if (Traces(1)) {
        DebugPrint("CVtrEmulation::SessionInitCallback(): Attach() failed.\n");
    }
}

// Returns false before touching any subscription if the device is null, absent or has no
// tape-machine part. It can be called while attached: the interface is then kept and its old
// feedbacks are released before the new ones are requested.
bool CVtrEmulation::Attach(const TVtrDeviceInfo* device)
{
    if (device == nullptr) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::Attach failed (device is NULL)\n");
        }
        return false;
    }
    // Only a device with a tape-machine part can be driven; one that is not built yet is simply absent.
    // The part is asked for itself: a transform channel has one, but lends no tape-machine interface to
    // sequences and timecode waits.
    const CDataBase* dataBase = CDataBase::FindInstance();
    if (dataBase == nullptr || dataBase->GetEntry({device->cd, device->co}).TryAs<CWuvVtrDev>() == nullptr) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::Attach: no such device\n");
        }
        return false;
    }
    if (m_pRequestIfc != nullptr) {
        m_pRequestIfc->ReleaseAllFeedbacks(this, false);
    } else {
        m_pRequestIfc = CExtFeedbackFactory::GetClassObject(EExtFeedbackClass::High);
        if (m_pRequestIfc == nullptr) {
            if (Traces(1)) {
                DebugPrint("CVtrEmulation::Attach: getting ExtRequestIfc failed\n");
            }
            return false;
        }
    }
    const _TCmdDestObj address{device->cd, device->co};
    // The static table has one slot per emulation: object 1 uses slot 0 and object 5 slot 4.
    // VtrObjectConnected searches it, so the slot must follow each attach and detach.
    m_ConnectedCdCo[(m_tCdCo.co - 1) % kVtrEmulationCount] = address;
    const auto* settings = FindObject<CVtrEmuSettings>(kVtrEmuSettingsAddress);
    // A value from the settings object wins over the table row's own. The row's value is used when
    // that object does not exist or its getter returns false.
    const auto value = [&](bool (CVtrEmuSettings::*get)(int, int, int&) const, std::int32_t fallback) {
        int found = 0;
        return settings != nullptr && (settings->*get)(device->id, device->idx, found) ? found : fallback;
    };
    // One signed number of fields becomes two things: an offset applied to the timecode and a
    // delay in ticks. The delay line needs the second, so the two must be set together.
    m_correction = FieldCorrectionOf(value(&CVtrEmuSettings::GetFldCorr, device->fldCorr));
    m_delayLine.SetDelay(m_correction.tcDelay);
    m_playDelay = value(&CVtrEmuSettings::GetPlayDelay, device->playDelay);
    m_recOnDelay = value(&CVtrEmuSettings::GetRecOnDelay, device->recOnDelay);
    m_recOffDelay = value(&CVtrEmuSettings::GetRecOffDelay, device->recOffDelay);
    // The play field has no entry among the settings read here; it comes straight from the row.
    m_playField = device->playField;
    // Tape motion, T-bar, goto, the in and out marks and the machine state. The marks are heard so that the
    // editor is told each one and a point request can put back the time that the device holds.
    for (const std::uint8_t keyword : {65, 68, 69, 70, 71, 79}) {
        m_pRequestIfc->RequestFeedback(address, Keyword{keyword}, this);
    }
    // Ticks are requested after the delays and subscriptions are in place, because TickTrigger
    // runs in the daemon's task without the lock.
    m_pRequestIfc->RequestTickTrigger(this);
    return true;
}

void CVtrEmulation::Detach()
{
    // Makes a second call harmless, which the destructor, KwAttach and the session stop rely on.
    if (m_pRequestIfc == nullptr) {
        return;
    }
    // Must come before the interface is dropped: a play still queued for the device would
    // otherwise start it after the editor has let go.
    TakeBackQueuedPlay();
    m_preroll.End();
    m_pRequestIfc->ReleaseTickTrigger(this);
    m_pRequestIfc->ReleaseAllFeedbacks(this, true);
    m_pRequestIfc = nullptr;
    m_ConnectedCdCo[(m_tCdCo.co - 1) % kVtrEmulationCount] = {};
}

bool CVtrEmulation::VtrObjectConnected(_TCmdDestObj cdCo)
{
    // Both conditions are shared: the enable flag and the address table cover the five emulations,
    // so the answer does not say which one drives the device.
    return m_Enabled != 0 && std::ranges::find(m_ConnectedCdCo, cdCo) != m_ConnectedCdCo.end();
}

void CVtrEmulation::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    // Ignores settings of another application and those meant for another object; kAllObjects
    // reaches every emulation.
    if (settings == nullptr || application != GetApplication() ||
        (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    CheckStateData(Setting::Application);
    m_Enabled = settings->VtrEnable;
    // The application's flag overrides the stored one, and Enable feedback is raised just when the
    // two differ.
    if (m_Enabled != m_pOperational->enable) {
        m_pOperational->enable = m_Enabled;
        SetFeedbackBit(VtrEmuKeyword::Enable);
    }
    // Every setting that a panel changes comes here: the device that is attached already stays attached, so
    // that an editor's preroll and the subscriptions run on.
    const TVtrDeviceInfo* device = GetDeviceByID(m_pOperational->deviceID, m_pOperational->deviceIdx);
    if (device != nullptr) {
        // Attached means that the interface is held and the address is the same. This is worked
        // out before m_device is overwritten on the next line, since afterwards the addresses
        // would always match.
        const bool attached = IsAttached() && m_device.cd == device->cd && m_device.co == device->co;
        m_device = *device;
        if (m_sessionActive != 0 && !attached) {
            Detach();
            Attach(&m_device);
        }
    } else {
        // A record that names no device (a memory may bring one back) lets the device go too, which would
        // otherwise stay subscribed and counted as driven while the editor's commands went nowhere.
        Detach();
        // A zero address makes GetIndexOfDevice return 0, so the Attach feedback raised below
        // reports no device.
        m_device.cd = m_device.co = 0;
    }
    SetFeedbackBit(VtrEmuKeyword::Attach);
    ReportOperable();
}

// If the standard has no data or a zero rate, the previous rate stays in force. The caller's name
// is used for the trace text.
void CVtrEmulation::TakeFieldRate(const char* caller)
{
    const VideoStandardData* data = GetVideoStandardData(GetCurrentStandard());
    if (data == nullptr || data->verticalRate == 0) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::%s: GetVideoStandardData() failed\n", caller);
        }
        return;
    }
    // The rate is in fields per timecode second, so a 59.94 Hz standard gives 60, for 30 frames of
    // two fields. The preroll gets the same value to keep its end of day in step.
    m_fps = TimecodeFieldRate(data->verticalRate);
    m_preroll.SetRate(m_fps);
}

void CVtrEmulation::VideoNormChanged()
{
    TakeFieldRate("VideoNormChanged");
    if (Traces(1)) {
        DebugPrint("CVtrEmulation::VideoNormChanged: fps: %d, drpFrm: %d\n", m_fps, 0);
    }
}

// Runs in the constructor and again at each session start. It resets timing and editor state but
// leaves the attached device and the operational record alone.
void CVtrEmulation::InitInternals()
{
    m_fps = 50;
    // Assigning a new simulation discards its rate along with its position, so the rate has to be
    // set again.
    m_preroll = CPrerollSimulation{};
    m_preroll.SetRate(m_fps);
    // The current standard is looked up once the object carries its own address; until then the
    // rate stays at 50.
    if (m_tCdCo.cd == kVtrEmulationCd) {
        TakeFieldRate("InitInternals");
    }
    m_delayLine.Reset([this](const VtrEmuTimecode& tc, std::uint32_t generated, std::uint32_t due) {
        // The timecode goes out with frames first: 10:20:30:12 is sent as 3, 3, 1, 0x12, 0x30,
        // 0x20, 0x10. The trace line below prints it the usual way round.
        const std::array<std::uint8_t, 7> message{3, 3, 1, tc[3], tc[2], tc[1], tc[0]};
        SessionMsg(0, message);
        if (VETraces(m_tCdCo.co)) {
            std::array<char, 96> line{};
            std::snprintf(line.data(), line.size(), "%d: %02x:%02x:%02x:%02x -> %u -> %u (%u f%d)\n",
                          m_tCdCo.co, tc[0], tc[1], tc[2], tc[3], generated, due, os::tickGet(),
                          os::sysClkField());
            VEBufCat(line.data());
        }
    });
    // Timecode is released on the second field, with no delay until Attach sets the device's own.
    m_delayLine.SetSendAt(2);
    m_delayLine.SetDelay(0);
    // 0xFF is not a BCD number, so this start value cannot equal a real timecode.
    m_lastTc = {0xFF, 0xFF, 0xFF, 0xFF};
    // Bit 1 alone is set, leaving the disabled, playing, cued-up and mark bits clear. If no device
    // gets attached, ReportOperable adds bit 0 and the word becomes 0x003.
    m_vtrStatus = 0x002;
    m_lastStatusSent = m_lastMotionSent = 0xFFFFFFFF;
    m_lastTmc = 0;
    m_lastTmcSent = 255;
    m_inPoint = m_outPoint = {};
    m_stopPending = m_recordPending = m_editEnable = 0;
    m_playDelay = m_recOnDelay = m_recOffDelay = 0;
    m_correction = {};
    m_playField = 255;
}

bool CVtrEmulation::OnShowState()
{
    os::printf("\n----------------- VtrEmulation state ----------------------");
    os::printf("\n name = '%s', enable = %d, device = %s (%d), attached = %d, session = %d", GetName(),
               m_pOperational->enable, m_device.name.data(), m_pOperational->tableIndex, IsAttached() ? 1 : 0,
               m_sessionActive);
    // Prints the values in force, which may have been set by hand from the shell and so differ
    // from the table row.
    os::printf("\n fldOffset = %d, tcDelay = %d, playDelay = %d, recOn = %d, recOff = %d, playField = %d",
               static_cast<int>(m_correction.fldOffset), m_correction.tcDelay, static_cast<int>(m_playDelay),
               static_cast<int>(m_recOnDelay), static_cast<int>(m_recOffDelay),
               static_cast<int>(m_playField));
    ShowSessionSettings(ptEnvVtrEmulation->type, ptEnvVtrEmulation->port);
    ShowSerialSettings(ptEnvVtrEmulation->serial);
    return true;
}

}  // namespace mixer
