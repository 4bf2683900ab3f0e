/*
 * Checks how an effect is saved into a file container and loaded back, how the container packs,
 * receives and refuses images, and what a level makes of damaged or old entries. The full path
 * runs from keyframes captured on levels[0], through Save, Image and Receive, to Load on
 * levels[1], which plays onto its own object. Other tests build entries by hand and start at Load,
 * or use the container alone. Level and effect number are set on the file before a save or load.
 * For failing memory a test sets failArraysFrom around the call concerned and must put it back to
 * 0, since it is shared by the whole program.
 */
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "test_level_object.h"
#include "timeline_fixture.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace {

// While set, the nothrow array allocations of this size and above fail, as they do when the frame's memory
// runs out.
std::size_t failArraysFrom = 0;

}  // namespace

// Replaces the nothrow array form for the whole test program. Plain new is left alone, so vectors
// and strings still get their memory while the failures are switched on.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (failArraysFrom != 0 && size >= failArraysFrom) {
        return nullptr;
    }
    // The function is noexcept, so an exception from the plain form has to become a null pointer
    // here or the program would end. Taking the memory from the plain form also keeps it fit for
    // the usual delete[].
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace mixer::test_tl {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::int16_t kEffect = 5;

std::vector<std::uint8_t> Image(CFileOperBase& file)
{
    std::vector<std::uint8_t> image(static_cast<std::size_t>(file.getSize()));
    // A fatal assertion cannot be used in a function that returns a value, so a failed save is
    // recorded and the image is returned all the same.
    EXPECT_TRUE(file.saveToBuffer(static_cast<int>(image.size()), image.data()));
    return image;
}

// Writes an image in as a file transfer would, in chunks of `chunk` bytes.
void Receive(CFileOperBase& file, const std::vector<std::uint8_t>& image, std::size_t chunk)
{
    // The results of the writes are not looked at; a test sees a refusal in the file type, the
    // entries or the log. The chunk must not be 0, or the loop would never advance.
    file.open(1);
    for (std::size_t at = 0; at < image.size(); at += chunk) {
        // The last piece may be shorter: 1,200 bytes in chunks of 500 go as 500, 500 and 200.
        const std::size_t length = std::min(chunk, image.size() - at);
        file.write(reinterpret_cast<const char*>(image.data() + at), static_cast<int>(length));
    }
    file.close();
}

// Two levels on the same channel, each bound to its own object. What a test saves from the source
// can therefore reach the target just by way of the file.
class TimelineStorageTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        for (auto& level : levels) {
            level = std::make_unique<CTimelineLevel>(TEChan2);
        }
        levels[0]->initBindList(&source);
        levels[1]->initBindList(&target);
    }

    void TearDown() override
    {
        // Both levels go before the base fixture is torn down, not later with the members.
        levels[0].reset();
        levels[1].reset();
        TimelineTest::TearDown();
    }

    void Save(CTLFileOper& file)
    {
        file.setEffectNo(kEffect);
        std::uint8_t* header = nullptr;
        // Adds a master header of 56 bytes. A test reads its size back to see that it travelled
        // with the effect.
        file.newMasterRegisterHdr(56, header);
        // The level becomes part of the key under which entries are kept, so it has to be set
        // before the save makes them.
        file.setLevel(TEChan2);
        levels[0]->save(file);
    }

    void Load(CTLFileOper& file)
    {
        file.setEffectNo(kEffect);
        // Declares the entries to be of the current version. The test of old files calls load
        // itself, because it needs another version.
        file.setVersionNo(CTLFileOper::vIZ_EFF_FileVerCurrent);
        file.setLevel(TEChan2);
        levels[1]->load(file);
    }

    CTestLevelObject source;
    CTestLevelObject target;
    std::unique_ptr<CTimelineLevel> levels[2];
};

