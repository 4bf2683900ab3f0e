// The memory object's keywords: its catalogue, record, limits, fader and waits, the select, the define memo
// and the edit counts.
#include "memo_fixture.h"

#include <bit>

namespace mixer::test_memo_object {
namespace {

// The names come back as PP_MEMO, the three ME memories and DEF_APP_MEMO, so code that takes a
// memory by its place in the catalogue depends on the order in which they are made.
TEST_F(MemoTest, TheFiveMemoriesAreCataloguedInTheOrderOfCreation)
{
    std::vector<std::string> names;
    for (const CMemo* each : CMemo::Catalogue()) {
        names.emplace_back(each->GetName());
    }
    EXPECT_THAT(names, ElementsAre("PP_MEMO", "ME1_MEMO", "ME2_MEMO", "ME3_MEMO", "DEF_APP_MEMO"));
    // A lookup needs the whole address: the last entry is found under the application's cd and co,
    // while kMemoCo, which is a good co for a bank, finds nothing under CD_HALF_ME.
    EXPECT_EQ(CMemo::GetMemo(CD_APP_MEMO, kAppMemoCo), CMemo::Catalogue().back());
    EXPECT_EQ(CMemo::GetMemo(CD_HALF_ME, kMemoCo), nullptr);
}

TEST_F(MemoTest, TheFolderNameLeavesRoomForAFileAndTheClockRateIsTheStandards)
{
    // The name takes 17 characters and a terminator, which 32 bytes hold with space for a file
    // name behind it. Eight bytes cannot take it, so the call answers -1, as it does for a span of
    // no length.
    std::array<char, 32> folder{};
    EXPECT_EQ(memo->GetDirectoryName(folder), 0);
    EXPECT_STREQ(folder.data(), "/flash3/tmem_me1/");
    std::array<char, 8> tooShort{};
    EXPECT_EQ(memo->GetDirectoryName(tooShort), -1);
    EXPECT_EQ(memo->GetDirectoryName({}), -1);
    EXPECT_EQ(CMemo::GetClockRateFromEnv(), 50);
    EXPECT_EQ(CMemo::GetDropFrameFromEnv(), 0);
}

TEST_F(MemoTest, KeywordZeroAnswersTheHeadAndTheTailOfTheRecord)
{
    // The fields are written straight into the record and read back through the panel. Four bytes
    // stand before the image in the answer, hence the subspan(4). The register index is the
    // image's first byte, and the duration's first field is the first byte of the tail.
    Record().effectDuration = TBinaryTime(1, 2, 3, 4);
    Record().vtrCtl.autoCue = 1;
    Record().pgmRegisterIndex = 9;
    const Bytes answer = panel->Read<Bytes>(kNull);
    ASSERT_EQ(answer.size(), 4 + TMemo::kImageSize);
    const ByteSpan image = ByteSpan(answer).subspan(4);
    EXPECT_TRUE(std::ranges::equal(image.first(TMemo::kHeadSize), Record().Head()));
    EXPECT_TRUE(std::ranges::equal(image.subspan(TMemo::kHeadSize), Record().Tail()));
    EXPECT_EQ(image[0], 9);
    EXPECT_EQ(image[TMemo::kHeadSize], 1) << "the effect duration begins the tail";
}

TEST_F(MemoTest, KeywordsBeyondTheTableAreRefusedAndTheDeviceKeywordsReachTheDevicePart)
{
    panel->Set(Target{kMe1Memo, 80}, 1);
    ExpectError("memo - keyword not supported");

    const Bytes state = panel->Read<Bytes>(kVtrState);
    ASSERT_EQ(state.size(), TVtrCtlOperational::kVtrStateSize);
    EXPECT_EQ(state[51 - 30], 1) << "a memory is always connected";

    // Neither case is an error: a keyword without a check of its own answers CHK_NONE, and a read
    // of the trajectory gives an empty list of answers.
    EXPECT_EQ(Check(static_cast<MemoKeyword>(14)), CHK_NONE);
    EXPECT_TRUE(panel->ReadAll(Target{kMe1Memo, MemoKeyword::Trajectory}).empty());
}

TEST_F(MemoTest, BothFaderKeywordsMoveTheOneLever)
{
    // Each keyword writes once and the other reads, so a position kept separately for either of
    // them would show up here.
    panel->Set(kDeviceTBar, I16(0x5000));
    EXPECT_EQ(panel->Read<std::int16_t>(kTBar), 0x5000);
    panel->Set(kTBar, I16(0x7FFF));
    EXPECT_EQ(panel->Read<std::int16_t>(kDeviceTBar), 0x7FFF);
    EXPECT_EQ(Record().tBarDirection, 0) << "resting at the far end, the next fade runs back";
    // The direction turns at both ends: 0 once the lever rests at 0x7FFF, and 1 again once it is
    // back at 0.
    panel->Set(kTBar, I16(0));
    EXPECT_EQ(Record().tBarDirection, 1);
}

TEST_F(MemoTest, PlayParametersKeepTheirLimits)
{
    // The two limits behave differently. The tension wraps, so 2047 plus 1 gives -2048, while the
    // auto time stops, so 9999 plus 1 remains 9999.
    panel->Set(kTension, I16(2047));
    panel->Increment(kTension, I16(1));
    EXPECT_EQ(panel->Read<std::int16_t>(kTension), -2048);

    panel->Set(kAutoTime, I16(9999));
    panel->Increment(kAutoTime, I16(1));
    EXPECT_EQ(panel->Read<std::int16_t>(kAutoTime), 9999);

    // Written past the keyword, 20000 escapes the keyword's limit and is left to the check. With
    // init it puts in the default of one second in frames, which is 25 at 50 fields per second,
    // and says so with CHK_INIT_OK.
    Record().autoTime = 20000;
    EXPECT_EQ(Check(MemoKeyword::AutoTime, true), CHK_INIT_OK);
    EXPECT_EQ(Record().autoTime.Get(), TBinaryTime::FieldsPerSecond() / 2);

    // An impossible countdown goes whatever the check may do; a possible one stays.
    for (const bool init : {false, true}) {
        // 12000 is set to 0 and 17 is kept, and the result is CHK_OK in both cases, so the return
        // value does not tell a caller that the countdown was cleared.
        Record().countdown = 12000;
        EXPECT_EQ(Check(MemoKeyword::Countdown, init), CHK_OK);
        EXPECT_EQ(Record().countdown.Get(), 0) << init;
        Record().countdown = 17;
        EXPECT_EQ(Check(MemoKeyword::Countdown, init), CHK_OK);
        EXPECT_EQ(Record().countdown.Get(), 17) << init;
    }
}

// A new frame's auto time is one second of the standard that it runs, though the start checks it before it
// drives a standard. While no panel has set it, it follows the standard; a time that a panel set stays.
TEST_F(MemoTest, TheDefaultAutoTimeIsOneSecondOfTheStandardThatRuns)
{
    // The auto time counts frames of two fields, so one second is 25 at 50 fields and 30 at 60.
    // The assertion pins the standard, since the numbers below depend on it.
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 50);
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 25) << "625 lines on a new root";
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 60);
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 30);

    // The panel sets the very value that the default has at this moment. A frame that compared
    // values would take it for the default and go back to 25 with the 625 lines; it has to
    // remember that a panel set it.
    panel->Set(kAutoTime, std::uint16_t{30});
    os::sim::Main().SetReference(os::sim::Reference::Lines625);
    RunSeconds(2);
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 50);
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 30) << "set by a panel";
    // The restart must bring back the time as one that a panel set, or the 50 fields that run now
    // would make it 25.
    Restart();
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 30);
}

