// The keywords that work on the stored wipes instead of the record. Names and sizes go to the panels one
// entry to a feedback pass, the lowest number first.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/wipe/files/user_wipe_manager.h"

#include <algorithm>

namespace mixer {
namespace {

// Stores, names, deletes, lists and measures the user wipes through m_pcUserWipeMng, and loads one
// into the record. Changes to the list are not sent at once: they set bits in the pending sets and
// a feedback bit, and each multicast feedback pass then takes out one number, sends it, and sets
// the feedback bit again while others wait. A change announced by one object comes back to the
// wipe objects through OnUserWipeNameChanged, which fills those sets.
constexpr int kLastUserWipe = CUserWipeManager::kLastUserWipe;
// User wipes count from 1, which leaves 0 free to mean none.
constexpr std::uint8_t kNoUserWipe = 0;
constexpr std::uint8_t kScanAll = 255;
constexpr const char* kUnnamed = "USERWIPE";

using TravellingName = CountedName<21>;

// The number at the start of the value, or kNoUserWipe. A number beyond the last names no user wipe: taken
// as the last one, it would store over, rename or delete a wipe that the operator never chose.
std::uint8_t UserWipeNumber(CActuate& actuate, const CVideoObjectMsg& msg, EArgClass argClass)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t given = reader.U8();
    // A step is signed: the byte 0xFF is -1 as a step, and so names no wipe, but 255 as an
    // absolute number.
    const int wanted = IsStepClass(argClass) ? static_cast<std::int8_t>(given) : given;
    // Ok() fails on an empty value, so a message without a number also ends up as kNoUserWipe.
    if (!reader.Ok() || wanted < 0 || wanted > kLastUserWipe) {
        return kNoUserWipe;
    }
    std::uint8_t number = kNoUserWipe;
    return actuate.BIndex(number, given, argClass, {0, kLastUserWipe});
}

// Gives the lowest waiting number, or a negative one if none waits. The callers rely on the number
// leaving the set: otherwise they would set their feedback bit again without end.
int TakeLowest(TBitArray_1023& pending)
{
    int position = 0;
    return pending.GetPos(position);
}

}  // namespace

void CWipeBase::KwPatternNoUser(CVideoObjectMsg& msg)
{
    const auto load = [&] {
        // Number 0 is a valid value that loads nothing, but the feedback below still follows.
        if (m_ptWipe->patternNoUser != kNoUserWipe) {
            LoadUserWipe(m_ptWipe->patternNoUser);
        }
        // A loaded wipe can change any field of the record, so all keywords are reported again and
        // not just this one.
        if (!msg.bfd.feedbackUnicast) {
            SetAllFeedbackBits();
        }
    };
    // The drive step has nothing to send; it only asserts that the start-up is past the
    // consistency check.
    Handle(msg, Index{m_ptWipe->patternNoUser, kLastUserWipe},
           {.after = load, .drive = [] { ASSERT(operationPhase > OP_CHECK_DATA_CONSISTENCE); }});
}

void CWipeBase::KwUserWipeName(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        StoreUnderName(msg);
    } else if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        // A read has an argument class of its own, so the number is taken as absolute. The answer
        // goes to the sender alone.
        if (const std::uint8_t number = UserWipeNumber(*m_pActuate, msg, AC_ABSOLUTE);
            number != kNoUserWipe) {
            SendName(Route::Sender, number);
        }
    }
    if (msg.bfd.check) {
        // The names are not in the record, so there is no value here that a check could judge.
        msg.result = CHK_NONE;
    }
    if (msg.bfd.feedbackMulticast) {
        SendNextName();
    }
}

void CWipeBase::StoreUnderName(const CVideoObjectMsg& msg)
{
    const std::uint8_t number = UserWipeNumber(*m_pActuate, msg, msg.argumentClass);
    TravellingName name{};
    // The order of the two tests matters. An empty value already gives kNoUserWipe, so subspan(1),
    // which needs at least one byte, is never reached with nothing in the span.
    if (number == kNoUserWipe || !m_pActuate->BNameString(name, msg.data.subspan(1), msg.argumentClass)) {
        return;
    }
    // Stored before it is announced, because SendName fetches the name from the manager at the
    // time of sending.
    StoreUserWipe(number, TextOf(name));
    AnnounceUserWipe(number);
    if (msg.bfd.feedbackUnicast) {
        SendName(Route::Sender, number);
    }
}

void CWipeBase::KwStoreUserWipe(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] {
        const std::uint8_t number = UserWipeNumber(*m_pActuate, msg, msg.argumentClass);
        if (number != kNoUserWipe) {
            // No name comes with this command, so the wipe gets the fixed one, and only its size
            // is marked for feedback.
            StoreUserWipe(number, kUnnamed);
            m_userWipeSizeFeedback.Set(number);
            SetFeedbackBit(WipeKeyword::FileSize);
        }
    });
}

void CWipeBase::KwDeleteUserWipe(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] {
        // Only a plain number may delete. A step is ignored, as is an empty value, which front()
        // below could not take.
        if (msg.data.empty() || (msg.argumentClass != AC_ABSOLUTE && msg.argumentClass != AC_EVENT)) {
            return;
        }
        // 0 goes on to the manager, which reports it; a number beyond the last is refused here.
        if (msg.data.front() > kLastUserWipe) {
            return;
        }
        const std::uint8_t number = UserWipeNumber(*m_pActuate, msg, AC_ABSOLUTE);
        m_pcUserWipeMng->DeleteUserWipe(number);
        AnnounceUserWipe(number);
    });
}