TEST_F(TimelineStorageTest, AnEffectWrittenInInAnyPiecesPlaysTheSame)
{
    CTLTime at(0);
    source.SetSize(1);
    source.SetPosition(1, 2, 3);
    levels[0]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    source.SetSize(7);
    source.record.count = 9;
    at = CTLTime(300);
    levels[0]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    CTriggerData stop(150, kTriggerActionKeyframeStop);
    levels[0]->insertTrigger(stop, kEffect, kTLMainLineMask);
    // A start time other than 0 shows that it is stored too.
    levels[0]->setStartTime(kEffect, -30, false, 0);

    CTLFileOper saved;
    Save(saved);
    const std::vector<std::uint8_t> image = Image(saved);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(saved.getSize()));
    // The format text follows a version number of four bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 4), "TE Fileoperator 1.0");

    // Single bytes split every header and number, 500 splits at arbitrary places, and the last
    // size brings the image whole.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{500}, image.size()}) {
        levels[1]->deleteEffect(kEffect);
        CTLFileOper received;
        Receive(received, image, chunk);
        ASSERT_EQ(received.getFileType(), CFileOperBase::kContainerFile) << chunk;
        std::uint8_t header[56];
        EXPECT_EQ(received.copyMasterRegisterHdr(sizeof(header), header), 56);
        Load(received);
        EXPECT_EQ(received.getErrorCode(), 0);
        const CTimeline& before = levels[0]->effect(kEffect).line();
        const CTimeline& after = levels[1]->effect(kEffect).line();
        // The loop below advances both lines together, so the counts must agree before it starts
        // or the iterator would run past the end.
        ASSERT_EQ(after.keyframes().size(), before.keyframes().size());
        EXPECT_EQ(after.triggers().size(), 1U);
        EXPECT_EQ(after.getStartTime(), -30);
        EXPECT_EQ(after.currentKFSize(), before.currentKFSize());
        auto a = before.keyframes().begin();
        for (const auto& [time, keyframe] : after.keyframes()) {
            EXPECT_EQ(time.get(), a->first.get());
            EXPECT_EQ(std::memcmp(keyframe.getBuf(), a->second.getBuf(), before.currentKFSize()), 0);
            ++a;
        }
        EXPECT_EQ(levels[1]->effect(kEffect).boundBits(), levels[0]->effect(kEffect).boundBits());
    }

    CTLTime time(300);
    CTLTime out;
    // The recall puts the effect at 300, so what plays next is the second keyframe, with size 7
    // and count 9, although the interpolation is handed 0.
    levels[1]->recallReg(kEffect, time, out, false);
    CTriggerQueue triggers;
    bool interpolated = false;
    levels[1]->interp(CTLTime(0), triggers, out, interpolated, 0);
    EXPECT_FLOAT_EQ(target.Size(), 7);
    EXPECT_EQ(target.record.count, 9);
}

TEST_F(TimelineStorageTest, MalformedEntriesSetTheirErrorCodes)
{
    struct Case
    {
        int kind;
        std::vector<std::uint8_t> bytes;
        std::uint8_t error;
    };
    std::vector<std::uint8_t> badIndex(4);
    badIndex[0] = 7;  // the list has 7 bindings: 0 to 6
    // A head of 12 bytes and two records of a time alone, both 0: two keyframes at one time.
    std::vector<std::uint8_t> duplicate(12 + 2 * 8, 0);
    // A trigger record takes 28 bytes, so 27 and 29 are both wrong, while an entry without
    // triggers is valid. Five bytes are less than the head of a keyframe line. The codes tell the
    // entries apart: 10 for bindings, 11 for triggers, 12 for keyframes.
    for (const Case& c :
         {Case{CTLFileOper::kTriggerKind, std::vector<std::uint8_t>(27), 11},
          Case{CTLFileOper::kTriggerKind, std::vector<std::uint8_t>(29), 11},
          Case{CTLFileOper::kTriggerKind, {}, 0}, Case{CTLFileOper::kBoundElementKind, badIndex, 10},
          Case{CTLFileOper::kKeyframeKind, std::vector<std::uint8_t>(5), 12},
          Case{CTLFileOper::kKeyframeKind, duplicate, 12}}) {
        // Removes what the case before may have loaded, so that each starts from an empty effect.
        levels[1]->deleteEffect(kEffect);
        CTLFileOper file;
        file.setLevel(TEChan2);
        std::uint8_t* data = nullptr;
        // The key is the kind of entry with the level in the byte above it, so the file's level
        // must match for the load to find the entry.
        ASSERT_TRUE(file.newBuffer(c.kind + (TEChan2 << 8), static_cast<int>(c.bytes.size()), data, false));
        // An empty vector may have a null data pointer, which memcpy must not be given even for a
        // length of 0.
        if (!c.bytes.empty()) {
            std::memcpy(data, c.bytes.data(), c.bytes.size());
        }
        Load(file);
        EXPECT_EQ(file.getErrorCode(), c.error) << std::hex << c.kind << " " << c.bytes.size();
    }
    EXPECT_THAT(TakeConsole(), HasSubstr("ERROR: mBindIndx=7 too big for mBindArray.size()=7"));
}