TEST_F(MemoTest, AnOperationModeThatIsNoModeStops)
{
    // The check repairs the mode in the record and still answers CHK_OK, so the record has to be
    // looked at to see the change.
    Record().operationMode = 9;
    EXPECT_EQ(Check(MemoKeyword::Operation), CHK_OK);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);

    // Every register is empty: a start changes nothing.
    panel->Set(kOperation, OP_MODE_CUT);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    panel->Set(kOperation, OP_MODE_AUTO);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
}

TEST_F(MemoTest, AWaitIsReportedAndAContinueForTheUserAloneLeavesAGpiWait)
{
    // The second argument of DoWait is read by the kind of wait: here it is the number of the GPI.
    // In the answer that number is the last byte, behind the kind and four bytes of time.
    Locked([&] { memo->DoWait(WAIT_GPI, 5); });
    EXPECT_EQ(Record().waitStatus, WAIT_STATE_WAITING);
    EXPECT_EQ(panel->Read<Bytes>(kPause), (Bytes{WAIT_GPI, 0, 0, 0, 0, 5}));

    // The second value, 1, limits the continue to a wait for the user, so the GPI wait must still
    // stand after the two fields.
    panel->Set(kPause, 0, 1);
    RunFields(2);
    EXPECT_EQ(Record().waitForWhat, WAIT_GPI);
    // The trigger's co is compared with the awaited 5 and its cd is ignored: co 6 leaves the wait
    // alone, and co 5 ends it although its cd is another one. The end also gives the GPI number
    // back to kNoGpi.
    Trigger(SystemEvent::GpiTriggered, _TCmdDestObj{0x15, 6});
    EXPECT_EQ(Record().waitForWhat, WAIT_GPI) << "another GPI";
    Trigger(SystemEvent::GpiTriggered, _TCmdDestObj{0x77, 5});
    EXPECT_EQ(Record().waitForWhat, WAIT_CONTINUE) << "only the co counts";
    EXPECT_EQ(Record().waitGpi, kNoGpi);

    // For a timed wait the argument counts frames and the record holds fields, so 25 becomes 50.
    Locked([&] { memo->DoWait(WAIT_TIME, 25); });
    EXPECT_EQ(Record().waitTimecode.Fields(), 50U);
    // Without the second value the continue ends a timed wait as well. Only two of the 50 fields
    // have passed, so the memory runs because of the continue and not because the time is over.
    panel->Set(kPause, 0);
    RunFields(2);
    EXPECT_EQ(Record().waitStatus, WAIT_STATE_RUNNING);
}

