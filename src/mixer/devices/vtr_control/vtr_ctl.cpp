#include "mixer/devices/vtr_control/vtr_ctl.h"

#include <algorithm>
#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kOptionCode = 0x09;
constexpr std::uint32_t kDebugMask = 0xFFFC;

// Memories keep only the marks of the operational block: each mark's validity and time.
constexpr std::size_t kMarksOffset = offsetof(TVtrCtlOperational, inMarkValid);
constexpr std::size_t kMarksSize = CWuvVtrDev::kMarkRecordSize;
static_assert(kMarksOffset == 70);

// The rates, in whole fields a second, that the host's option bits tell apart.
constexpr std::uint8_t kRate59 = 59;
constexpr std::uint8_t kRate60 = 60;
constexpr std::uint8_t kAssumedRate = 50;

// The show-state prints at most this much of the Type.
constexpr int kShownTypeLength = 39;

const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvVtrCtl>([](TSettingList& list, const TEnvVtrCtl& env) {
        list.AddSetting("Type", env.type, Text{"None"});
        list.AddSetting("Port", env.port, Decimal{.maximum = 15});
        // A panel may set any delay up to 255, and the file keeps what it set.
        list.AddSetting("Delay", env.delay, Decimal{.maximum = UINT8_MAX});
        list.AddSetting("Options", env.options, Hex{.maximum = 0xFFFFFFFF});
        list.AddSetting("OptionsVersion", env.optionsVersion, Decimal{.maximum = 255});
    });
    return list;
}

}  // namespace

CVtrCtl::CVtrCtl()
    : CDeviceSession(1), CWuvVtrDev(static_cast<CVideoObject&>(*this), 0),
      m_options(*this, {.typeId = kSession,
                        .code = kOptionCode,
                        .listKeyword = VtrCtlKeyword::OptionList,
                        .optionKeyword = VtrCtlKeyword::SetOption,
                        .asksForMask = false,
                        .hostOptions = kHostOptionMask})
{
    UseKeywords(kwFuncVtrCtl);
    SetDebug(kDebugMask);
}

CVtrCtl::~CVtrCtl() = default;

bool CVtrCtl::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    TVtrCtlOperational* block = &m_unstoredState;
    const bool stateBound = BindState(block, state, cdCo, "VtrCtl");
    if (!stateBound) {
        SYSTEM_ERROR("State allocation error for module CD=0x%x CO=0x%x VtrCtl", cdCo.cd, cdCo.co);
    }
    ASSERT_TEXT(CEnvironmentState::GetInstance() != nullptr, "CEnvironmentState :: GetInstance () != NULL");
    BindState(ptEnvVtrCtl, CEnvironmentState::GetInstance(), cdCo, "VtrCtl");
    m_options.Attach(&ptEnvVtrCtl->options, &ptEnvVtrCtl->optionsVersion);
    Listen<&CVtrCtl::OnCpNormalOpPhase>(SystemEvent::PanelInNormalOperation, this);
    Listen<&CVtrCtl::OnVideoStandard>(SystemEvent::VideoStandardChanged, this);
    InitSession();
    InitSessionPointer(kSession, {.folder = "/vtr/",
                                  .type = ptEnvVtrCtl->type,
                                  .ports = {&ptEnvVtrCtl->port, 1},
                                  .typeKeyword = VtrCtlKeyword::Type,
                                  .portKeyword = VtrCtlKeyword::Port});
    const bool deviceBound = CWuvVtrDev::Init(block, cdCo);
    return stateBound && deviceBound;
}

void CVtrCtl::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *ptEnvVtrCtl);
}

int CVtrCtl::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *ptEnvVtrCtl) < 0 ? -1 : 1;
}

void CVtrCtl::DriveEnvirAndAppli()
{
    AnnounceEnvSettings(false);
}

void CVtrCtl::AnnounceEnvSettings(bool save)
{
    AnnounceRecord(BytesOf(*ptEnvVtrCtl), save);
}

// "VTR 1" to "VTR 4".
const char* CVtrCtl::GetMenuType(std::uint8_t /*typeId*/) const
{
    static std::array<char, 6> menu{};
    std::ranges::copy(std::string_view("VTR  "), menu.begin());
    menu[4] = static_cast<char>('0' + m_tCdCo.co);
    return menu.data();
}

std::string_view CVtrCtl::GetProtocolType() const
{
    return TextOf(ptEnvVtrCtl->type);
}

std::uint32_t CVtrCtl::GetHostOptions()
{
    const VideoStandardData* data = GetVideoStandardData(GetCurrentStandard());
    const std::uint8_t rate = data != nullptr && data->verticalRate != 0 ? data->verticalRate : kAssumedRate;
    if (rate == kRate59) {
        return kHostRate59;
    }
    return rate == kRate60 ? kHostRate60 : kHostRate50;
}

void CVtrCtl::OnCpNormalOpPhase()
{
    SetFeedbackBit(VtrCtlKeyword::OptionList);
}

void CVtrCtl::OnVideoStandard()
{
    if (m_optionsConfigured == 0) {
        return;
    }
    ptEnvVtrCtl->options = (ptEnvVtrCtl->options & ~kHostOptionMask) | GetHostOptions();
    SendOptions(static_cast<std::uint8_t>(CProtocolOptions::Request::SetAll), ptEnvVtrCtl->options);
}