TEST_F(TimelineStorageTest, AKeyframeLineWithoutAScaleOrWithATimeThatIsNoNumberLoadsWhatIsSound)
{
    // No binding information: every keyframe record is its time alone.
    const auto line = [](double scale, std::vector<double> times) {
        // The head is 12 bytes and starts with the scale as a double; the other four stay 0. Each
        // time adds 8 bytes.
        std::vector<std::uint8_t> bytes(12 + 8 * times.size(), 0);
        const Le<double> head(scale);
        std::memcpy(bytes.data(), &head, sizeof(head));
        for (std::size_t i = 0; i < times.size(); ++i) {
            const Le<double> time(times[i]);
            std::memcpy(bytes.data() + 12 + 8 * i, &time, sizeof(time));
        }
        return bytes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double scale : {-2.0, nan, std::numeric_limits<double>::infinity()}) {
        levels[1]->deleteEffect(kEffect);
        CTLFileOper file;
        file.setLevel(TEChan2);
        // Loading keeps 0 and 300 and ends at the time that is no number, so the sound 600 behind
        // it is not taken either.
        const std::vector<std::uint8_t> bytes = line(scale, {0, 300, nan, 600});
        std::uint8_t* data = nullptr;
        ASSERT_TRUE(file.newBuffer(CTLFileOper::kKeyframeKind + (TEChan2 << 8),
                                   static_cast<int>(bytes.size()), data, false));
        std::memcpy(data, bytes.data(), bytes.size());
        Load(file);
        // A scale that is no positive number is the 1.0 that a save writes for it.
        const CTimeline& loaded = levels[1]->effect(kEffect).line();
        EXPECT_EQ(loaded.getScale(), 1.0) << scale;
        EXPECT_EQ(file.getErrorCode(), 12);
        ASSERT_EQ(loaded.keyframes().size(), 2U);
        EXPECT_EQ(std::prev(loaded.keyframes().end())->first.get(), 300);

        // It plays without a report each field.
        CTLTime at(150);
        CTLTime out;
        levels[1]->resync(kEffect, at, kTLResyncRecallPlay, out);
        CTriggerQueue triggers;
        bool interpolated = false;
        for (int field = 0; field < 3; ++field) {
            levels[1]->interp(at, triggers, out, interpolated, 0);
        }
        EXPECT_EQ(out.get(), 150);
    }
    EXPECT_THAT(Log(), Not(HasSubstr("Assert")));
}

TEST_F(TimelineStorageTest, BindingsLoadedWithoutKeyframesKeepTheKeyframesMadeAfterwards)
{
    // The size is bound, but the file has no keyframe line.
    CTLFileOper file;
    file.setLevel(TEChan2);
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(file.newBuffer(CTLFileOper::kBoundElementKind + (TEChan2 << 8), 4, data, false));
    data[0] = kSize;
    Load(file);
    // The binding stands although there is no keyframe yet, so the first insert below meets a line
    // that already has a bound list.
    ASSERT_EQ(levels[1]->effect(kEffect).line().boundList().size(), 1U);

    const auto insert = [this](double time) {
        CTLTime at(time);
        levels[1]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    };
    target.record.sizePath.mPathType = kTLPathLinear;
    target.SetSize(1);
    insert(0);
    target.SetSize(7);
    insert(300);
    // A parameter bound later enlarges every keyframe.
    target.record.count = 9;
    // The keyframe at 300 is rebuilt with room for the count, and its size must still read 7
    // afterwards.
    insert(600);

    CTLTime at(300);
    CTLTime out;
    levels[1]->resync(kEffect, at, kTLResyncRecall, out);
    CTriggerQueue triggers;
    bool interpolated = false;
    levels[1]->interp(at, triggers, out, interpolated, 0);
    EXPECT_FLOAT_EQ(target.Size(), 7);
    EXPECT_THAT(Log(), Not(HasSubstr("Assert")));
}