// A wait for a time of day or a timecode holds the time that its element waits for, which the element hands
// over in its BCD form; the answer carries that time in BCD once, as every time that a panel reads.
TEST_F(MemoTest, AWaitForATimeOfDayOrATimecodeIsReportedWithItsTimeInBcdOnce)
{
    // The last argument is in fields: 21 fields are 10 frames and one odd field. The answer
    // therefore ends in 0x10, and the seconds, 0x12, become 0x92 with bit 7 set. A second
    // conversion would take 0x23 for 35 and answer 0x35.
    const TBinaryTime time(23, 45, 12, 21);
    const auto bcd = std::bit_cast<std::uint32_t>(time.ToBcd());
    for (const std::uint8_t kind : {WAIT_TIME_OF_DAY, WAIT_TIMECODE}) {
        SCOPED_TRACE(int{kind});
        Locked([&] { memo->DoWait(kind, bcd); });
        EXPECT_EQ(Record().waitTimecode, time);
        EXPECT_EQ(panel->Read<Bytes>(kPause), (Bytes{kind, 0x23, 0x45, 0x92, 0x10, kNoGpi}))
            << "the odd field in bit 7 of the seconds";
        // The wait is ended before the next kind begins, so that the second pass does not start
        // inside the wait of the first.
        Locked([&] { memo->DoWait(WAIT_CONTINUE, 0); });
    }
}

