// The keywords that name a source and tie it to outside equipment.
#include "mixer/video/sources/video_input.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "platform/io/console.h"

#include <algorithm>
#include <string>

namespace mixer {
namespace {

// The range lies evenly around unity: 2048 - 256 = 1792 and 2048 + 256 = 2304.
constexpr Range kClipLevel{1792, 2304};
constexpr std::int16_t kUnityClip = 2048;
constexpr std::uint32_t kLongestPreroll = 255;
constexpr std::uint16_t kHighestRouterNumber = 255;

// The low bits of a message's header byte count what follows it.
constexpr std::size_t CommandSize(std::uint8_t header)
{
    // The mask keeps five bits and the header itself adds one, so the size runs from 1 to 32. A
    // header of 0x45 gives 5 + 1 = 6 bytes, and a header of 0 still gives 1.
    return (header & 0x1F) + 1;
}

// A source whose default, and whose stand-in for anything invalid, is "no key".
class CoupledKey final : public KeywordValue
{
public:
    explicit CoupledKey(std::uint8_t& member) : m_member(member), m_source(member) {}

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override
    {
        return m_source.Apply(msg, owner);
    }
    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override
    {
        m_source.Answer(msg, owner);
    }

    int Check(bool init) const override
    {
        // The plain check has to run first, since whatever it leaves in the byte on a result other
        // than CHK_OK is then replaced by kNoCoupledKey. The result itself is handed on unchanged,
        // so the caller still learns that the value was replaced.
        const int result = m_source.Check(init);
        if (result != CHK_OK) {
            m_member = kNoCoupledKey;
        }
        return result;
    }

private:
    std::uint8_t& m_member;
    PlainSource m_source;
};

}  // namespace

// An application's names may be empty, as the environment's stand behind them.
void CVideoInput::HandleIdent(CVideoObjectMsg& msg, std::span<char> ident, const char* def, NameEvent event)
{
    // Handle() writes through the span, so the old text must be copied first; otherwise the
    // comparison below would hold the new name against itself.
    const std::string before(ident.begin(), ident.end());
    // The default decides whether a blank name is taken: with an empty default it is allowed, with
    // any other it is rejected. The default is dereferenced here and must not be null.
    const bool wasSet = Handle(msg, Name{ident, def, *def != '\0' ? Blank::Rejected : Blank::Allowed});
    // With OnChange the event needs a difference somewhere in the whole buffer, while OnEverySet
    // sends it even when the same name is set again.
    if (wasSet && (event == NameEvent::OnEverySet || !std::ranges::equal(before, ident))) {
        // The qualifier is needed because the member Trigger(), which takes no arguments, would
        // otherwise hide the free function.
        mixer::Trigger(SystemEvent::InputNameChanged, m_tCdCo.cd, m_tCdCo.co);
    }
}

void CVideoInput::KwVideoIdent(CVideoObjectMsg& msg)
{
    HandleIdent(msg, ptVidInpApp->videoIdent, "", NameEvent::OnChange);
}

void CVideoInput::KwLongVideoIdent(CVideoObjectMsg& msg)
{
    HandleIdent(msg, ptVidInpApp->longIdent, "", NameEvent::OnEverySet);
}

void CVideoInput::KwEnvShortVideoIdent(CVideoObjectMsg& msg)
{
    // The object's own name is the default here, so a blank short name is refused as long as that
    // name is not empty itself.
    HandleIdent(msg, ptVidInpEnv->videoIdent, GetName(), NameEvent::OnChange);
}

void CVideoInput::KwEnvLongVideoIdent(CVideoObjectMsg& msg)
{
    HandleIdent(msg, ptVidInpEnv->longIdent, GetName(), NameEvent::OnEverySet);
}

void CVideoInput::KwKeyCoupled(CVideoObjectMsg& msg)
{
    Handle(msg, CoupledKey{ptVidInpApp->keyCoupled});
}

void CVideoInput::KwEnvKeyCoupled(CVideoObjectMsg& msg)
{
    Handle(msg, CoupledKey{ptVidInpEnv->keyCoupled});
}

// A virtual input never points at another one, and any other input at nothing.
bool CVideoInput::CheckRealInput(std::uint8_t fallback, std::uint8_t& real) const
{
    // For a virtual input a valid number is one that is not a virtual source; for the others the
    // one valid number is 0.
    const auto isValid = [this](std::uint8_t input) {
        return IsVirtualInput() ? !IsVirtualSource(input) : input == 0;
    };
    if (isValid(real)) {
        return true;
    }
    // The fallback must pass the same test before it is used. A virtual input that held 5 and is
    // sent a virtual source goes back to 5; if the fallback fails too, the number becomes 0. The
    // result is false in both cases, as the value had to be replaced.
    real = isValid(fallback) ? fallback : 0;
    return false;
}

void CVideoInput::KwRealInput(CVideoObjectMsg& msg)
{
    std::uint8_t& real = ptVidInpApp->realInput;
    if (msg.IsSet()) {
        const std::uint8_t before = real;
        // An input that is not virtual skips Apply() altogether, and CheckRealInput() then holds
        // its number at 0 and the feedback reports that. A virtual input whose value cannot be
        // applied leaves here, with neither check nor answer.
        if (IsVirtualInput() && !PlainSource(real, {.wrap = Wrap::No}).Apply(msg, m_tCdCo)) {
            return;
        }
        CheckRealInput(before, real);
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        // A check has no earlier number to go back to, so the fallback is 0.
        msg.result = CheckRealInput(0, real) ? CHK_OK : CHK_NOK;
    }
    Answer(msg, real);
}

// These flags come from the environment file and have no default to return to. Panels expect the answer to
// a read in 32 bits.
void CVideoInput::HandleEnvFlag(CVideoObjectMsg& msg, std::uint8_t& flag)
{
    // The value object works on the flag by reference, so the answers below already carry what
    // Apply() has stored.
    const Flag value{flag};
    if (msg.IsSet() && value.Apply(msg, m_tCdCo)) {
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        // The check is run as a plain one even if the message asks for initialisation, as there is
        // no default to set.
        msg.result = value.Check(false);
    }
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, std::int32_t{flag});
    }
    if (msg.bfd.feedbackMulticast) {
        // The multicast sends the flag in its own type, one byte, unlike the answer to a single
        // sender above.
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, flag);
    }
}