// An effect whose keyframes were all deleted keeps its bindings; a copy or a paste that loads another effect
// into it must read the other's keyframes at their own size.
TEST_F(TimelineStorageTest, AnEffectLoadedOverOneWithoutKeyframesIsWhole)
{
    CTLTime at(0);
    source.SetSize(3);
    source.record.count = 4;
    levels[0]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    source.SetSize(5);
    at = CTLTime(300);
    levels[0]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    CTLFileOper saved;
    Save(saved);

    at = CTLTime(0);
    // The target's first keyframe holds its initial values. Size and count change before the
    // second one, which binds both.
    levels[1]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    target.SetSize(2);
    target.record.count = 6;
    at = CTLTime(300);
    levels[1]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    // The cursor stays at the second keyframe: each delete takes the keyframe that governs it.
    for (int i = 0; i < 2; ++i) {
        levels[1]->effect(kEffect).deleteKF(at, kTLKFDeleteKeep, kTLMainLineMask);
    }
    ASSERT_TRUE(levels[1]->isEmpty(kEffect));
    // The state under test: no keyframes, but bindings left over. Without them the load would not
    // be tried against old ones.
    ASSERT_FALSE(levels[1]->effect(kEffect).line().boundList().empty());

    Load(saved);
    EXPECT_EQ(saved.getErrorCode(), 0);
    const CTimeline& before = levels[0]->effect(kEffect).line();
    const CTimeline& after = levels[1]->effect(kEffect).line();
    EXPECT_EQ(after.boundList().size(), before.boundList().size());
    // Had the old bindings stayed beside the loaded ones, the keyframes would be larger than those
    // of the source, and the stored bytes would be read at the wrong places.
    EXPECT_EQ(after.currentKFSize(), before.currentKFSize());
    ASSERT_EQ(after.keyframes().size(), 2U);
    EXPECT_EQ(levels[1]->effect(kEffect).boundBits(), levels[0]->effect(kEffect).boundBits());

    CTLTime time(300);
    CTLTime out;
    levels[1]->recallReg(kEffect, time, out, false);
    CTriggerQueue triggers;
    bool interpolated = false;
    levels[1]->interp(CTLTime(0), triggers, out, interpolated, 0);
    EXPECT_FLOAT_EQ(target.Size(), 5);
    EXPECT_EQ(target.record.count, 4);
}

TEST_F(TimelineStorageTest, ABindingStoredTwiceIsBoundOnce)
{
    // The rotation, 62 bytes a keyframe, a thousand times over: more than a keyframe can hold.
    constexpr int kRecords = 1100;
    CTLFileOper file;
    file.setLevel(TEChan2);
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(file.newBuffer(CTLFileOper::kBoundElementKind + (TEChan2 << 8), 4 * kRecords, data, false));
    // Bound each time, these records would make a keyframe of 1100 * 62 = 68,200 bytes.
    for (int i = 0; i < kRecords; ++i) {
        data[4 * i] = kRotation;
        data[4 * i + 1] = 0;
        data[4 * i + 2] = 0;
        data[4 * i + 3] = 0;
    }
    // One keyframe at 0 of the rotation alone: the turn about z by a quarter.
    std::vector<std::uint8_t> line(12 + 8 + 62, 0);
    const Le<double> scale(1.0);
    std::memcpy(line.data(), &scale, sizeof(scale));
    const std::array<Le<float>, 4> quarter{Le<float>(0), Le<float>(0), Le<float>(0.70710678F),
                                           Le<float>(0.70710678F)};
    // The value begins after the head of 12 and the time of 8 bytes. The time is not written,
    // because zero bytes already are the double 0. The components are in the order x, y, z, w,
    // with sine and cosine of 45 degrees for a turn of 90.
    std::memcpy(line.data() + 20, quarter.data(), sizeof(quarter));
    ASSERT_TRUE(file.newBuffer(CTLFileOper::kKeyframeKind + (TEChan2 << 8), static_cast<int>(line.size()),
                               data, false));
    std::memcpy(data, line.data(), line.size());
    Load(file);
    // The repeats are reported, yet the first binding and the keyframe are loaded and play.
    EXPECT_EQ(file.getErrorCode(), 10);
    const CTimeline& loaded = levels[1]->effect(kEffect).line();
    ASSERT_EQ(loaded.boundList().size(), 1U);
    ASSERT_EQ(loaded.keyframes().size(), 1U);

    CTLTime at(0);
    CTLTime out;
    levels[1]->resync(kEffect, at, kTLResyncRecall, out);
    CTriggerQueue triggers;
    bool interpolated = false;
    levels[1]->interp(at, triggers, out, interpolated, 0);
    EXPECT_NEAR(target.record.rotation[2], 0.70710678F, 1e-6);
    EXPECT_NEAR(target.record.rotation[3], 0.70710678F, 1e-6);
}