TEST_F(MemoTest, ProgramAndPresetSwapOrFollow)
{
    // Both registers are selected afresh before each call, so a result does not depend on the one
    // before it.
    const auto set = [&](int program, int preset, int take, int keep) {
        Locked([&] {
            memo->Select(CMemo::MEMO_PROGRAM, static_cast<std::uint8_t>(program));
            memo->Select(CMemo::MEMO_PRESET, static_cast<std::uint8_t>(preset));
            memo->ProgramPreset(take, keep);
        });
        return std::pair<int, int>{Record().pgmRegisterIndex, Record().prstRegisterIndex};
    };
    // Starting from 3 and 7, (1, 0) exchanges the two, (1, -1) gives the program the preset's 7
    // and leaves the preset, and (-1, 0) gives the preset the program's 3 and leaves the program.
    EXPECT_EQ(set(3, 7, 1, 0), (std::pair{7, 3}));
    EXPECT_EQ(set(3, 7, 1, -1), (std::pair{7, 7}));
    EXPECT_EQ(set(3, 7, -1, 0), (std::pair{3, 3}));
}

TEST_F(MemoTest, ASelectNamesARegisterByNumberOrByNameAndIsAnsweredForBothSides)
{
    // Selects wait for the dominant field of the application's setting.
    panel->Set(kSelect, CMemo::MEMO_PRESET, 42);
    RunFields(2);
    EXPECT_EQ(Record().prstRegisterIndex, 42);
    const std::vector<Bytes> answers = panel->ReadAll(kSelect);
    // Each answer is a side and its register, with the program as side 0 and the preset as side 1.
    // A read gives both, while the feedback for the select carries just the side that changed.
    EXPECT_THAT(answers, ElementsAre(Bytes{0, 0}, Bytes{1, 42}));
    EXPECT_EQ(panel->Feedback<Bytes>(kSelect), (Bytes{1, 42}));

    // The index 0xFF sends the search to the name that follows instead of to a register number.
    panel->Set(kSelect, CMemo::MEMO_PRESET, 0xFF, "");
    RunFields(2);
    EXPECT_EQ(Record().prstRegisterIndex, 0) << "every long name is empty, and the lowest wins";

    // Side 2 is neither program nor preset, and the name sent after it belongs to no register.
    // Both messages end in the same error text.
    panel->Set(kSelect, 2, 5);
    RunFields(2);
    ExpectError("memo - parse select msg error");
    panel->Set(kSelect, CMemo::MEMO_PRESET, 0xFF, "NONE");
    RunFields(2);
    ExpectError("memo - parse select msg error");
    // The extra fields give a refused select time to arrive late, so the unchanged 0 shows that
    // nothing was left pending.
    RunFields(5);
    EXPECT_EQ(Record().prstRegisterIndex, 0);
}

TEST_F(MemoTest, TheDirectoryEntryOfAnEmptyRegisterHasBlankNames)
{
    const std::vector<Bytes> answers = panel->ReadAll(kDir, 7);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], test::Pack(7, REG_TYPE_EMPTY, "    ", "        ", "", "", test::U32(0), 0));
    // Registers run from 0 to 99, so 100 is the first number that the directory refuses.
    panel->ReadAll(kDir, 100);
    ExpectError("memo - parse directory msg error");
}

class DefineMemoTest : public MemoTest
{
protected:
    // Writes the list straight into the record, each object not included. The co runs from 1 to
    // 0x30 and then starts again, so a list longer than 48 holds addresses twice: entry 292 has co
    // 5, as 292 % 48 is 4.
    void Fill(int count, std::uint8_t cd = 0x10)
    {
        for (int n = 0; n < count; ++n) {
            Record().defineMemo[static_cast<std::size_t>(n)] = {cd, static_cast<std::uint8_t>(n % 0x30 + 1),
                                                                0};
        }
        Record().numDefineMemoObjects = static_cast<std::uint16_t>(count);
    }
};

