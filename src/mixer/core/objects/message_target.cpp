#include "mixer/core/objects/message_target.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

void Run(Step step)
{
    if (step) {
        step();
    }
}

bool FollowsCheck(AlsoAfter rule, const CVideoObjectMsg& msg)
{
    return rule == AlsoAfter::AnyCheck || (rule == AlsoAfter::LiveCheck && !msg.bfd.checkStored);
}

}  // namespace

TBitArray<E_MAX_VID_OBJECTS> cObjectsToDriveList;

void CMessageTarget::UseKeywords(const KeywordTableBase& table)
{
    m_keywords = &table;
    m_lastKeyword = table.LastKeyword();
}

void CMessageTarget::ParseMessage(CVideoObjectMsg& msg)
{
    if (m_keywords == nullptr || msg.keyword > m_lastKeyword) {
        OnUnsupportedKeyword(msg);
    } else if (!m_keywords->Call(*this, msg.keyword, msg)) {
        KwDefault(msg);
    }
}

void CMessageTarget::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    ERROR_LOG("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
              msg.keyword);
}

std::uint8_t CMessageTarget::GetLastKeyword() const
{
    if (m_lastKeyword == 0 && m_keywords == nullptr) {
        os::printf(
            "\nWARNING: m_lastKeyword should be set in the constructor for this video object (thisptr= %p)",
            static_cast<const void*>(this));
    }
    return m_lastKeyword;
}

Setting CMessageTarget::KeywordType(int keyword) const
{
    if (m_keywords == nullptr) {
        return Setting::Operational;
    }
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= m_lastKeyword, "keyword < (int) NELEMENTS(kwSettingType)")) {
        return Setting::None;
    }
    return m_keywords->SettingOf(keyword);
}