TEST_F(TimelineStorageTest, AKeyframeValueThatIsNoNumberLeavesTheParameterAsItIs)
{
    CTLFileOper file;
    file.setLevel(TEChan2);
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(file.newBuffer(CTLFileOper::kBoundElementKind + (TEChan2 << 8), 4, data, false));
    data[0] = kSize;
    // The size at 0 is no number, at 300 it is 2; both on straight paths.
    constexpr int kRecord = 8 + 26;
    std::vector<std::uint8_t> line(12 + 2 * kRecord, 0);
    const Le<double> scale(1.0);
    std::memcpy(line.data(), &scale, sizeof(scale));
    const Le<double> later(300.0);
    std::memcpy(line.data() + 12 + kRecord, &later, sizeof(later));
    const Le<float> nan(std::numeric_limits<float>::quiet_NaN());
    std::memcpy(line.data() + 12 + 8, &nan, sizeof(nan));
    const Le<float> two(2.0F);
    std::memcpy(line.data() + 12 + kRecord + 8, &two, sizeof(two));
    ASSERT_TRUE(file.newBuffer(CTLFileOper::kKeyframeKind + (TEChan2 << 8), static_cast<int>(line.size()),
                               data, false));
    std::memcpy(data, line.data(), line.size());
    Load(file);
    // The load accepts the value as it is; it is playback that has to leave it out.
    ASSERT_EQ(file.getErrorCode(), 0);

    target.SetSize(4);
    // Time 0 plays the bad value itself and 150 blends it with the 2 at 300. Neither may reach the
    // object, which keeps its 4.
    for (const double time : {0.0, 150.0}) {
        CTLTime at(time);
        CTLTime out;
        levels[1]->resync(kEffect, at, kTLResyncRecall, out);
        CTriggerQueue triggers;
        bool interpolated = false;
        levels[1]->interp(at, triggers, out, interpolated, 0);
        EXPECT_EQ(target.Size(), 4) << time;
    }
    CTLTime at(300);
    CTLTime out;
    levels[1]->resync(kEffect, at, kTLResyncRecall, out);
    CTriggerQueue triggers;
    bool interpolated = false;
    levels[1]->interp(at, triggers, out, interpolated, 0);
    EXPECT_EQ(target.Size(), 2);
}