TEST_F(DefineMemoTest, ABanksMiscObjectFollowsItsTransitionAndTheRebuildSaysSo)
{
    constexpr std::uint8_t kTransi = 0x08;
    constexpr std::uint8_t kMeMisc = 0x40;
    // Bank 1's two entries disagree. The rebuild reports this and lets the transition decide, so
    // the misc object goes from 0 to 1; bank 1's bit in the group word, 1 << 1, is then set as
    // well.
    Record().defineMemo[0] = {1, kTransi, 1};
    Record().defineMemo[1] = {1, kMeMisc, 0};
    Record().numDefineMemoObjects = 2;
    Locked([this] { memo->InitDefineMemoTree(); });
    ExpectError("in CMemo::InitDefineMemoTree. TRANSI and ME_MISC not synced.");
    EXPECT_EQ(Record().defineMemo[1].included, 1);
    EXPECT_EQ(Record().DefineMemoGrp & 0x02, 0x02);
    // Once they agree the rebuild is quiet.
    Locked([this] { memo->InitDefineMemoTree(); });
}

TEST_F(DefineMemoTest, TheListIsAnsweredInChunksBehindTheGroupBits)
{
    // The 293 objects and 8 groups make 301 entries of three bytes, one more than the 300 that a
    // chunk takes. The first chunk carries 292 objects and then the groups, and the second carries
    // the object left over.
    Fill(293);
    Record().DefineMemoGrp = 0x02;
    const std::vector<Bytes> answers = panel->Ask({ArgClass::Read, kDefineMemo, {}}, kWholeDefineMemo);
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[0].size(), 2 + 300 * 3U);
    EXPECT_EQ(answers[0][0] | answers[0][1] << 8, 300);
    const Bytes groups(answers[0].end() - 24, answers[0].end());
    // A group entry is 0x24, the group's number and whether it is included, so the word 0x02 gives
    // group 0 off and group 1 on.
    EXPECT_EQ((Bytes{groups.begin(), groups.begin() + 6}), (Bytes{0x24, 0, 0, 0x24, 1, 1}));
    // The count word is 0x8001, low byte first: one entry, with bit 15 set on the closing chunk.
    // The first chunk's plain 300 has that bit clear.
    EXPECT_EQ(answers[1], (Bytes{0x01, 0x80, 0x10, 293 % 0x30, 0}));
}

TEST_F(DefineMemoTest, AWholeBankOrEverythingIsIncludedAtOnce)
{
    Fill(3, 0x10);
    // A bank's transition and its misc object go together.
    Record().defineMemo[3] = {1, 0x08, 0};
    Record().defineMemo[4] = {1, 0x40, 0};
    // Fill left the count at 3. Without the 5, the two bank entries would lie behind the end of
    // the list and no set would reach them.
    Record().numDefineMemoObjects = 5;
    // 0xFF in both places takes in the whole list, and 0xFF for the co alone, as below, takes in
    // one bank and its group bit.
    panel->Set(kDefineMemo, 0xFF, 0xFF, 1);
    EXPECT_EQ(Record().defineMemo[0].included, 1);
    EXPECT_EQ(Record().defineMemo[3].included, 1);

    panel->Set(kDefineMemo, 1, 0xFF, 0);
    EXPECT_EQ(Record().defineMemo[3].included, 0);
    EXPECT_EQ(Record().defineMemo[0].included, 1);
    EXPECT_EQ(Record().DefineMemoGrp & 0x02, 0);
    panel->Set(kDefineMemo, 1, 0xFF, 1);
    EXPECT_EQ(Record().DefineMemoGrp & 0x02, 0x02);

    // A full address changes one entry. Fill gave entry 1 the co 2, so that entry goes out while
    // entry 2 stays included from the first set.
    panel->Set(kDefineMemo, 0x10, 0x02, 0);
    EXPECT_EQ(Record().defineMemo[1].included, 0);
    EXPECT_EQ(Record().defineMemo[2].included, 1);
}

