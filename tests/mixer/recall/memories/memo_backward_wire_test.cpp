// A backward move as a panel makes it, byte for byte: the register is built, played forward by a goto onto a
// keyframe and moved a field back by the very messages that a panel sends, and the bank then shows what a
// play from the start shows at that field, never black with the buses swapped.
#include "memo_edit_fixture.h"

#include <vector>

namespace mixer::test_memo {
namespace {

// One message as a panel sends it: its argument class, cd, co, keyword and value.
struct WireMessage
{
    const char* what;
    Bytes bytes;
};

class MemoBackwardWireTest : public MemoEditTest
{
protected:
    void Send(const WireMessage& message)
    {
        SCOPED_TRACE(message.what);
        ASSERT_GE(message.bytes.size(), 4U);
        const Bytes& b = message.bytes;
        panel->SendRun(
            {{static_cast<test::ArgClass>(b[0]), Target{b[1], b[2], b[3]}, Bytes(b.begin() + 4, b.end())}});
        RunFields(4);
        for (int fields = 0; CFieldSlices::Busy() && fields < 1000; ++fields) {
            RunFields(1);
        }
    }

    void SendAll(const std::vector<WireMessage>& messages)
    {
        for (const WireMessage& message : messages) {
            Send(message);
            if (HasFatalFailure()) {
                return;
            }
        }
    }

    int Field() const { return static_cast<int>(TBinaryTime(memo->State().vtrCtl.tc).Fields()); }
    int Program() { return panel->Read<Bytes>(kProgram).front(); }
    int PresetBus() { return panel->Read<Bytes>(Target{1, 1, 2}).front(); }
};

// ME1's register 13: a keyframe of input 5 over a black preset, a wait of 50 frames, a transition into a
// keyframe of input 3 at field 150 and another into a keyframe of input 4. A goto to 00:00:03:00 puts the
// keyframe of input 3 on air; a field back from there stands at the end of the transition into it, which a
// play from the start shows with input 5 on program and black on preset.
TEST_F(MemoBackwardWireTest, AFieldBackFromAKeyframeThatAGotoReachedShowsWhatPlayShows)
{
    const std::vector<WireMessage> build = {
        {"black on preset", {0x01, 0x01, 0x01, 0x02, 0x00}},
        {"input 5 on program", {0x01, 0x01, 0x01, 0x01, 0x05}},
        {"store register 13", {0x07, 0x01, 0x0e, 0x04, 0x0d, 0xfe, 0xff}},
        {"register 13 on preset", {0x01, 0x01, 0x0e, 0x01, 0x01, 0x0d}},
        {"edit", {0x01, 0x01, 0x0e, 0x02, 0x04}},
        {"cursor on 3", {0x01, 0x01, 0x0e, 0x24, 0x03, 0x00}},
        {"a wait of 50 frames", {0x07, 0x01, 0x0e, 0x21, 0x03, 0x00, 0x01, 0x0f, 0x32, 0x00, 0x00, 0x00}},
        {"input 3 on program", {0x01, 0x01, 0x01, 0x01, 0x03}},
        {"a keyframe of input 3",
         {0x07, 0x01, 0x0e, 0x21, 0x04, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"cursor on 6", {0x01, 0x01, 0x0e, 0x24, 0x06, 0x00}},
        {"input 4 on program", {0x01, 0x01, 0x01, 0x01, 0x04}},
        {"a keyframe of input 4",
         {0x07, 0x01, 0x0e, 0x21, 0x06, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"stop", {0x01, 0x01, 0x0e, 0x02, 0x00}},
    };
    SendAll(build);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    ASSERT_EQ(Record().prstRegisterIndex, 13);

    Send({"goto 00:00:03:00", {0x01, 0x01, 0x0e, 0x45, 0x02, 0x00, 0x00, 0x03, 0x00}});
    EXPECT_EQ(Program(), 3) << "the goto stands on the keyframe of input 3";
    Send({"a field back", {0x01, 0x01, 0x0e, 0x41, 0x0f}});
    EXPECT_EQ(Field(), 149);
    const int program = Program();
    const int preset = PresetBus();

    // The same field played from the start: a goto to the frame before and a step on.
    Send({"stop", {0x01, 0x01, 0x0e, 0x02, 0x00}});
    Send({"register 13 on preset", {0x01, 0x01, 0x0e, 0x01, 0x01, 0x0d}});
    Send({"goto 00:00:02:24", {0x01, 0x01, 0x0e, 0x45, 0x02, 0x00, 0x00, 0x02, 0x24}});
    Send({"a field on", {0x01, 0x01, 0x0e, 0x41, 0x0e}});
    EXPECT_EQ(Field(), 149) << "the play from the start";
    EXPECT_EQ(program, Program());
    EXPECT_EQ(preset, PresetBus());
    EXPECT_NE(program, 0) << "black on air";
}

}  // namespace
}  // namespace mixer::test_memo