TEST_F(TimelineStorageTest, OldEffectFilesGetTheDefaultWarpsAndLoseTheDemonstrationWarps)
{
    for (const int level : {2, 5}) {
        levels[1]->deleteEffect(kEffect);
        CTLFileOper file;
        file.setLevel(level);
        std::uint8_t* data = nullptr;
        ASSERT_TRUE(file.newSnapshotBuffer(900, data));
        // A pattern that fills the snapshot, so that any byte the load writes stands out.
        std::memset(data, 0xEE, 900);
        std::vector<std::int16_t> indexes{1, 24, 2};
        ASSERT_TRUE(file.newBoundElementBuffer(static_cast<int>(indexes.size() * 4), data));
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            // Each record takes 4 bytes, of which the first two are the index.
            std::memcpy(data + 4 * i, &indexes[i], 2);
        }
        file.setEffectNo(kEffect);
        // The old version makes the load convert the entries, which is why Load, with its current
        // version, is not used here.
        file.setVersionNo(CTLFileOper::vIZ_EFF_FileVer4);
        levels[1]->load(file);
        CTimeline& line = levels[1]->effect(kEffect).line();
        ASSERT_EQ(line.snapshot().getSnapSize(), 900);
        const std::uint8_t* bytes = line.snapshot().data();
        float half = 0;
        std::memcpy(&half, bytes + 358 + 2, sizeof(half));
        // The expression compares 0.5 with itself at level 5, so the default value is checked at
        // level 2 alone.
        EXPECT_EQ(level == 2 ? half : 0.5F, 0.5F) << level;
        // The bytes just before 358 and at 808 keep the pattern: the defaults stay within 358 to
        // 807. At level 5 byte 358 keeps it as well.
        EXPECT_EQ(bytes[357], 0xEE);
        EXPECT_EQ(bytes[808], 0xEE);
        EXPECT_EQ(bytes[358], level == 2 ? 0 : 0xEE);
        // Of the three stored indexes one binding is left. Dropping the others prints a message
        // but sets no error code.
        EXPECT_EQ(line.boundList().size(), 1U);
        EXPECT_EQ(file.getErrorCode(), 0);
    }
    EXPECT_THAT(TakeConsole(), HasSubstr("NAB demo WARPS not supported"));
}

TEST_F(TimelineStorageTest, TheContainerRefusesWhatItCannotTake)
{
    CTLFileOper small;
    std::uint8_t* data = nullptr;
    small.setLevel(1);
    ASSERT_TRUE(small.newTriggerBuffer(28, data));
    std::vector<std::uint8_t> image = Image(small);
    // The header holds the total size of the image in the four bytes at 24.
    const auto totalSize = [&image](std::uint32_t size) { std::memcpy(image.data() + 24, &size, 4); };

    struct Case
    {
        std::uint32_t declared;
        std::size_t extra;
        int fileType;
        int entries;
        const char* error;
    };
    // 2,000,000 is the largest total that is taken. 20 is less than the header's own 36 bytes. The
    // two refused files still count as containers, but have no entries.
    for (const Case& c : {Case{2000001, 0, CFileOperBase::kContainerFile, 0, "file is to big(header)"},
                          Case{20, 0, CFileOperBase::kContainerFile, 0, "Corrupted file!"},
                          Case{2000000, 0, CFileOperBase::kContainerFile, 1, nullptr}}) {
        totalSize(c.declared);
        CTLFileOper file;
        Receive(file, image, image.size());
        file.setLevel(1);
        EXPECT_EQ(file.getFileType(), c.fileType) << c.declared;
        int size = 0;
        std::uint8_t* entry = nullptr;
        EXPECT_EQ(file.getTriggerBuffer(size, entry) ? 1 : 0, c.entries) << c.declared;
        if (c.error != nullptr) {
            EXPECT_THAT(Log(), HasSubstr(c.error));
        }
    }

    // An entry that claims more bytes than came is damaged, and the container is rejected whole.
    totalSize(static_cast<std::uint32_t>(image.size()));
    std::vector<std::uint8_t> damaged = image;
    const std::uint32_t huge = 5000;
    // The first entry follows the 36 bytes of the header, and the length of its data stands 8
    // bytes into its head.
    std::memcpy(damaged.data() + 36 + 8, &huge, 4);
    CTLFileOper file;
    Receive(file, damaged, 7);
    file.setLevel(1);
    EXPECT_EQ(file.getFileType(), CFileOperBase::kRejectedFile);
    int size = 0;
    std::uint8_t* entry = nullptr;
    EXPECT_FALSE(file.getTriggerBuffer(size, entry));

    // Bytes beyond what the header declared.
    std::vector<std::uint8_t> longer = image;
    longer.resize(image.size() + 64);
    CTLFileOper tooLong;
    tooLong.open(1);
    EXPECT_EQ(tooLong.write(reinterpret_cast<const char*>(longer.data()), static_cast<int>(image.size())),
              static_cast<int>(image.size()));
    // 64 bytes past the declared total are still accepted; the next single byte is refused with
    // -1.
    EXPECT_EQ(tooLong.write(reinterpret_cast<const char*>(longer.data()), 64), 64);
    EXPECT_EQ(tooLong.write(reinterpret_cast<const char*>(longer.data()), 1), -1);
    EXPECT_THAT(Log(), HasSubstr("try to load a wrong file!"));

    CTLFileOper unknown;
    std::vector<std::uint8_t> foreign = image;
    // Spoils the first letter of the format text, behind the version number.
    foreign[4] = 'X';
    Receive(unknown, foreign, foreign.size());
    EXPECT_EQ(unknown.getFileType(), CFileOperBase::kRejectedFile);
    EXPECT_THAT(Log(), HasSubstr("Unknown file format!"));

    // The first effect files were a raw snapshot: taken whole, with no entries.
    const std::uint32_t oldVersion = CFileOperBase::vIZ_EFF_FileVer1;
    // With the first version in front, the same unknown text no longer leads to a rejection.
    std::memcpy(foreign.data(), &oldVersion, 4);
    CTLFileOper old;
    Receive(old, foreign, 5);
    EXPECT_EQ(old.getFileType(), CFileOperBase::kOldSnapshotFile);
    EXPECT_EQ(old.entryCount(), 0);
}