// The group bits say what the list includes: the miscellaneous groups as much as the banks.
TEST_F(DefineMemoTest, TheGroupBitsFollowTheListForTheMiscellaneousGroupsToo)
{
    constexpr std::uint8_t kGroups = 0x24;
    constexpr std::uint8_t kMiscIntCo = 4;
    constexpr std::uint8_t kMiscExtCo = 5;
    constexpr std::uint8_t kMiscBits = 0x30;
    // A group's bit is 1 shifted by its co: 4 gives 0x10 and 5 gives 0x20, together 0x30.
    panel->Set(kDefineMemo, kGroups, kMiscIntCo, 1);
    panel->Set(kDefineMemo, kGroups, kMiscExtCo, 1);
    ASSERT_EQ(Record().DefineMemoGrp & kMiscBits, kMiscBits);
    panel->Set(kDefineMemo, 0xFF, 0xFF, 0);
    EXPECT_EQ(Record().DefineMemoGrp, 0) << "nothing is included";
    panel->Set(kDefineMemo, kGroups, kMiscIntCo, 1);
    EXPECT_EQ(Record().DefineMemoGrp, 0x10);
}

// A message cut short is reported under the name of its parser, with the field it lacks.
TEST_F(DefineMemoTest, AShortMessageIsReportedUnderItsParser)
{
    struct Row
    {
        MemoKeyword keyword;
        ArgClass argClass;
        Bytes value;
        const char* report;
    };
    // Each value ends just before the field that its report names. In the second row the string
    // claims five characters and brings one.
    const Row rows[] = {
        {MemoKeyword::DefineMemo,
         ArgClass::Absolute,
         {1, 0x08},
         "in ParseDefineMemoMsg():\n   can't parse TByte action in ParseDefineMemoMsg."},
        {MemoKeyword::Select,
         ArgClass::Absolute,
         {1, 0xFF, 5, 'A'},
         "in ParseSelectMsg():\n   can't parse String name in ParseSelectMsg."},
        {MemoKeyword::Select,
         ArgClass::Absolute,
         {1},
         "in ParseSelectMsg():\n   can't parse TByte index in ParseSelectMsg."},
        {MemoKeyword::Select,
         ArgClass::Absolute,
         {},
         "in ParseSelectMsg():\n   can't parse TByte destination in ParseSelectMsg."},
        {MemoKeyword::StoreSnapshot,
         ArgClass::Event,
         {5, 0xFE},
         "in ParseStoreRecallMsg():\n   can't parse TByte co in ParseStoreRecallMsg."},
    };
    for (const Row& row : rows) {
        panel->SendRun({{row.argClass, Target{kMe1Memo, row.keyword}, row.value}});
        RunFields(2);
        // The errors are taken for each row, so that the front of the list is this row's report
        // and not one from an earlier row.
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_FALSE(errors.empty()) << row.report;
        EXPECT_THAT(errors.front(), testing::HasSubstr(row.report));
    }
}

TEST_F(DefineMemoTest, ACountBeyondTheListIsReportedAndTakenAsEmpty)
{
    // The count is written past the keywords, as a damaged record would hold it. The set must
    // notice it before walking the list, since the walk would otherwise go on behind the last
    // valid entry.
    Record().numDefineMemoObjects = 761;
    panel->Set(kDefineMemo, 0xFF, 0xFF, 1);
    ExpectError("numDefineMemoObjects <= MAX_VIDEO_OBJECTS");
    EXPECT_EQ(Record().numDefineMemoObjects.Get(), 0);
    EXPECT_TRUE(panel->Ask({ArgClass::Read, kDefineMemo, {}}, kWholeDefineMemo).empty());

    Fill(2);
    // With init the check empties even a list whose count of 2 is in range.
    EXPECT_EQ(Check(MemoKeyword::WholeDefineMemo, true), CHK_INIT_OK);
    EXPECT_EQ(Record().numDefineMemoObjects.Get(), 0);
}

