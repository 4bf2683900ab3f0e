#include "wire/ext_auto_ctrl_msg.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace wire {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Elements = std::vector<std::pair<int, Bytes>>;
using E = CGCMEnum;
using testing::ElementsAre;
using testing::ElementsAreArray;

Elements ElementsOf(CExtAutoCtrlMsgSegment& segment)
{
    Elements elements;
    for (auto element = segment.GetFirstElement(); element; element = segment.GetNextElement()) {
        elements.emplace_back(element->number, Bytes(element->data.begin(), element->data.end()));
    }
    return elements;
}

struct Layout
{
    E::TCommandType type;
    E::TConstElem kind;
    E::TFormat format;
    Elements elements;
    Bytes encoded;
};

const Layout kLayouts[] = {
    {E::ceNCSSingleRequest, E::ceCdCo, E::ceStandard, {{9, {}}, {3, {}}}, {9, 3}},
    {E::ceNCSReleaseUpdate, E::ceCdKw, E::ceRange, {{4, {}}, {5, {}}, {6, {}}}, {4, 6}},
    {E::ceNCSCommand, E::ceCdCo, E::ceStandard, {{9, {1, 2}}, {3, {}}}, {9, 2, 1, 2, 3, 0}},
    {E::ceNCSResponse, E::ceCdCo, E::ceRange, {{10, {7}}, {11, {8, 9}}}, {10, 11, 1, 7, 2, 8, 9}},
    {E::ceNCSCommand, E::ceCdKw, E::ceStandard, {{9, {1, 2}}, {3, {4, 5}}}, {2, 9, 1, 2, 3, 4, 5}},
    {E::ceNCSResponse, E::ceCoKw, E::ceRange, {{1, {7}}, {2, {8}}}, {1, 1, 2, 7, 8}},
};

Bytes MessageOf(const Layout& layout)
{
    Bytes bytes{0x0F, 1,           std::uint8_t(5 + layout.encoded.size()),
                0,    layout.type, std::uint8_t(+layout.kind | layout.format),
                0xA1, 0xA2,        std::uint8_t(layout.elements.size())};
    for (const std::uint8_t byte : layout.encoded) {
        bytes.push_back(byte);
    }
    return bytes;
}

TEST(ExtAutoCtrlMsg, EveryLayoutIsBuiltAndRead)
{
    for (const Layout& layout : kLayouts) {
        const Bytes bytes = MessageOf(layout);
        CExtAutoCtrlMsg message;
        ASSERT_EQ(message.NewElementList(layout.type, layout.kind, 0xA1, 0xA2, layout.format), E::ceOk);
        for (const auto& [number, data] : layout.elements) {
            EXPECT_EQ(message.AddElement(std::uint8_t(number), data), E::ceOk);
        }
        EXPECT_EQ(message.CompleteSegment(), E::ceOk);
        EXPECT_THAT(message.GetMessage(), ElementsAreArray(bytes));

        ASSERT_EQ(message.TakeMessage(bytes), E::ceOk);
        ASSERT_TRUE(message.StepFirstSegment());
        EXPECT_EQ(ElementsOf(message.Segment()), layout.elements);
        EXPECT_FALSE(message.StepNextSegment());
        EXPECT_EQ(message.NewSegment(), E::ceReceivedMessage);
    }
}

TEST(ExtAutoCtrlMsg, AWalkNeverLeavesTheBytesReceived)
{
    for (const Layout& layout : kLayouts) {
        CExtAutoCtrlMsg message;
        Bytes bytes = MessageOf(layout);
        bytes.pop_back();
        ASSERT_EQ(message.TakeMessage(bytes), E::ceOk);
        EXPECT_FALSE(message.StepFirstSegment());

        // Now the segment ends with the message, but its last element does not, and more are announced.
        --bytes[2];
        bytes[1] = 3;
        ASSERT_TRUE(message.StepFirstSegment());
        EXPECT_LT(ElementsOf(message.Segment()).size(), layout.elements.size());
        EXPECT_FALSE(message.StepNextSegment());
    }
    for (const Bytes& bytes : {Bytes{}, Bytes{0x0F}, Bytes{0x0F, 0}, Bytes{0x0E, 1, 1, 0, 0}}) {
        EXPECT_EQ(CExtAutoCtrlMsg().TakeMessage(bytes), E::ceNotAMessage);
    }
}

TEST(ExtAutoCtrlMsg, SystemErrorAndKeywordSegmentsFollowEachOther)
{
    CExtAutoCtrlMsg message;
    EXPECT_THAT(message.GetMessage(), ElementsAre(0x0F, 0));
    message.NewSegment();
    EXPECT_EQ(message.Segment().BuildSystemCommand(E::TSystemCmdCode{5}), E::ceInvalidValue);
    EXPECT_EQ(message.NewSegment(), E::ceNotComplete);
    message.Segment().BuildSystemCommand(E::ceInitRequest, Bytes{1});
    message.CompleteSegment();
    message.NewSegment();
    message.BuildErrorMessage(E::ceInitFailed);
    message.CompleteSegment();
    message.NewSegment();
    EXPECT_EQ(message.Segment().BuildNCSMessage(Bytes(226)), E::ceNoSpace);
    message.Segment().BuildNCSMessage(Bytes{0x23, 1, 2, 3});
    message.CompleteSegment();
    EXPECT_THAT(message.GetMessage(),
                ElementsAre(0x0F, 3, 4, 0, 1, 1, 1, 1, 3, 0, 3, 1, 0, 5, 0, 4, 0x23, 1, 2, 3));

    ByteSpan bytes;
    ASSERT_TRUE(message.StepFirstSegment());
    EXPECT_EQ(message.Segment().GetSystemCommandCode(bytes), E::ceInitRequest);
    EXPECT_THAT(bytes, ElementsAre(1));
    ASSERT_TRUE(message.StepNextSegment());
    EXPECT_EQ(message.Segment().GetSystemCommandCode(bytes), E::ceNoSystemCmd);
    EXPECT_EQ(message.Segment().GetErrorCode(bytes), E::ceInitFailed);
    ASSERT_TRUE(message.StepNextSegment());
    EXPECT_THAT(message.Segment().GetNCSMessage(), ElementsAre(0x23, 1, 2, 3));
}

TEST(ExtAutoCtrlMsg, ElementsThatDoNotFitAreRefused)
{
    CExtAutoCtrlMsg message;
    message.NewElementList(E::ceNCSCommand, E::ceCdKw, 1, 2, E::ceRange);
    EXPECT_EQ(message.Segment().AddElementRange(1, 2), E::ceWrongCommandType);
    message.AddElement(3, Bytes{1});
    EXPECT_EQ(message.AddElement(4, Bytes{1, 2}), E::ceInvalidValue);
    EXPECT_EQ(message.Segment().GetElementCount(), 1);
    EXPECT_EQ(message.AddElement(5, Bytes{1}), E::ceInvalidValue);
    EXPECT_EQ(message.Segment().GetElementCount(), 0);
    message.BreakSegment();

    message.NewElementList(E::ceNCSResponse, E::ceCdCo, 1, 2, E::ceStandard);
    EXPECT_EQ(message.AddElement(1, Bytes(231)), E::ceNoSpace);
    EXPECT_EQ(message.AddElement(1, Bytes(230)), E::ceOk);
    EXPECT_EQ(message.CompleteSegment(), E::ceOk);
    EXPECT_EQ(message.GetLength(), 241U);
    EXPECT_EQ(message.NewSegment(), E::ceNoSpace);
}

}  // namespace
}  // namespace wire
