// The keywords that say how an external keyer is installed: port, device type, cabling and options.
#include "mixer/video/keyer/external/extern_key.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/io/console.h"

#include <numeric>

namespace mixer {
namespace {

// Handles the settings that tie an external keyer to its device; each value lives in m_env. A
// handler wraps one member in a keyword value with its permitted range and passes it to Handle.
// The option flags and the input configuration go through HandleInBlock, which also sends their
// block to the device. Port and type start or stop the T_EXT_DSK session, while the bus,
// background and tally settings ask for a new tally.
constexpr std::uint8_t kInputConfigurations[] = {0, 4};

// None, the first 38 aux buses, and the outputs of the banks and the other external keyers.
constexpr auto kBackgrounds = [] {
    // Indexes 0 to 38 hold 0 to 38, and indexes 39 to 46 hold 80 to 87, which is ProgramME1 to
    // ExternKey3. Another Background value needs a larger array, since the second iota fills to
    // the end.
    constexpr int kLastAuxBus = 38;
    std::array<std::uint8_t, 47> values{};
    std::iota(values.begin(), values.end(), 0);
    std::iota(values.begin() + kLastAuxBus + 1, values.end(), int{_TExternKeyEnv::ProgramME1});
    return values;
}();

// The first value byte of the type keyword.
enum TypeRequest : std::uint8_t
{
    kTypeName,
    kProtocolList
};

}  // namespace

void CExternKey::KwReturnProgram(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_env->RetProgram, IN_LAST_EXTERNAL});
}

void CExternKey::KwReturnPreset(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_env->ReturnPst, IN_LAST_EXTERNAL});
}

void CExternKey::KwOptionMask(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_env->OptMask}, ExtKeyBlock::Option);
}

void CExternKey::KwOptionWipe(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_env->OptWipe}, ExtKeyBlock::Option);
}

void CExternKey::KwOptionFillMatte(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_env->OptFillMatte}, ExtKeyBlock::Option);
}

void CExternKey::KwOptionChromaKey(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_env->OptChrKey}, ExtKeyBlock::Option);
}

void CExternKey::KwOptionKeyOpacity(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_env->OptOpac}, ExtKeyBlock::Option);
}

void CExternKey::KwOptionFtbExtAutoOnly(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_env->OptFtbAuto, true}, ExtKeyBlock::Option);
}

void CExternKey::KwOptionKeyExtAutoOnly(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_env->OptionKeyExtAutoOnly}, ExtKeyBlock::Option);
}

void CExternKey::KwWmx307InpCfg(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Choice{m_env->Wmx307InpCfg, kInputConfigurations}.Wrapping(),
                  ExtKeyBlock::InputConfiguration);
}

// While the operator is being asked about a port that is in use, the old setting stands.
void CExternKey::KwPortNumber(CVideoObjectMsg& msg)
{
    // Taken before Handle writes the new number. If port 2 is set to 5 and StartSession leaves a
    // confirmation pending, PortNo goes back to 2.
    const std::uint8_t before = m_env->PortNo;
    const auto startOrStop = [&] {
        if (m_env->PortNo == 0) {
            StopSession(T_EXT_DSK);
            return;
        }
        StartSession(T_EXT_DSK, msg);
        if (IsConfirmPending()) {
            m_env->PortNo = before;
        }
    };
    Handle(msg, Index{m_env->PortNo, kHighestPort}.Wrapping(), {.after = startOrStop});
}

// A none name is stored and ends the session; a name that fails verification changes neither type
// nor session. Any other name is stored first, then the session is started.
void CExternKey::SetType(const CVideoObjectMsg& msg, std::string_view name)
{
    if (IsNone(name)) {
        SetText(m_env->ExtKeyType, name);
        StopSession(T_EXT_DSK);
        return;
    }
    if (!VerifyProtocolName(name)) {
        // A string_view need not end in a null, so %s gets a std::string copy.
        os::printf("%s: wrong type setting %x %s ", "extkey", static_cast<unsigned>(name.size()),
                   std::string(name).c_str());
        return;
    }
    // A copy, because SetText overwrites the member before it is known whether a confirmation is
    // pending.
    const auto before = m_env->ExtKeyType;
    SetText(m_env->ExtKeyType, name);
    StartSession(T_EXT_DSK, msg);
    if (IsConfirmPending()) {
        m_env->ExtKeyType = before;
    }
}

// The value is the request, a count of names, and a name.
void CExternKey::KwExtKeyerType(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Answers are dropped because this handler sends answers itself; two ends would otherwise keep
    // replying to each other.
    if (!msg.bfd.actuate || msg.argumentClass == AC_ANSWER) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t request = reader.U8();
    if (request == kProtocolList) {
        GetPortProtocols(T_EXT_DSK);
    } else if (request == kTypeName) {
        reader.Skip(1);
        if (const std::string_view name = reader.CountedText(); msg.IsSet() && reader.Ok()) {
            SetType(msg, name);
        }
        // Goes out for a query and after a set alike. It reads the stored type again, so a refused
        // or pending name is answered with the type that still stands.
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, kTypeName, std::uint8_t{1},
                               TextOf(m_env->ExtKeyType));
    }
    SetFeedbackBit(msg.keyword);
}

// Bus 5 set to 7 gives 5 back and takes 7. A message that is no set has 0 as previous, so nothing
// is given back and no warning is asked for.
void CExternKey::HandleAuxBus(CVideoObjectMsg& msg, std::uint8_t& bus, ExternKeyKeyword served)
{
    const std::uint8_t previous = msg.IsSet() ? bus : 0;
    Handle(msg, Index{bus, m_maxNumAuxBusses}, [&] {
        if (AllocateAuxForExtKeyBus(bus, served, previous, msg.IsSet())) {
            DriveKeyAndFillSource();
        }
        // Needed even if the allocation failed, because the bus number has changed by then.
        public_TriggerTally = true;
    });
}

void CExternKey::KwAuxBusKey(CVideoObjectMsg& msg)
{
    HandleAuxBus(msg, m_env->auxBusKey, ExternKeyKeyword::KeySource);
}

void CExternKey::KwAuxBusFill(CVideoObjectMsg& msg)
{
    HandleAuxBus(msg, m_env->auxBusFill, ExternKeyKeyword::FillSource);
}

void CExternKey::KwBgdSource(CVideoObjectMsg& msg)
{
    // A background bus is reported to the detector but, unlike the key and fill buses, not
    // allocated.
    const auto drive = [this] {
        public_TriggerTally = true;
        ReportSourcesToAsyncDetector();
    };
    Handle(msg, Choice{m_env->BgdSrc, kBackgrounds}.Wrapping(),
           {.afterCheck = [&] { msg.result = CHK_NONE; }, .drive = drive});
}

void CExternKey::KwTallyExtern(CVideoObjectMsg& msg)
{
    // MakeTally takes another path when this flag is on, so a change needs a new tally.
    Handle(msg, Flag{m_env->TallyExt, true}, [] { public_TriggerTally = true; });
}

}  // namespace mixer