void CVideoInput::KwEnvClipHi(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptVidInpEnv->clipHi, kClipLevel, kUnityClip}.Inverted());
}

void CVideoInput::KwEnvClipLo(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptVidInpEnv->clipLo, kClipLevel, kUnityClip}.Inverted());
}

void CVideoInput::KwEnvSetClipLoHiUnity(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [this] {
        // These writes go past the handlers of the two clip keywords, so the feedback bits of both
        // must be set by hand for their new values to be reported.
        ptVidInpEnv->clipHi = kUnityClip;
        ptVidInpEnv->clipLo = kUnityClip;
        SetFeedbackBits({InputKeyword::EnvClipHi, InputKeyword::EnvClipLo});
    });
}

// Every class that applies counts as absolute here.
void CVideoInput::HandleRouterNumber(CVideoObjectMsg& msg, Le<std::uint16_t>& number)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint16_t value = reader.U16();
        // The value stays in a local until it has passed both tests, so a message that is too
        // short or a number above 255 leaves the stored one alone. Such a message gets no answer
        // and no announcement.
        if (!reader.Ok() || value > kHighestRouterNumber) {
            return;
        }
        number = value;
        MarkFeedback(msg);
    }
    if (msg.bfd.check && number > kHighestRouterNumber) {
        number = 0;
    }
    Answer(msg, number);
    // The announcement comes after the store so that it goes out with the new number in place.
    if (msg.bfd.drive) {
        AnnounceRouterIdent();
    }
}

