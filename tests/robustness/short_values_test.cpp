// A value that is too short for its keyword changes nothing: the handler asks the reader before it acts.
#include "mixer/video/transform/master/te_master.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using namespace test;

constexpr Target Master(TEMasterKeyword keyword)
{
    return {Cd::ME1, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

class ShortValueTest : public FrameTest
{
};

TEST_F(ShortValueTest, AKeyframeStepOrNumberThatIsCutShortLeavesTheCursorWhereItIs)
{
    constexpr float kCursor = 300.0F;
    const Target cursor = Master(TEMasterKeyword::EditCursorTime);
    for (const ArgClass argClass : {ArgClass::Absolute, ArgClass::Increment}) {
        for (const Bytes& value : {Bytes{}, Bytes{1}}) {
            panel->Set(cursor, kCursor);
            panel->Send(argClass, Master(TEMasterKeyword::GoToKeyframe), value);
            EXPECT_EQ(panel->Read<float>(cursor), kCursor)
                << "class " << static_cast<int>(argClass) << ", " << value.size() << " byte(s)";
        }
    }
}

}  // namespace
}  // namespace mixer
