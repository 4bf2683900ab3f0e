// Feedback for objects inside the frame that pass switcher state on to outside devices. A client subscribes
// to keywords at one of three daemons, and is handed each answer in wire form:
//
//     m_daemon = CExtFeedbackFactory::GetClassObject(EExtFeedbackClass::Normal);
//     m_daemon->RequestFeedback(auxBus, AuxKeyword::Source, this);
//     ...
//     m_daemon->ReleaseAllFeedbacks(this, true);
//
// Any task may make requests, with or without the video-object lock. The client is called back in the
// daemon's task and without that lock.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/core/messaging/keyword.h"
#include "mixer/core/objects/cmd_dest_obj.h"

namespace mixer {

// Clients for each keyword, and for the two cycle calls of each daemon.
inline constexpr int ceIfcNum = 6;

// Each subscription holds a reference on its client. One that is ended while the daemon is answering it keeps
// that until the answer is through, so a client must not go while it has references.
class IUnknown
{
public:
    // Both give the new count.
    virtual int AddRef() { return ++m_references; }
    virtual int Release() { return m_references > 0 ? --m_references : 0; }

    int References() const { return m_references; }

protected:
    ~IUnknown() = default;

private:
    int m_references = 0;
};

// What a client offers.
class CExtFeedbackIfc : public IUnknown
{
public:
    // One keyword message, header first.
    virtual void SendMessage(ByteSpan message) = 0;

    // The start and the end of each cycle, for clients that have asked for them.
    virtual void TickTrigger() {}
    virtual void CompleteCycle() {}

protected:
    ~CExtFeedbackIfc() = default;
};

// What a daemon offers. A request fails for an unknown object, and for a seventh client.
class CExtRequestIfc : public IUnknown
{
public:
    // The present value in the next cycle, and then every change.
    virtual bool RequestFeedback(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client) = 0;
    // The present value, once.
    virtual bool RequestRead(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client) = 0;
    virtual void ReleaseFeedback(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client) = 0;
    // With `releaseDaemon` the client also gives back the reference that the factory took for it.
    virtual void ReleaseAllFeedbacks(CExtFeedbackIfc* client, bool releaseDaemon) = 0;

    // Sets a keyword, now or at a system tick (then with at most 12 bytes). A client that is named gets the
    // next feedback of that keyword.
    virtual bool SendCommand(_TCmdDestObj dest, Keyword keyword, ByteSpan data, CExtFeedbackIfc* client) = 0;
    virtual bool SendCommandEx(std::uint32_t dueTick, _TCmdDestObj dest, Keyword keyword, ByteSpan data,
                               CExtFeedbackIfc* client) = 0;

    // These hold no reference. A release is false for a client that had not asked.
    virtual bool RequestTickTrigger(CExtFeedbackIfc* client) = 0;
    virtual bool ReleaseTickTrigger(CExtFeedbackIfc* client) = 0;
    virtual bool RequestComplete(CExtFeedbackIfc* client) = 0;
    virtual bool ReleaseComplete(CExtFeedbackIfc* client) = 0;

    virtual void PrintFeedbackList() const = 0;

protected:
    ~CExtRequestIfc() = default;
};

// The daemons differ only in the priority of their task: 104, 151 and 202.
enum class EExtFeedbackClass : std::int32_t
{
    High = 0x1008BC,
    Normal = 0x1008BD,
    Low = 0x111EDC
};

class CExtFeedbackFactory
{
public:
    // The daemon, with a reference taken; its task runs from the first reference on. Null on failure.
    static CExtRequestIfc* GetClassObject(EExtFeedbackClass classId);

    // For shutdown, while the objects still exist: ends all tasks and subscriptions. The pointers that
    // clients hold stay safe to release.
    static void DeleteInstance();
};

}  // namespace mixer
