// A keyword parameter binds one keyword of a transform object to one value in the object's records. It
// applies a message to the value, checks it, answers it, and exchanges it with the timelines through the
// value holders. The owner runs actuate, check, feedback and drive in that order, as the message's flags ask,
// and acts on the answer codes below. This base class is also the filler for keywords without a value: every
// operation only says on the console that it should not have been called. Used under the video-object lock.
#pragma once

#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/video/transform/parameters/value_holders.h"
#include "platform/io/console.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace mixer {

// What actuate, check, feedback and drive answer.
enum EKWParamAnswer : int
{
    KWP_DONE = 0,
    KWP_OWNER_HANDLER = 1,    // the owner finishes the keyword with its own handler
    KWP_OWNER_OPERATION = 2,  // the owner carries out the keyword's operation
};

class CKWParam
{
public:
    CKWParam() = default;
    CKWParam(const CKWParam&) = delete;
    CKWParam& operator=(const CKWParam&) = delete;
    virtual ~CKWParam() = default;

    virtual int actuate(CVideoObjectMsg& msg);
    // Leaves its verdict in msg.result.
    virtual int check(CVideoObjectMsg& msg);
    // `dest` is the owner's own address.
    virtual int feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest);
    virtual int drive(CVideoObjectMsg& msg);

    virtual void setVal(CADT& holder);
    virtual void setVal(CADTMulti& holder);
    virtual void setVal(CADTBuf& holder);
    // The same, kept within the parameter's limits.
    virtual void setValC(CADT& holder);
    virtual void setValC(CADTMulti& holder);
    virtual void setValC(CADTBuf& holder);
    virtual void getVal(CADT& holder);
    virtual void getVal(CADTMulti& holder);
    virtual void getVal(CADTBuf& holder);
    // Brings a value meant for this parameter within its limits, in the holder, and stores nothing: a change
    // that an edit adds to a keyframe keeps to it. A parameter without limits of its own leaves the value.
    virtual void clampVal(CADT& /*holder*/) const {}
    virtual void clampVal(CADTMulti& /*holder*/) const {}
    // Brings a value that a run of the timelines is about to set within the limits that this parameter's
    // check holds it to, in the holder: a curve can swing past a limit between two keyframes that lie within
    // it, and the state that the run leaves must pass the next start's check. A component that wraps, as a
    // hue does, goes round its range instead of stopping at a limit; a parameter that clamps what the
    // timelines give it, or has no limits, leaves the value.
    virtual void limitPlayedVal(CADT& /*holder*/) const {}
    virtual void limitPlayedVal(CADTMulti& /*holder*/) const {}

    virtual void setDefault() {}
    virtual void dump() {}
    // How far the value lies from `base`, the start of the owner's buffer.
    virtual int getPtrDiff(unsigned char* base) const;

    // Every parameter answers through the application's sender, which start-up sets once.
    static void setPtrToCommandSender(CCommandSender* sender) { m_pCommandSender = sender; }

protected:
    static int PtrDiff(const void* value, const unsigned char* base)
    {
        return static_cast<int>(static_cast<const unsigned char*>(value) - base);
    }

    // The range check's verdicts, applied to one value; `limits` says whether it lay within them.
    static int Verdict(const CVideoObjectMsg& msg, bool within)
    {
        if (msg.bfd.andInit) {
            return within ? CHK_INIT_OK : CHK_INIT_NOK;
        }
        return within ? CHK_OK : CHK_NOK;
    }

    // One answer for each kind of feedback that the message asks for, the unicast one first.
    template <typename... Values>
    static void AnswerEach(const CVideoObjectMsg& msg, _TCmdDestObj dest, const Values&... values)
    {
        if (m_pCommandSender == nullptr) {
            return;
        }
        if (msg.bfd.feedbackUnicast) {
            m_pCommandSender->Send(Route::Sender, AC_ANSWER, dest, msg.keyword, values...);
        }
        if (msg.bfd.feedbackMulticast) {
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, dest, msg.keyword, values...);
        }
    }

    // One answer only: to the requester when it asked, else to the panels.
    template <typename... Values>
    static void AnswerOne(const CVideoObjectMsg& msg, _TCmdDestObj dest, const Values&... values)
    {
        if (m_pCommandSender == nullptr) {
            return;
        }
        const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
        m_pCommandSender->Send(route, AC_ANSWER, dest, msg.keyword, values...);
    }

    // Panels can send any bit pattern; a value that is not a number or infinite would pass every clamp and
    // reach the records, the files and the calculation.
    static bool Finite(float value, const char* who)
    {
        if (std::isfinite(value)) {
            return true;
        }
        os::printf("ERROR: %s refuses a value that is not a finite number\n", who);
        return false;
    }

    // The same for a value that the timelines or a recall hand over, silently: a line that plays such a value
    // would otherwise write it, and say so, in every field. The value that stands is kept.
    template <typename Vector>
    static bool AllFinite(const Vector& value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(value[i])) {
                return false;
            }
        }
        return true;
    }

    static inline CCommandSender* m_pCommandSender = nullptr;
};

}  // namespace mixer
