#include "mixer/core/messaging/video_object_msg.h"

#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr int kClassShift = 5;
constexpr std::uint8_t kLengthMask = 0x1F;
// In place of a length: the byte count follows in 16 bits.
constexpr std::uint8_t kLongForm = 0x1F;

void PrintCommandBytes(ByteSpan bytes)
{
    os::printf("  cd co kw data: ");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        os::printf(" %02x", bytes[i]);
        if (i != 0 && i % 16 == 0) {
            os::printf("\n                 ");
        }
    }
}

}  // namespace

CVideoObjectMsg& CVideoObjectMsg::operator=(const CVideoObjectMsg& other)
{
    argumentClass = other.argumentClass;
    keyword = other.keyword;
    tCdCo = other.tCdCo;
    bfd = other.bfd;
    result = other.result;
    command = other.command;
    data = other.data;
    return *this;
}

CVideoObjectMsg::Decoded CVideoObjectMsg::Decode(ByteSpan run)
{
    ByteReader reader(run);
    const std::uint8_t header = reader.U8();
    const std::uint8_t shortCount = header & kLengthMask;
    const ByteSpan body = reader.Bytes(shortCount == kLongForm ? reader.U16() : shortCount);
    if (!reader.Ok()) {
        return Decoded::Cut;
    }
    command = run.first(run.size() - reader.Remaining());
    if (body.size() < LENGTH_OFFSET) {
        return Decoded::TooShort;
    }
    argumentClass = static_cast<EArgClass>(header >> kClassShift);
    tCdCo = {body[0], body[1]};
    keyword = body[2];
    data = body.subspan(LENGTH_OFFSET);
    return Decoded::Message;
}

EVideoObjectMsgFeedback CVideoObjectMsg::GetFeedbackType() const
{
    if (bfd.feedbackMulticast) {
        return FB_MULTICAST;
    }
    return bfd.feedbackUnicast ? FB_UNICAST : FB_NONE;
}

void CVideoObjectMsg::Print() const
{
    os::printf("\nVOMSG:\n");
    os::printf("  CD,CO,KW              = 0x%x 0x%x 0x%x\n", tCdCo.cd, tCdCo.co, keyword);
    os::printf("  argumentClass         = 0x%x\n", argumentClass);
    os::printf("  bfd.fromSocket        = 0x%x\n", bfd.fromSocket);
    os::printf("  bfd.fieldDelay        = 0x%x\n", bfd.fieldDelay);
    os::printf("  bfd.timeStamp         = 0x%x\n", bfd.timeStamp);
    os::printf("  bfd.specialAction     = 0x%x\n", bfd.specialAction);
    os::printf("  bfd.actuate           = 0x%x\n", bfd.actuate);
    os::printf("  bfd.feedbackUnicast   = 0x%x\n", bfd.feedbackUnicast);
    os::printf("  bfd.feedbackMulticast = 0x%x\n", bfd.feedbackMulticast);
    os::printf("  bfd.drive             = 0x%x\n", bfd.drive);
    os::printf("  bfd.check             = 0x%x\n", bfd.check);
    os::printf("  bfd.andInit           = 0x%x\n", bfd.andInit);
    os::printf("  bfd.fromMemo          = 0x%x\n", bfd.fromMemo);
    os::printf("command info & content\n");
    os::printf("  byteCount             = 0x%x\n", GetByteCount());
    os::printf("  pCommand              = 0x%p\n", static_cast<const void*>(command.data()));
    os::printf("  pData                 = 0x%p\n", static_cast<const void*>(data.data()));
    PrintCommandBytes(command.size() > GetByteCount() ? command.last(GetByteCount()) : data);
    if (bfd.fromSocket) {
        os::printf("\nover all message frame data:\n");
        os::printf("  senderAddr            = 0x%08lx\n",
                   static_cast<unsigned long>(senderAddr.sin_addr.s_addr));
        os::printf("  pMsgFrame(start)      = %p\n", static_cast<const void*>(msgFrame.data()));
        os::printf("  msgFrameLength        = 0x%04x\n", static_cast<unsigned>(msgFrame.size()));
    }
}

}  // namespace mixer