TEST_F(TimelineStorageTest, AFileThatFindsNoMemoryFailsItsWrite)
{
    CFileOperBase small;
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(small.newBuffer(1, 4000, data, false));
    const std::vector<std::uint8_t> image = Image(small);
    struct Case
    {
        std::vector<std::uint8_t> file;
        const char* name;
    };
    std::vector<std::uint8_t> old = image;
    const std::uint32_t oldVersion = CFileOperBase::vIZ_EFF_FileVer1;
    std::memcpy(old.data(), &oldVersion, 4);
    old[4] = 'X';
    // Long enough that the memory for the snapshot reaches the limit of 900 set below; the
    // container image is well above it.
    old.resize(1000);
    for (const Case& c : {Case{image, "container"}, Case{old, "old snapshot"}}) {
        CFileOperBase file;
        file.open(1);
        failArraysFrom = 900;
        EXPECT_EQ(file.write(reinterpret_cast<const char*>(c.file.data()), static_cast<int>(c.file.size())),
                  -1)
            << c.name;
        failArraysFrom = 0;
        // Memory is back, but a file that has failed once refuses even a single further byte.
        EXPECT_EQ(file.write(reinterpret_cast<const char*>(c.file.data()), 1), -1) << c.name;
        file.close();
        EXPECT_EQ(file.getFileType(), CFileOperBase::kRejectedFile) << c.name;
        EXPECT_FALSE(file.isEntryExist(1)) << c.name;
    }
    EXPECT_THAT(Log(), HasSubstr("out of memory for a received file"));

    // A block that finds no memory fails its entry, and a save that misses the entry never makes a file.
    for (const int first : {0, 10}) {
        CFileOperBase file;
        if (first != 0) {
            ASSERT_TRUE(file.newBuffer(1, first, data, false));
        }
        failArraysFrom = 900;
        EXPECT_FALSE(file.newBuffer(2, 7000, data, false)) << first;
        failArraysFrom = 0;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(file.getSize()));
        // The buffer is large enough and memory is available again, so the refusal comes from the
        // entry that was lost earlier.
        EXPECT_FALSE(file.saveToBuffer(static_cast<int>(out.size()), out.data())) << first;
    }
    EXPECT_THAT(Log(), HasSubstr("in newBuffer():\n   out of memory in CFileOperBase::newBuffer 2"));
    EXPECT_THAT(Log(), HasSubstr("in newBuffer():\n   out of memory\n"));
    EXPECT_THAT(Log(), HasSubstr("Internal error!"));

    // An image handed over whole fares alike.
    CFileOperBase whole;
    std::vector<std::uint8_t> copy = image;
    failArraysFrom = 900;
    // The length passed leaves out the 36 bytes of the header, although the pointer is to the
    // start of the header.
    whole.loadFromBuffer(static_cast<int>(copy.size()) - 36, copy.data());
    failArraysFrom = 0;
    EXPECT_EQ(whole.getFileType(), CFileOperBase::kRejectedFile);
    EXPECT_FALSE(whole.isEntryExist(1));
}

