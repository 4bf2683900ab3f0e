/*
 * Checks the list of objects that describes a track: the time it spans, its bytes when composed,
 * what a copy keeps and what adding two lists gives. Make builds a list from tuples and ObjectsOf
 * turns one back into tuples, so that whole lists compare in one expectation; detail bytes take no
 * part in that and are checked by their length. Composed, a list is a head of 10 bytes followed by
 * its objects, whose layout depends on whether details are asked for.
 */
#include "mixer/recall/sequences/tracks/track_data_response.h"

#include "mixer/core/messaging/command_composer.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

namespace mixer {
namespace {

namespace T = TrackObjectType;
// Stands for a missing start or end, and also for the id of each object in a merged list, which no
// longer points into either track.
constexpr std::uint32_t kNone = CTrackDataResponse::kNone;

using Object = std::tuple<std::uint32_t, std::uint32_t, std::uint8_t>;  // id, parameter, type

CTrackDataResponse Make(std::uint32_t start, const std::vector<Object>& objects)
{
    CTrackDataResponse response(0x42);
    response.StartTime(start);
    for (const auto& [id, parameter, type] : objects) {
        response.Append(id, parameter, type);
    }
    return response;
}

std::vector<Object> ObjectsOf(const CTrackDataResponse& response)
{
    std::vector<Object> objects;
    for (const auto& object : response.Objects()) {
        objects.emplace_back(object.Id(), object.Parameter(), object.Type());
    }
    return objects;
}

TEST(TrackDataResponse, AnEmptyAnswerHasNoStartNorEndAndComposesToItsHead)
{
    const CTrackDataResponse response(7);
    EXPECT_EQ(response.Start(), kNone);
    EXPECT_EQ(response.End(), kNone);
    std::array<std::uint8_t, 32> buffer{};
    // The head alone: the track's id begins at byte 0, and bytes 8 and 9 hold the number of
    // objects, low byte first.
    EXPECT_EQ(response.Compose(buffer, false), 10u);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[8], 0);
}

// 100 + 50 + 25 + 10 = 185. The parameters of the keyframe point and of the loop begin are not
// durations and add nothing.
TEST(TrackDataResponse, TheEndCountsHoldsTransitionsAndTimeWaits)
{
    const auto response = Make(100, {{1, 1, T::KeyframePoint},
                                     {2, 50, T::KeyframeHold},
                                     {3, 25, T::Transition},
                                     {5, 10, T::WaitTime},
                                     {7, 3, T::LoopBegin}});
    EXPECT_EQ(response.Start(), 100u);
    EXPECT_EQ(response.End(), 185u);
}

TEST(TrackDataResponse, WithDetailsTheParameterGivesWayToTheDetailBytes)
{
    CTrackDataResponse response(0x01020304);
    response.StartTime(5);
    // The bytes are filled in before the next Append, so the test does not depend on the span
    // staying valid while the list grows.
    auto details = response.Append(9, 77, T::KeyframePoint).Details(9);
    std::fill(details.begin(), details.end(), 0xAB);
    response.Append(10, 20, T::KeyframeHold);

    std::array<std::uint8_t, 64> buffer{};
    // With details an object takes 7 bytes (id 4, type 1, length 2) and its detail bytes. The
    // second object has no details, so it takes 7 and its parameter 20 is not sent: 10 + 16 + 7 =
    // 33.
    ASSERT_EQ(response.Compose(buffer, true), 10u + (7 + 9) + 7);
    EXPECT_EQ(buffer[8], 2);   // the count
    EXPECT_EQ(buffer[10], 9);  // the first id
    EXPECT_EQ(buffer[14], T::KeyframePoint);
    EXPECT_EQ(buffer[15], 9);  // the details' length
    EXPECT_EQ(buffer[17], 0xAB);

    // Without details each object takes 9 bytes: id 4, type 1, parameter 4. The parameter now
    // begins at byte 15, where the length was.
    EXPECT_EQ(response.Compose(buffer, false), 10u + 2 * 9);
    EXPECT_EQ(buffer[15], 77);  // now the parameter
}

TEST(TrackDataResponse, CopiesDropTheDetailsAndAnAssignmentReplacesTheObjects)
{
    CTrackDataResponse original(1);
    original.Append(9, 1, T::KeyframePoint).Details(4);
    const CTrackDataResponse copy(original);
    EXPECT_EQ(copy.Objects().at(0).DetailsLen(), 0u);

    // Starts with two objects, so that one left over from before the assignment would show.
    CTrackDataResponse target = Make(3, {{1, 2, T::WaitTime}, {2, 2, T::WaitTime}});
    target = original;
    EXPECT_EQ(ObjectsOf(target), (std::vector<Object>{{9, 1, T::KeyframePoint}}));
    EXPECT_EQ(target.Objects().at(0).DetailsLen(), 0u);
}

TEST(TrackDataResponse, MergingLaysTheTimedPartsOfTwoTracksOverEachOther)
{
    struct Case
    {
        const char* what;
        CTrackDataResponse a;
        CTrackDataResponse b;
        std::vector<Object> merged;
    };
    // In the row where the earlier one leads, a runs from 0 to 30 and b starts at 10. The 10 that
    // a runs alone become an ExternSequence, the 20 they share stay a transition, and b then
    // follows with its full 30.
    const Case cases[] = {
        {"two holds at the same time",
         Make(0, {{2, 50, T::KeyframeHold}}),
         Make(0, {{4, 50, T::KeyframeHold}}),
         {{kNone, 50, T::KeyframeHold}}},
        {"a transition over a hold",
         Make(0, {{2, 25, T::Transition}}),
         Make(0, {{4, 25, T::KeyframeHold}}),
         {{kNone, 25, T::ExternSequence}}},
        {"one empty",
         Make(0, {{2, 10, T::Transition}, {3, 1, T::KeyframePoint}}),
         CTrackDataResponse(1),
         {{kNone, 10, T::Transition}, {kNone, 1, T::KeyframePoint}}},
        {"the earlier one leads",
         Make(0, {{2, 30, T::Transition}}),
         Make(10, {{4, 30, T::Transition}}),
         {{kNone, 10, T::ExternSequence}, {kNone, 20, T::Transition}, {kNone, 30, T::Transition}}},
        {"a point both have is kept once",
         Make(0, {{1, 1, T::KeyframePoint}, {2, 5, T::KeyframeHold}}),
         Make(0, {{3, 1, T::KeyframePoint}, {4, 5, T::KeyframeHold}}),
         {{kNone, 1, T::KeyframePoint}, {kNone, 5, T::KeyframeHold}}},
        {"the start symbol opens the answer",
         Make(0, {{1, 0, T::SequenceStart}, {2, 4, T::WaitTime}}),
         Make(0, {{5, 8, T::Transition}}),
         {{kNone, 0, T::SequenceStart}, {kNone, 8, T::Transition}}},
    };
    for (const Case& c : cases) {
        const CTrackDataResponse merged = c.a + c.b;
        EXPECT_EQ(ObjectsOf(merged), c.merged) << c.what;
        // Make gives each list the id 0x42, so only the row with the empty list, whose id is 1,
        // tells the two ids apart.
        EXPECT_EQ(merged.TrackId(), c.a.TrackId()) << c.what;
    }
}

// Both share the first 10, then a is at its end. The object of 30 goes in with 30 and not with the
// 20 left of it, so the merged parts add up to 45 where b alone lasts 35.
TEST(TrackDataResponse, WhenOneRunsOutTheOthersPartlyUsedObjectIsCopiedWhole)
{
    const auto a = Make(0, {{2, 10, T::Transition}});
    const auto b = Make(0, {{4, 30, T::Transition}, {6, 5, T::KeyframeHold}});
    EXPECT_EQ(ObjectsOf(a + b),
              (std::vector<Object>{
                  {kNone, 10, T::Transition}, {kNone, 30, T::Transition}, {kNone, 5, T::KeyframeHold}}));
}

TEST(TrackDataResponse, AComposerThatIsFullGetsOnlyTheObjectsThatFitAndTheirCount)
{
    CTrackDataResponse response(3);
    constexpr std::size_t kMany = 200;  // 9 bytes each: more than a message holds
    for (std::uint32_t i = 0; i < kMany; ++i) {
        response.Append(i, i, T::WaitTime);
    }
    CCommandComposer composer;
    composer.New(AC_ANSWER, _TCmdDestObj{0x50, 1}, Keyword{7});
    response.Compose(composer, false);
    const ByteSpan message = composer.Complete();
    // Worked out from the length of the message, so that the count in the head can be held against
    // what was really composed.
    const std::size_t body = message.size() - 3 - 3;  // the long header and cd, co and keyword
    const std::size_t objects = (body - 10) / 9;
    // Shows that the composer did fill up: with room for all 200 objects the checks below would
    // say nothing about a full one.
    ASSERT_LT(objects, kMany);
    const std::uint16_t count = static_cast<std::uint16_t>(message[3 + 3 + 8] | message[3 + 3 + 9] << 8);
    EXPECT_EQ(count, objects);
    EXPECT_EQ((body - 10) % 9, 0u);
}

}  // namespace
}  // namespace mixer