TEST_F(MemoTest, TheRegisterListIsServedAndCannotBeWritten)
{
    test::TftpPeer client;
    const std::optional<std::string> file = client.Get("reglst.bin");
    ASSERT_TRUE(file.has_value());
    ASSERT_GE(file->size(), 115200U);
    // The body is cut from the end, so the test does not depend on the header's length. It holds 6
    // slots of 19200 bytes, each with 100 entries of 192.
    const std::string body = file->substr(file->size() - 115200);
    // Slot 1 is ME1's; its entry 7 carries its number and blank names.
    const std::size_t entry = 1 * 19200 + 7 * 192;
    EXPECT_EQ(body[entry], 7);
    EXPECT_EQ(body.substr(entry + 4, 5), std::string("    \0", 5));
    EXPECT_NE(file->find("TMEM_REGLST_MF"), std::string::npos);

    // The refused write must also leave the content alone, which the second Get compares in full.
    EXPECT_FALSE(client.Put("reglst.bin", *file));
    EXPECT_EQ(client.errorText, "the register list is read only");
    EXPECT_EQ(client.Get("reglst.bin"), file);

    // The list's name is published alone: a name that begins like it is no file of the frame's.
    for (const char* name : {"reglst", "reglst.b", "reglst.bin2", "/flash/reglst"}) {
        EXPECT_FALSE(client.Put(name, "stray")) << name;
    }
    // A refused name must not have left a file behind in the flash either.
    for (const char* path : {"/flash/reglst", "/flash/reglst.b", "/flash/reglst.bin2"}) {
        EXPECT_FALSE(os::fileExists(path)) << path;
    }
}

TEST_F(MemoTest, TheEditCountsAndTimesAreSetReadAndClearedByTheirChecks)
{
    constexpr Target kTotalObjects{kMe1Memo, MemoKeyword::TotalObjects};
    constexpr Target kCursorTime{kMe1Memo, MemoKeyword::CursorTime};
    constexpr Target kView{kMe1Memo, MemoKeyword::View};
    constexpr Target kTotalTime{kMe1Memo, MemoKeyword::TotalTime};
    panel->Set(kTotalObjects, std::uint16_t{12});
    RunFields(2);
    EXPECT_EQ(Record().numSeqObjects.Get(), 12);
    EXPECT_EQ(panel->Read<std::uint16_t>(kTotalObjects), 12);
    // 10000 is one above the range. The test leaves open whether the set is refused or limited,
    // and asks just that the count stays at 9999 or below.
    panel->Set(kTotalObjects, std::uint16_t{10000});
    RunFields(2);
    EXPECT_LE(Record().numSeqObjects.Get(), 9999) << "the count keeps its range";

    // The bytes are hours, minutes, seconds and frames. They return unchanged, and the total time,
    // copied from the cursor's inside the record, answers in the same form.
    panel->Set(kCursorTime, Bytes{0x00, 0x00, 0x02, 0x05});
    RunFields(2);
    EXPECT_THAT(panel->Read<Bytes>(kCursorTime), ElementsAre(0x00, 0x00, 0x02, 0x05));
    Record().totalTimecode = Record().cursorTimecode;
    EXPECT_THAT(panel->Read<Bytes>(kTotalTime), ElementsAre(0x00, 0x00, 0x02, 0x05));
    panel->Set(kView, std::uint8_t{0});
    RunFields(2);
    EXPECT_EQ(Record().show, 0);

    // These checks do not judge the value: they set the count and both times to 0 even when they
    // are in range, and answer CHK_OK. The view goes back to 1 in the check with init.
    EXPECT_EQ(Check(MemoKeyword::TotalObjects), CHK_OK);
    EXPECT_EQ(Record().numSeqObjects.Get(), 0);
    EXPECT_EQ(Check(MemoKeyword::CursorTime), CHK_OK);
    EXPECT_THAT(panel->Read<Bytes>(kCursorTime), ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(Check(MemoKeyword::TotalTime), CHK_OK);
    EXPECT_THAT(panel->Read<Bytes>(kTotalTime), ElementsAre(0, 0, 0, 0));
    Check(MemoKeyword::View, true);
    EXPECT_EQ(Record().show, 1) << "the view's default";
}

}  // namespace
}  // namespace mixer::test_memo_object