// The raw image travels through a file and back; a damaged file changes nothing.
TEST_F(TimelineStorageTest, TheImageGoesToAFileAndComesBack)
{
    for (const auto& [time, size] : {std::pair{0.0, 1.0F}, {300.0, 7.0F}}) {
        CTLTime at(time);
        source.SetSize(size);
        levels[0]->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    }
    CTLFileOper saved;
    Save(saved);
    const std::vector<std::uint8_t> image = Image(saved);
    ASSERT_TRUE(saved.saveToFile("/ramdisk/effect.raw"));
    // No temporary file may be left behind once the save has succeeded.
    EXPECT_FALSE(os::fileExists("/ramdisk/effect.raw.tmp"));
    const std::optional<std::string> file = os::readFile("/ramdisk/effect.raw");
    ASSERT_TRUE(file);
    EXPECT_EQ(std::vector<std::uint8_t>(file->begin(), file->end()), image);

    CTLFileOper loaded;
    ASSERT_TRUE(loaded.loadFromFile("/ramdisk/effect.raw"));
    EXPECT_EQ(Image(loaded), image);
    Load(loaded);
    EXPECT_EQ(loaded.getErrorCode(), 0);
    EXPECT_EQ(levels[1]->effect(kEffect).line().keyframes().size(), 2U);

    // Cut short, not a container at all, or missing: refused, and the container keeps what it had.
    for (const std::string& bad :
         {file->substr(0, file->size() - 5), std::string(file->size(), 'x'), file->substr(0, 20)}) {
        ASSERT_EQ(os::writeFile("/ramdisk/bad.raw", bad), os::OK);
        EXPECT_FALSE(loaded.loadFromFile("/ramdisk/bad.raw")) << bad.size();
        // Checked after every refusal: a bad file must not replace or empty what was loaded
        // before.
        EXPECT_EQ(Image(loaded), image);
    }
    EXPECT_FALSE(loaded.loadFromFile("/ramdisk/none.raw"));
    EXPECT_FALSE(saved.saveToFile("/nodrive/effect.raw"));
    EXPECT_THAT(Log(), HasSubstr("cannot write /nodrive/effect.raw"));
}

TEST_F(TimelineStorageTest, EntriesFillBlocksAndAnOversizedOneSpoilsTheImage)
{
    CFileOperBase file;
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(file.newBuffer(1, 5990, data, false));  // 6,002 with its head: a block of its own size
    ASSERT_TRUE(file.newBuffer(2, 0, data, false));
    ASSERT_TRUE(file.newBuffer(3, 100, data, false));
    EXPECT_TRUE(file.isEntryExist(2));
    int size = -1;
    EXPECT_TRUE(file.getBuffer(3, size, data));
    EXPECT_EQ(size, 100);
    // The header takes 36 bytes and every entry adds a head of 12: 5990 + 12, 0 + 12 and 100 + 12,
    // which makes 6,162 in all.
    EXPECT_EQ(file.getSize(), 36 + 6002 + 12 + 112);
    const std::vector<std::uint8_t> image = Image(file);
    CFileOperBase back;
    Receive(back, image, 3);
    EXPECT_EQ(back.entryCount(), 3);
    // An empty entry is found and reports size 0, which is different from an entry that does not
    // exist.
    EXPECT_TRUE(back.getBuffer(2, size, data));
    EXPECT_EQ(size, 0);

    CFileOperBase big;
    // The entry can be made; its size is refused when the image is saved.
    ASSERT_TRUE(big.newBuffer(1, 100001, data, false));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(big.getSize()));
    // One byte short of the image fails for lack of room. The second call has the room and fails
    // because of the entry.
    EXPECT_FALSE(big.saveToBuffer(static_cast<int>(out.size()) - 1, out.data()));
    EXPECT_FALSE(big.saveToBuffer(static_cast<int>(out.size()), out.data()));
    EXPECT_THAT(Log(), HasSubstr("Entry too big!"));

    CTLFileOper reuse;
    reuse.setLevel(6);
    std::uint8_t* first = nullptr;
    std::uint8_t* second = nullptr;
    ASSERT_TRUE(reuse.newKeyframeBuffer(10, first));
    reuse.setLevel(8);
    ASSERT_TRUE(reuse.newKeyframeBuffer(10, second));
    // Levels 6 and 8 come to the same keyframe entry, so asking again for the same size hands back
    // the same bytes and does not add an entry.
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace mixer::test_tl
