// A decoded keyword message, with the flags that tell a handler what to do with it. The dispatcher fills one
// from the wire; the feedback, drive and check scans make their own. Its spans borrow the caller's buffer and
// are valid only while the handler runs.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/core/messaging/keyword.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"
#include "platform/net/inet.h"

#include <cstdint>

namespace mixer {

struct TMsgFlags
{
    bool fromSocket = false;     // came from outside: the sender and the frame are valid
    bool fieldDelay = false;     // the sender asks for a delayed execution
    bool timeStamp = false;      // the sender marks the command as time-stamped
    bool specialAction = false;  // asks for the class's own variant of the action
    bool actuate = false;        // also set on a READ: ask IsSet()
    bool feedbackUnicast = false;
    bool feedbackMulticast = false;
    bool drive = false;
    bool check = false;        // check the stored value
    bool andInit = false;      // with `check`: set the default instead
    bool fromMemo = false;     // replayed from a memory
    bool checkStored = false;  // with `check`: the state is a work copy; leave everything else alone
    bool substitute = false;   // sources go through the substitution tables
    bool coupled = false;      // the banks that follow this one have had it
};

class CVideoObjectMsg : public CObject
{
public:
    // cd, co and keyword, which the byte count includes.
    static constexpr std::uint16_t LENGTH_OFFSET = 3;

    CVideoObjectMsg() = default;
    CVideoObjectMsg(const CVideoObjectMsg&) = default;
    // Leaves the sender and the frame of this message as they are.
    CVideoObjectMsg& operator=(const CVideoObjectMsg& other);

    enum class Decoded
    {
        Message,
        TooShort,  // well framed, but without room for an address and a keyword: skip `command`
        Cut,       // reaches past the end of the run: nothing from here on can be trusted
    };

    // Takes class, address, keyword, `command` and `data` from the message at the start of `run`.
    Decoded Decode(ByteSpan run);

    // Whether the value is to be applied. Reads and answers never are.
    bool IsSet() const { return bfd.actuate && argumentClass != AC_READ && argumentClass != AC_ANSWER; }
    bool Is(Keyword other) const { return keyword == other.number; }

    ByteReader Reader() const { return ByteReader(data); }
    unsigned GetDataSize() const { return static_cast<unsigned>(data.size()); }
    unsigned GetByteCount() const { return GetDataSize() + LENGTH_OFFSET; }

    void ClearBfd() { bfd = {}; }
    bool AnyFeedback() const { return bfd.feedbackUnicast || bfd.feedbackMulticast; }
    EVideoObjectMsgFeedback GetFeedbackType() const;

    const char* GetName() const override { return "VOMSG"; }
    void Print() const;

    EArgClass argumentClass = AC_RESERVED;
    std::uint8_t keyword = 0;
    _TCmdDestObj tCdCo;
    TMsgFlags bfd;
    int result = MSG_DONE;
    ByteSpan command;   // the whole wire form, header first; empty for a message that was never on a wire
    ByteSpan data;      // the value
    ByteSpan msgFrame;  // the run that a message from the network came in
    sockaddr_in senderAddr{};
};

}  // namespace mixer