void CVideoInput::KwIdentXBarActive(CVideoObjectMsg& msg)
{
    HandleEnvFlag(msg, ptVidInpEnv->IdentXBarActive);
    // HandleEnvFlag() has no drive step of its own, so a change of the flag is announced from
    // here.
    if (msg.bfd.drive) {
        AnnounceRouterIdent();
    }
}

void CVideoInput::KwPrerollDuration(CVideoObjectMsg& msg)
{
    Handle(msg, LongIndex{ptVidInpEnv->PrerollDuration, kLongestPreroll});
}

// No value at all clears the command.
void CVideoInput::ActuateCommand(ByteSpan value)
{
    auto& command = ptVidInpEnv->Command;
    // An empty value gives size 0, which passes the tests below, clears the store and copies
    // nothing.
    const std::size_t size = value.empty() ? 0 : CommandSize(value[0]);
    if (Debugs(kDebugInput)) {
        os::printf("\n CVideoInput::ActuateCommand: bytecount = %#zx\n",
                   value.size() + CVideoObjectMsg::LENGTH_OFFSET);
        if (value.empty()) {
            os::printf("\n CVideoInput::ActuateCommand: arguments missing -> create NULL-Command\n");
        } else {
            os::printf("\n CVideoInput::ActuateCommand: bytes to store = %#zx\n", size);
        }
    }
    // The size claimed by the header must fit both the store and the bytes that came. A header of
    // 0x04 claims 5 bytes; if 3 arrive, the earlier command stays. Without the second test,
    // first() would reach past the end of the value.
    if (!ASSERT_TEXT(size <= command.size(), "FALSE") || size > value.size()) {
        return;
    }
    // Clearing first keeps the tail of a longer earlier command from staying behind a shorter new
    // one.
    command = {};
    std::ranges::copy(value.first(size), command.begin());
}

int CVideoInput::ActuateCommandCheck(bool init)
{
    auto& command = ptVidInpEnv->Command;
    // An initialising check clears the command whatever it holds. A plain check looks at the
    // header's claimed size alone and clears the command if that exceeds the store.
    if (!init && CommandSize(command[0]) <= command.size()) {
        return CHK_OK;
    }
    command = {};
    return init ? CHK_INIT_OK : CHK_NOK;
}

// The environment file can hold a header that claims more than there is room for.
ByteSpan CVideoInput::StoredCommand() const
{
    const ByteSpan command = ptVidInpEnv->Command;
    // A cleared command has header 0 and so yields a view of one zero byte, never an empty one.
    // The view refers to the environment's own bytes and follows later changes to them.
    return command.first(std::min(CommandSize(command[0]), command.size()));
}

void CVideoInput::KwTriggerCommand(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ActuateCommand(msg.data);
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = ActuateCommandCheck(msg.bfd.andInit);
    }
    // The answer is read back from the store, so a refused command is answered with the one still
    // kept.
    Answer(msg, StoredCommand());
}

void CVideoInput::Trigger()
{
    CVideoObjectMsg command;
    if (command.Decode(StoredCommand()) != CVideoObjectMsg::Decoded::Message) {
        return;
    }
    // A panel may store a command for an object that this frame does not have; like one for another
    // application, it is not sent.
    const CDataBase* dataBase = CDataBase::GetInstance();
    if (!dataBase->HasVideoObjectInAppli(command.tCdCo)) {
        return;
    }
    const std::uint16_t targetApplication = dataBase->GetApplication(command.tCdCo);
    // Equal applications are not enough: when both are the shared one, the command is held back as
    // well.
    if (targetApplication != GetApplication() || targetApplication == kSharedApplication) {
        return;
    }
    if (Debugs(kDebugInput)) {
        os::printf("\nCVideoInput::Trigger: VideoInput%d (app=%#x) cmd to CD=%#x CO=%#x (app=%#x)\n",
                   m_tCdCo.co, GetApplication(), command.tCdCo.cd, command.tCdCo.co, targetApplication);
    }
    m_pCommandSender->Send(Route::Local, command.argumentClass, command.tCdCo, command.keyword, command.data);
}

}  // namespace mixer
