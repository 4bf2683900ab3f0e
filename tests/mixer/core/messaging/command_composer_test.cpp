/*
 * Builds messages with the command composer and compares them byte for byte, then feeds numbered
 * messages to the loss check. The composer owns a single buffer: New begins a message, appending
 * extends it, and Complete puts the header in front. Since errors and losses show up in the error
 * box, the tests read its log file to see what was reported.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/messaging/command_composer.h"
#include "mixer/core/messaging/message_check.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

namespace mixer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr _TCmdDestObj kDest{0x10, 5};

class Messages : public test::PlatformTest
{
protected:
    void TearDown() override
    {
        // Deleted while the platform is still up, and so that no box lives on into the next test.
        CErrorBox::DeleteInstance();
        PlatformTest::TearDown();
    }

    static std::string TakeLog()
    {
        // Starting a new log turns the current one into the backup. What is read is therefore what
        // was logged since the last call, and it is not seen twice.
        CErrorBox::GetInstance()->CreateNewLogFile();
        return ReadFile(CErrorBox::kBackupFileName);
    }

    template <typename... Values>
    Bytes Compose(const Values&... values)
    {
        const ByteSpan message = composer.NewComplete(AC_READ, kDest, 9, values...);
        // Copied, because the span points into the composer's buffer, which the next message
        // overwrites.
        return {message.begin(), message.end()};
    }

    CCommandComposer composer;
};

TEST_F(Messages, EachTypeHasItsWireForm)
{
    // The first byte holds the class in its upper three bits and the count of the bytes after it
    // in the lower five: 3 * 32 + 3 = 0x63.
    EXPECT_THAT(Compose(), ElementsAre(0x63, 0x10, 5, 9));
    const auto value = [&](const auto&... values) {
        const Bytes message = Compose(values...);
        return Bytes(message.begin() + 4, message.end());
    };
    EXPECT_THAT(value(true, AC_EVENT, std::uint16_t{0x1234}, Le<std::int16_t>(-2)),
                ElementsAre(1, 7, 0x34, 0x12, 0xFE, 0xFF));
    EXPECT_THAT(value(5, 1.0F), ElementsAre(5, 0, 0, 0, 0, 0, 0x80, 0x3F));
    // A time marks the odd field in the top bit of its seconds (0xB0), whereas a speed leaves them
    // at 0x30.
    EXPECT_THAT(value(TBinaryTime(10, 20, 30, 51)), ElementsAre(0x10, 0x20, 0xB0, 0x25));
    EXPECT_THAT(value(TBinaryTimeSpeed(TBinaryTime(10, 20, 30, 51))), ElementsAre(0x10, 0x20, 0x30, 0x25));
    // A string goes out as its length and its characters. With 256 characters the length no longer
    // fits into a byte, and the string is sent as empty.
    EXPECT_THAT(value("ab", std::string(256, 'x'), kDest, Bytes{8}), ElementsAre(2, 'a', 'b', 0, 0x10, 5, 8));
}

TEST_F(Messages, TheLongHeaderBeginsAtACountOf31)
{
    // 27 bytes and the 3 of the address make a count of 30, which still fits: 0x60 + 30 = 0x7E.
    // With 28 the count is 31, which marks the long header: 0x7F, then the count in two bytes, so
    // 34 bytes in all.
    EXPECT_THAT(Compose(Bytes(27)), testing::SizeIs(31));
    EXPECT_EQ(Compose(Bytes(27)).front(), 0x7E);

    Bytes expected{0x7F, 31, 0, 0x10, 5, 9};
    expected.resize(34);
    EXPECT_EQ(Compose(Bytes(28)), expected);
}

TEST_F(Messages, AValueThatDoesNotFitIsReportedAndChangesNothing)
{
    // The default buffer takes 1376 bytes: 3 of header, 3 of address, 1369 of value and the one
    // appended next.
    composer.New(AC_ANSWER, kDest, 9, Bytes(1369));
    // The pointer leads into the buffer, so the byte can be filled in later, even after an append
    // that did not fit.
    std::uint8_t* last = composer.AppendR(std::uint8_t{0});
    EXPECT_THAT(TakeLog(), Not(HasSubstr("Assert")));

    EXPECT_TRUE(composer.AppendComplete(true).empty());
    EXPECT_THAT(TakeLog(), HasSubstr("\"FALSE\""));
    *last = 7;
    EXPECT_EQ(composer.Complete().size(), 1376U);
    EXPECT_EQ(composer.Complete().back(), 7);

    EXPECT_EQ(CCommandComposer(2000).NewComplete(AC_ANSWER, kDest, 9, Bytes(1994)).size(), 2000U);
}

TEST_F(Messages, DebugOutputDescribesTheMessageAndLeavesItAlone)
{
    composer.SetDebugLevel(1);
    const std::string output =
        Capture([&] { EXPECT_THAT(Compose(std::int16_t{-2}), ElementsAre(0x65, 0x10, 5, 9, 0xFE, 0xFF)); });
    EXPECT_THAT(output, HasSubstr("NewComplete - int16 AC=3\n"));
    EXPECT_THAT(output, HasSubstr("AC    = READ\nCount= 5  CD= 16  CO= 5  KW= 9\n65 10 05 09 FE FF \n"));
}

TEST_F(Messages, ARawValueTellsWhereItsHeaderBegins)
{
    composer.SetDebugLevel(2);
    const std::string output = Capture([&] {
        Compose(Bytes{1, 2});
        Compose(Bytes(28, 0));
    });
    // Three bytes are kept free in front of the address. A short header takes the last of them,
    // index 2, while a long one takes all three and begins at 0.
    EXPECT_THAT(output, HasSubstr("NewComplete - pData,Size AC=3\n0x01 0x02 \nm_pBuffer[2](AC)=0x65\n"));
    EXPECT_THAT(output, HasSubstr("m_pBuffer[0](AC)=0x7f\n"));
    EXPECT_THAT(output, Not(HasSubstr("Standart format")));
}

TEST_F(Messages, OnlyAShortGapInTheNumbersIsALoss)
{
    using enum ECheckCommand;
    struct Step
    {
        ECheckCommand command;
        std::uint32_t value;
        const char* report;
    };
    // From 6 to 9 two numbers are missing, and from 9 to 24 another 14, which makes 16 or
    // hexadecimal 10. From 24 to 40 would be 15 missing numbers, which counts as a new start, and
    // so does the step back to 3. With a step of 2, going from 3 to 5 is regular. SetAlwaysGap
    // makes even the regular step from 8 to 10 a loss, and after Remove nothing is reported.
    const Step steps[]{
        {Number, 5},
        {Number, 6},
        {Number, 9, "old=00000006, new=00000009, SumLost=00000002"},
        {Number, 24, "SumLost=00000010"},
        {Number, 40},
        {Number, 3},
        {SetStep, 2},
        {Number, 5},
        {Number, 8, "SumLost=00000002 step=0002"},
        {SetAlwaysGap, 1},
        {Number, 10, "SumLost=00000003"},
        {Remove, 0},
        {Number, 15},
    };
    CMessageCheck check;
    for (const Step& step : steps) {
        check.Evaluate(CMessageCheck::StreamId(0x1400007F, kStreamPanelButtons), step.command, step.value);
        const std::string log = TakeLog();
        // For a step without a report the log is searched for "SysError" instead, which must be
        // absent.
        EXPECT_EQ(log.find(step.report != nullptr ? step.report : "SysError") != log.npos,
                  step.report != nullptr)
            << step.value << log;
    }
    EXPECT_THAT(Capture([&] { check.OnShowState(); }),
                HasSubstr("CP_BUTTON_CMD, id=14003521, msgnr=0000000f"));
}

}  // namespace
}  // namespace mixer
