// A database entry that receives keyword messages. It routes them to the handlers of its class's keyword
// table, gives those handlers their common frame (Handle) and their answers, and keeps one bit for each
// keyword whose feedback or drive is still due. Everything here runs under the video-object lock.
#pragma once

#include "mixer/base/containers/bit_array.h"
#include "mixer/base/function_ref.h"
#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/objects/data_base_entry.h"
#include "mixer/core/objects/keyword_table.h"

#include <initializer_list>
#include <string_view>

namespace mixer {

class CActuate;
class CCommandSender;
class KeywordValue;

inline constexpr int E_MAX_VID_OBJECTS = 760;

// By database index: the objects that have drive work outstanding.
extern TBitArray<E_MAX_VID_OBJECTS> cObjectsToDriveList;

enum EFbMode
{
    FB_RESTART = 0,
    FB_CONTINUE = 1
};

using Step = FunctionRef<void()>;

// Which checks a handler's follow-up also runs after.
enum class AlsoAfter
{
    NoCheck,
    LiveCheck,  // but not the check of a stored copy, which must touch nothing else
    AnyCheck,
};

// What is a handler's own, in the order in which it happens. All of it is optional.
struct HandlerSteps
{
    bool settable = true;  // false: a set leaves the value, and the panels are told the one in force
    Step set;              // takes the place of the value's own apply
    Step after;            // the follow-up of a set
    AlsoAfter alsoAfter = AlsoAfter::NoCheck;
    std::initializer_list<Keyword> alsoMarks;  // further keywords whose feedback a set makes due
    Step afterCheck;                           // after any check
    Step drive;
};

class CMessageTarget : public CDataBaseEntry
{
public:
    int GetRuntimeType() const override { return RT_MESSAGE_TARGET; }

    // Runs the keyword's handler. A class overrides this to do something around every handler.
    virtual void ParseMessage(CVideoObjectMsg& msg);
    virtual std::uint8_t GetLastKeyword() const;
    virtual Setting KeywordType(int keyword) const;

    // Postpones the drive step of a set to the next drive scan.
    virtual void SetDriveBit(CVideoObjectMsg& msg);

    // Whether a message from outside must wait now, behind one of the object's own that waits for its field:
    // the dispatcher keeps such messages back (`CMsgDispatcher::KeepBack`) and hands them over in the order
    // they came once this is false.
    virtual bool KeepsMessagesBack() const { return false; }

    // Lets the handler of the next due keyword answer, or drive, with `msg`. False when none is left.
    bool GenerateFeedback(CVideoObjectMsg& msg, EFbMode mode);
    bool DriveDevice(CVideoObjectMsg& msg, EFbMode mode);

    void SetFeedbackBit(Keyword keyword) { m_feedbackBits.Set(keyword.number); }
    void SetFeedbackBits(std::initializer_list<Keyword> keywords);
    void SetAllFeedbackBits() { m_feedbackBits.SetAllBits(); }
    void ResetAllFeedbackBits() { m_feedbackBits.ResetAllBits(); }
    bool AnyFeedbackBitSet() const { return m_feedbackBits.AnyBitSet(); }

    // Set while the object answers for an outside subscriber instead of the panels.
    void SetExtFeedbackFlag() { m_extFeedback = true; }
    void ClearExtFeedbackFlag() { m_extFeedback = false; }
    bool IsExternalFeedback() const { return m_extFeedback; }

    // A coupled list gets every feedback bit that the object sets.
    bool CoupleExtFeedbackList(TBitArray_256* list);
    bool DecoupleExtFeedbackList(TBitArray_256* list);
    void PrintCouples();

    // Makes the feedback of the message's keyword due, unless the sender asked for an answer of its own.
    void MarkFeedback(const CVideoObjectMsg& msg) { MarkFeedback(msg, {msg.keyword}); }
    void MarkFeedback(const CVideoObjectMsg& msg, std::initializer_list<Keyword> keywords);

    // Sends the answers that the message asks for, to its sender, to all panels, or none. The value is the
    // bytes of the arguments one after the other: numbers of their own width, Le<T>, records, arrays, byte
    // spans.
    template <typename... Values>
    void Answer(const CVideoObjectMsg& msg, const Values&... values)
    {
        AnswerAs(msg, msg.keyword, values...);
    }

    template <typename... Values>
    void AnswerAs(const CVideoObjectMsg& msg, Keyword keyword, const Values&... values)
    {
        if (msg.AnyFeedback()) {
            SendAnswer(msg, AC_ANSWER, keyword, {AsBytes(values)...});
        }
    }

    // Answers with a length byte and the characters.
    void AnswerText(const CVideoObjectMsg& msg, std::string_view text);
    void SendAnswer(const CVideoObjectMsg& msg, EArgClass argClass, Keyword keyword,
                    std::initializer_list<ByteSpan> value);

    // Start-up sets these once all objects exist; no handler runs before that.
    static void SetPtrToActuate(CActuate* actuate) { m_pActuate = actuate; }
    static void SetPtrToCommandSender(CCommandSender* sender) { m_pCommandSender = sender; }

    // Handlers for table rows without a function of their own.
    virtual void KwDefault(CVideoObjectMsg& msg);
    void KwIllegal(CVideoObjectMsg& msg);
    void KwReserved(CVideoObjectMsg& msg);

protected:
    void UseKeywords(const KeywordTableBase& table);

    // A keyword above the last one. By default a line in the error log.
    virtual void OnUnsupportedKeyword(const CVideoObjectMsg& msg);

    // The frame of a value keyword: apply, mark feedback, check, answer, drive, each if the message asks for
    // it. True when the message was a set that reached the value.
    bool Handle(CVideoObjectMsg& msg, const KeywordValue& value, const HandlerSteps& steps = {});
    bool Handle(CVideoObjectMsg& msg, const KeywordValue& value, Step drive)
    {
        return Handle(msg, value, {.drive = drive});
    }

    // The frame of a keyword without a value: `act` on a set, no check, no answer, `drive` if asked.
    void HandleCommand(CVideoObjectMsg& msg, Step act, Step drive = {});

    static inline CActuate* m_pActuate = nullptr;
    static inline CCommandSender* m_pCommandSender = nullptr;

    std::uint8_t m_lastKeyword = 0;
    TBitArray_256 m_feedbackBits;
    TBitArray_256 m_driveBits;

private:
    template <typename T>
    static ByteSpan AsBytes(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, ByteSpan>) {
            return value;
        } else {
            static_assert(!std::is_same_v<T, std::string_view>, "use AnswerText");
            return BytesOf(value);
        }
    }

    bool ApplyValue(CVideoObjectMsg& msg, const KeywordValue& value, const HandlerSteps& steps);
    bool RunNextDue(CVideoObjectMsg& msg, TBitArray_256& due, int& position);
    void MarkToDrive(std::uint8_t keyword);

    const KeywordTableBase* m_keywords = nullptr;
    int m_fbScanPos = 0;
    int m_driveScanPos = 0;
    bool m_extFeedback = false;
};

}  // namespace mixer