// The plug-in learns what the host is and offers, and is given the options in force: its own defaults
// after a change of Type, else the stored ones with the rate of the standard that runs now.
void CVtrCtl::ConfigToRse()
{
    m_optionsConfigured = 1;
    m_options.ClearNames();
    const Le<std::uint32_t> hostMask{kHostOptionMask};
    SendToPlugIn(kOptionCode, static_cast<std::uint8_t>(CProtocolOptions::Request::HostInformation),
                 {BytesOf(CProtocolOptions::kInterfaceVersion), BytesOf(ptEnvVtrCtl->optionsVersion),
                  BytesOf(hostMask)});
    SendToPlugIn(kOptionCode, static_cast<std::uint8_t>(CProtocolOptions::Request::Names));
    if (m_typeChanged != 0) {
        m_typeChanged = 0;
        ptEnvVtrCtl->options = GetHostOptions();
        SendOptions(static_cast<std::uint8_t>(CProtocolOptions::Request::SetDefaults), ptEnvVtrCtl->options);
        return;
    }
    ptEnvVtrCtl->options = (ptEnvVtrCtl->options & ~kHostOptionMask) | GetHostOptions();
    SendOptions(static_cast<std::uint8_t>(CProtocolOptions::Request::SetAll), ptEnvVtrCtl->options);
}

void CVtrCtl::SendOptions(std::uint8_t request, std::uint32_t options)
{
    const Le<std::uint32_t> mask{options};
    SendToPlugIn(kOptionCode, request, {BytesOf(mask)});
}

void CVtrCtl::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != kSession) {
        return;
    }
    ConfigToRse();
    ptVtrCtl->sessionActive = CRseSession::SessionIsReady(kSession) ? 1 : 0;
    SetFeedbackBit(VtrKeyword::VtrState);
}

// A clip list or a goto that was on its way is given up: the next request must not be answered busy, and the
// levers must drive the next machine.
void CVtrCtl::SessionStopCallback(std::uint8_t typeId)
{
    if (typeId != kSession) {
        return;
    }
    ptVtrCtl->connected = 0;
    ptVtrCtl->sessionActive = CRseSession::SessionIsReady(kSession) ? 1 : 0;
    SetFeedbackBit(VtrKeyword::VtrState);
    GiveUpFileRequest(ListCut::SessionEnded);
    EndCueUp();
}

void CVtrCtl::AfterTypeNone(std::uint8_t /*typeId*/)
{
    m_options.ClearNames();
    SetFeedbackBit(VtrCtlKeyword::OptionList);
}

int CVtrCtl::SaveExtra(Block dst)
{
    return CWuvVtrDev::SaveExtra(dst);
}

// A memory brings the marks alone; a longer record is a whole operational block, whose marks are taken only
// when it reaches them.
int CVtrCtl::RecallExtra(ByteSpan src, std::uint16_t options)
{
    if (src.size() <= kMarksSize) {
        return CWuvVtrDev::RecallExtra(src, options);
    }
    if (!ASSERT_TEXT(src.size() >= kMarksOffset + kMarksSize, "FALSE")) {
        return 0;
    }
    CWuvVtrDev::RecallExtra(src.subspan(kMarksOffset, kMarksSize), options);
    return static_cast<int>(src.size());
}

// The marks are checked where they lie in the block, and come back corrected.
int CVtrCtl::CheckExtra(Block stored, bool init)
{
    if (stored.size() != kMarksSize) {
        return CheckBlock(stored, ptVtrCtl, init, kNoFill);
    }
    std::array<std::uint8_t, sizeof(TVtrCtlOperational)> whole{};
    std::ranges::copy(BytesOf(*ptVtrCtl), whole.begin());
    std::ranges::copy(stored, whole.begin() + kMarksOffset);
    const int findings = CheckBlock(whole, ptVtrCtl, init, kNoFill);
    if (findings != 0) {
        std::copy_n(whole.begin() + kMarksOffset, kMarksSize, stored.begin());
    }
    return findings;
}

bool CVtrCtl::OnShowState()
{
    CWuvVtrDev::OnShowState();
    const TEnvVtrCtl& env = *ptEnvVtrCtl;
    const std::string_view type = TextOf(env.type);
    os::printf("\n----------------- VtrCtl environment ----------------");
    os::printf("\n name = '%s', cd = %#x, co = %#x", GetName(), m_tCdCo.cd, m_tCdCo.co);
    os::printf("\n environment at %p", static_cast<const void*>(&env));
    os::printf("\n type     = %d '%.*s'", env.type[0],
               static_cast<int>(std::min<std::size_t>(type.size(), kShownTypeLength)), type.data());
    os::printf("\n port     = %d", env.port);
    os::printf("\n delay    = %d", env.delay);
    os::printf("\n interface version %d, options version %d, host option mask %08x",
               CProtocolOptions::kInterfaceVersion, env.optionsVersion, kHostOptionMask);
    os::printf("\n selected options %08x", env.options.Get());
    for (const CProtocolOptionInfo::Option& option : m_options.Names().Options()) {
        os::printf("\n  option %2d bit %08x '%s'", option.id, option.id < 32 ? 1U << option.id : 0U,
                   option.name.c_str());
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