void CWipeBase::KwInitPatternList(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] {
        const std::uint8_t which = msg.data.empty() ? kScanAll : msg.data.front();
        // 255, or no value at all, asks for a scan of all user wipes and is translated for the
        // manager; the answer below returns the byte itself.
        m_pcUserWipeMng->ScanDir(which == kScanAll ? CUserWipeManager::kAllUserWipes : which);
        AnnounceAllUserWipes();
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, WipeKeyword::InitPatternList, which);
    });
    if (msg.bfd.feedbackMulticast) {
        SendNextName();
    }
}

// A read asks like a set, and is answered to all panels as well.
void CWipeBase::KwFileSize(CVideoObjectMsg& msg)
{
    // An incoming answer is not taken for a request. A request that can't be read ends the
    // handler, feedback pass included.
    if (msg.bfd.actuate && msg.argumentClass != AC_ANSWER && !RequestFileSize(msg)) {
        return;
    }
    if (msg.bfd.feedbackMulticast) {
        SendNextFileSize();
    }
}

bool CWipeBase::RequestFileSize(const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const auto kind = reader.Read<WipeFileKind>();
    // A number beyond kLastPatternMemo is drawn down to it. Whether both reads succeeded is tested
    // just once, afterwards.
    const int number = std::min<int>(reader.U16(), CUserWipeManager::kLastPatternMemo);
    if (!reader.Ok()) {
        return false;
    }
    if (kind == WipeFileKind::UserWipe) {
        m_userWipeSizeFeedback.Set(number);
    } else if (kind == WipeFileKind::PatternMemory) {
        m_patternMemoFeedback.Set(number);
    }
    SetFeedbackBit(WipeKeyword::FileSize);
    return true;
}

// Sends at most one size per pass, user wipes before pattern memories. With user wipes 3 and 7 and
// pattern 12 waiting, three passes send 3, 7 and 12, and the third leaves the feedback bit alone.
void CWipeBase::SendNextFileSize()
{
    const auto send = [this](WipeFileKind kind, int number, int size) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, WipeKeyword::FileSize, kind,
                               static_cast<std::uint16_t>(number), static_cast<std::uint16_t>(size));
    };
    if (const int userWipe = TakeLowest(m_userWipeSizeFeedback); userWipe >= 0) {
        send(WipeFileKind::UserWipe, userWipe, m_pcUserWipeMng->GetUserWipeFileSize(userWipe));
    } else if (const int pattern = TakeLowest(m_patternMemoFeedback); pattern >= 0) {
        send(WipeFileKind::PatternMemory, pattern, m_pcUserWipeMng->GetPatternMemoFileSize(pattern));
    }
    if (m_userWipeSizeFeedback.AnyBitSet() || m_patternMemoFeedback.AnyBitSet()) {
        SetFeedbackBit(WipeKeyword::FileSize);
    }
}

void CWipeBase::SendName(Route route, std::uint8_t number)
{
    TravellingName name{};
    SetText(name, m_pcUserWipeMng->GetTrickName(number));
    // Only the count byte and the characters in use are sent: a name of three characters takes
    // four bytes after the number.
    m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, WipeKeyword::UserWipeName, number,
                           BytesOf(name).first(1 + TextOf(name).size()));
}

void CWipeBase::SendNextName()
{
    // Number 0 can get into the set, as KwDeleteUserWipe announces it too. It is taken out here
    // without a name being sent.
    if (const int number = TakeLowest(m_userWipeNameFeedback); number > 0) {
        SendName(Route::Panels, static_cast<std::uint8_t>(number));
    }
    if (m_userWipeNameFeedback.AnyBitSet()) {
        SetFeedbackBit(WipeKeyword::UserWipeName);
    }
}

// Every wipe object, this one too, then tells the panels.
void CWipeBase::AnnounceUserWipe(int number)
{
    Trigger(SystemEvent::UserWipeNamesChanged, m_application, number);
}

void CWipeBase::AnnounceAllUserWipes()
{
    for (int number = 1; number <= kLastUserWipe; ++number) {
        AnnounceUserWipe(number);
    }
}

void CWipeBase::OnUserWipeNameChanged(int, int number)
{
    // A set of bits holds a number once, so several changes before the next pass lead to one
    // message with the latest name.
    m_userWipeNameFeedback.Set(number);
    m_userWipeSizeFeedback.Set(number);
    SetFeedbackBits({WipeKeyword::UserWipeName, WipeKeyword::FileSize});
}

// The files themselves travel through the user-wipe manager.
int CWipeBase::SaveApplicationFiles(std::uint8_t, const char* server, const char* path)
{
    // Nothing is copied here; the result only says whether both names were given.
    return ASSERT_TEXT(server != nullptr && path != nullptr, "FALSE") ? 0 : -1;
}

int CWipeBase::LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool,
                                    bool)
{
    if (!ASSERT_TEXT(server != nullptr && path != nullptr, "FALSE")) {
        return -1;
    }
    // Held until the function returns, so the announcements and the feedback bit are covered by
    // one lock.
    const VideoLock lock;
    AnnounceAllUserWipes();
    // The names are announced whatever the application, but the selected number is reported again
    // only if the files belong to this object's own.
    if (application == m_application) {
        SetFeedbackBit(WipeKeyword::PatternNoUser);
    }
    return 0;
}

}  // namespace mixer