void CMessageTarget::KwDefault(CVideoObjectMsg& msg)
{
    msg.bfd.fromSocket = false;
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CMessageTarget::KwIllegal(CVideoObjectMsg&)
{
    SYSTEM_ERROR("Call of illegal Keyword");
}

void CMessageTarget::KwReserved(CVideoObjectMsg&)
{
    SYSTEM_ERROR("Call of reserved Keyword");
}

bool CMessageTarget::Handle(CVideoObjectMsg& msg, const KeywordValue& value, const HandlerSteps& steps)
{
    const bool isSet = msg.IsSet();
    if (isSet && !ApplyValue(msg, value, steps)) {
        return false;
    }
    if (msg.bfd.check) {
        msg.result = value.Check(msg.bfd.andInit);
        if (FollowsCheck(steps.alsoAfter, msg)) {
            Run(steps.after);
        }
        Run(steps.afterCheck);
    }
    if (msg.AnyFeedback()) {
        value.Answer(msg, *this);
    }
    if (msg.bfd.drive) {
        Run(steps.drive);
    }
    return isSet && steps.settable;
}

bool CMessageTarget::ApplyValue(CVideoObjectMsg& msg, const KeywordValue& value, const HandlerSteps& steps)
{
    if (steps.settable) {
        if (steps.set) {
            steps.set();
        } else if (!value.Apply(msg, m_tCdCo)) {
            return false;
        }
        Run(steps.after);
    }
    MarkFeedback(msg);
    MarkFeedback(msg, steps.alsoMarks);
    return true;
}

void CMessageTarget::HandleCommand(CVideoObjectMsg& msg, Step act, Step drive)
{
    if (msg.IsSet()) {
        Run(act);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (msg.bfd.drive) {
        Run(drive);
    }
}

void CMessageTarget::SetFeedbackBits(std::initializer_list<Keyword> keywords)
{
    for (const Keyword keyword : keywords) {
        SetFeedbackBit(keyword);
    }
}

void CMessageTarget::MarkFeedback(const CVideoObjectMsg& msg, std::initializer_list<Keyword> keywords)
{
    if (!msg.bfd.feedbackUnicast) {
        SetFeedbackBits(keywords);
    }
}

void CMessageTarget::AnswerText(const CVideoObjectMsg& msg, std::string_view text)
{
    text = text.substr(0, UINT8_MAX);
    Answer(msg, static_cast<std::uint8_t>(text.size()),
           ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void CMessageTarget::SendAnswer(const CVideoObjectMsg& msg, EArgClass argClass, Keyword keyword,
                                std::initializer_list<ByteSpan> value)
{
    if (!ASSERT(m_pCommandSender != nullptr)) {
        return;
    }
    const auto send = [&](Route route) {
        m_pCommandSender->New(argClass, m_tCdCo, keyword);
        for (const ByteSpan part : value) {
            if (!m_pCommandSender->Append(part)) {
                return;
            }
        }
        m_pCommandSender->DoSend(route);
    };
    if (msg.bfd.feedbackUnicast) {
        send(Route::Sender);
    }
    if (msg.bfd.feedbackMulticast) {
        send(Route::Panels);
    }
}

// Bits above the last keyword are dropped on the way.
bool CMessageTarget::RunNextDue(CVideoObjectMsg& msg, TBitArray_256& due, int& position)
{
    const int keyword = due.GetPos(position);
    if (keyword < 0 || keyword > m_lastKeyword) {
        while (keyword >= 0 && due.GetPos(position) >= 0) {
        }
        position = 0;
        return false;
    }
    msg.keyword = static_cast<std::uint8_t>(keyword);
    msg.tCdCo = m_tCdCo;
    ParseMessage(msg);
    return true;
}

bool CMessageTarget::GenerateFeedback(CVideoObjectMsg& msg, EFbMode mode)
{
    if (mode == FB_RESTART) {
        m_fbScanPos = 0;
        msg.data = {};
    }
    if (!RunNextDue(msg, m_feedbackBits, m_fbScanPos)) {
        return false;
    }
    if (msg.result == MSG_NOT_DONE) {
        msg.result = MSG_DONE;
        SetFeedbackBit(msg.keyword);
    }
    return true;
}

bool CMessageTarget::DriveDevice(CVideoObjectMsg& msg, EFbMode mode)
{
    if (mode == FB_RESTART) {
        m_driveScanPos = 0;
        msg.data = {};
    }
    if (!RunNextDue(msg, m_driveBits, m_driveScanPos)) {
        return false;
    }
    if (msg.result == MSG_NOT_DONE) {
        msg.result = MSG_DONE;
        MarkToDrive(msg.keyword);
    }
    return true;
}

void CMessageTarget::SetDriveBit(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate && msg.bfd.drive) {
        msg.bfd.drive = false;
        MarkToDrive(msg.keyword);
    }
}

void CMessageTarget::MarkToDrive(std::uint8_t keyword)
{
    if (m_dbIndex >= 0) {
        cObjectsToDriveList.Set(m_dbIndex);
    }
    m_driveBits.Set(keyword);
}

bool CMessageTarget::CoupleExtFeedbackList(TBitArray_256* list)
{
    TBitArray_256* last = &m_feedbackBits;
    while (last != list && last->GetCouple() != nullptr) {
        last = last->GetCouple();
    }
    return last == list || last->Couple(list);
}

bool CMessageTarget::DecoupleExtFeedbackList(TBitArray_256* list)
{
    for (TBitArray_256* link = &m_feedbackBits; link->GetCouple() != nullptr; link = link->GetCouple()) {
        if (link->GetCouple() == list) {
            link->Couple(list->GetCouple());
            return list->ClearCouple();
        }
    }
    return false;
}

void CMessageTarget::PrintCouples()
{
    os::printf("%p -> ", static_cast<void*>(&m_feedbackBits));
    for (TBitArray_256* link = m_feedbackBits.GetCouple(); link != nullptr; link = link->GetCouple()) {
        os::printf(" %p -> ", static_cast<void*>(link));
    }
    os::printf(" NULL\n");
}

}  // namespace mixer
