/*
 * Drives the transform effect master of a bank by three routes and checks that they agree: keyword
 * commands from the panel, direct calls made under Locked, and files read or written through the
 * effect devices. The usual path is to set enables or channel values, store them into a numbered
 * slot, let some fields run, and then look at slot headers, levels, console text or files. The
 * slots and the master of a bank are shared state, so the order of the commands within a test
 * matters. Tests that provoke error reports take them up themselves.
 */
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/video/transform/effects/te_old_records.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "support/mixer/frame_test.h"

#include <cstring>
#include <string>

namespace mixer {
namespace {

using TEMasterTest = test::FrameTest;
using Kw = TEMasterKeyword;

// The channels count up from here: 0xA4, used for the priority test, is the channel that the order
// list calls 3.
constexpr std::uint8_t kChannel1 = 0xA1;
constexpr std::uint8_t kSetDefaults = 16;

test::Target Master(std::uint8_t bank, Kw keyword)
{
    return {bank, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

// The bank must have a master, since the result of Find is dereferenced as it is. The tests call
// this inside Locked, so the reference is used while the lock is held.
CTEMaster& TheMaster(std::uint8_t bank)
{
    return *CTEMaster::Find(bank);
}

// The name is a fixed array that a long name can fill without a closing zero. Bounding the length
// by the array size returns such a name whole and never reads past it.
std::string NameOf(const CTEMasterRegHdr& header)
{
    return std::string(header.Name.data(), strnlen(header.Name.data(), header.Name.size()));
}

// Reads the size from the state record of the level itself, not through the panel, so it shows
// what a recall really put there. The bank and object must name a level of this type.
float SizeOf(std::uint8_t bank, std::uint8_t co)
{
    auto* level = CDataBase::GetInstance()->GetVideoObject({bank, co}).TryAs<CTECommonVidObj>();
    return level->StateRecord().mBasic.mSize;
}

TEST(TEMasterNames, EffectFileNamesAndNumbers)
{
    // A leading directory is skipped, and ALL in either case is number 104. A letter or a sign in
    // any of the three digit places gives -1, and so does 123, which is well formed but names no
    // slot.
    const std::pair<const char*, int> names[] = {
        {"eff012.qte", 12},  {"0/eff012.qte", 12}, {"eff099.qte", 99},  {"effALL.qte", 104},
        {"effall.qte", 104}, {"eff123.qte", -1},   {"effX12.qte", -1},  {"eff0a1.qte", -1},
        {"eff0-1.qte", -1},  {"e.q", -1},          {"3/eff000.qte", 0},
    };
    for (const auto& [name, number] : names) {
        EXPECT_EQ(CTEMaster::convertTEFileNameToEffectNum(name), number) << name;
    }
    std::array<char, 16> buffer{};
    // The name is ten characters long, so 11 bytes with the closing zero are the least that will
    // do. With 10 bytes the answer is 0 and the buffer is left as an empty string, not as a
    // shortened name.
    EXPECT_EQ(CTEMaster::convertTEEffectNumToFileName(5, buffer.data(), 11), 10);
    EXPECT_STREQ(buffer.data(), "eff005.qte");
    EXPECT_EQ(CTEMaster::convertTEEffectNumToFileName(5, buffer.data(), 10), 0);
    EXPECT_STREQ(buffer.data(), "");
    CTEMaster::convertTEEffectNumToFileName(104, buffer.data(), 16);
    EXPECT_STREQ(buffer.data(), "effALL.qte");
    // 100 lies between the numbered effect files and the special 104, and has no file name, so the
    // length is 0.
    EXPECT_EQ(CTEMaster::convertTEEffectNumToFileName(100, buffer.data(), 16), 0);
}

TEST(TEMasterRecords, HeaderResetKeepsItsNumberAndOldRecordsHaveTheirSizes)
{
    CTEMasterRegHdr header;
    header.RegNum = 7;
    std::strcpy(header.Name.data(), "wipe in");
    header.Lock = 1;
    header.Enables = 3;
    // The number passed equals RegNum. The enables do not go to zero but to 0x00FF, which is the
    // four channel bits and the four global bits together.
    EXPECT_TRUE(header.reset(7));
    EXPECT_TRUE(header.hasResetName());
    EXPECT_EQ(header.Name[2], 'p');  // the tail of the name stays
    EXPECT_EQ(header.Lock, 0);
    EXPECT_EQ(header.Enables, 0x00FF);
    EXPECT_EQ(header.UsePriorities, 1);

    // Covers three kinds of conversion: plain values are carried over, the first old flag arrives
    // as mCropOn, and the path type, which is not set here, comes out as the factory type.
    old_CTEChannelWBDataAll old;
    old.mBasic.mSize = 2.0F;
    old.mBasic.mLocate = {1.0F, 2.0F, 3.0F, 9.0F};
    old.mKeyer.mFlags[0] = 1;
    old.mKeyer.mFrameParams.mSkewX = 0.5F;
    CTEChannelWBDataAll converted;
    copyOldChAllToNewChAll(converted, old);
    EXPECT_EQ(converted.mBasic.mSize, 2.0F);
    EXPECT_EQ(converted.mBasic.mLocate[2], 3.0F);
    EXPECT_EQ(converted.mKeyer.mCropOn, 1);
    EXPECT_EQ(converted.mKeyer.mFrameParams.mSkewX, 0.5F);
    EXPECT_EQ(converted.mBasic.mLocatePath.mPathType, CTLPathTCB::kFactoryPathType);
}

TEST_F(TEMasterTest, DelegationShrinksToTheMaskAndGlobalsGoTogether)
{
    Locked([] {
        CTEMaster& master = TheMaster(Cd::ME1);
        // A mask with all eight bits takes nothing away and the call answers false. 0x0003 removes
        // channels 3 and 4 and the call answers true.
        EXPECT_FALSE(master.constrainDelegateMask(0x00FF));
        EXPECT_TRUE(master.constrainDelegateMask(0x0003));
        // The low four bits follow the mask, but the global bits 0x00F0 stay as a group although
        // the mask has none of them: 0x0003 plus 0x00F0 gives 0x00F3.
        EXPECT_EQ(master.GetEditingState().DelegateMask, 0x00F3);
        EXPECT_TRUE(master.isLevelEnabled(Global4));
        EXPECT_TRUE(master.isLevelDelegated(Global1));
        EXPECT_FALSE(master.isLevelDelegated(TEChan3));
    });
    // A global bit sits four places above its channel: 0x0022 is channel 2 (0x0002) with Global2
    // (0x0020), so the pair is accepted unchanged.
    panel->Set(Master(Cd::ME1, Kw::Enable), std::uint16_t{0x0022});
    EXPECT_EQ(panel->Read<std::uint16_t>(Master(Cd::ME1, Kw::Enable)), 0x0022);
    Locked([] {
        CTEMaster& master = TheMaster(Cd::ME1);
        EXPECT_TRUE(master.isLevelEnabled(Global2));
        EXPECT_FALSE(master.isLevelEnabled(Global1));
    });
    // A global bit whose channel is off is dropped.
    panel->Set(Master(Cd::ME1, Kw::Enable), std::uint16_t{0x0041});
    // 0x0041 is channel 1 plus the global of channel 3 (0x0040). Channel 3 (0x0004) is off, so
    // only 0x0001 is left.
    EXPECT_EQ(panel->Read<std::uint16_t>(Master(Cd::ME1, Kw::Enable)), 0x0001);
}

// The master's traces of the transport, from the fifth level on; a timecode locate is also always printed.
TEST_F(TEMasterTest, TransportCommandsAreTracedFromTheFifthLevel)
{
    // Counts occurrences and not just presence, because the locate line is expected once or twice
    // depending on the debug level.
    const auto count = [](const std::string& text, const std::string& line) {
        std::size_t found = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
            ++found;
        }
        return found;
    };
    const std::string locate = "CTEMaster::gotoTimeCode  level=0, timecode=1, 2, 3, 4";
    for (const auto& [level, traced] : {std::pair{5U, true}, std::pair{4U, false}}) {
        // Empties the console before each round, so that the counts below cover this round's
        // commands alone.
        TakeConsole();
        Locked([level] {
            CTEMaster& master = TheMaster(Cd::ME1);
            master.SetDebug(0x10);
            master.SetDebugLevel(level);
            const TBinaryTime timecode(1, 2, 3, 4);
            master.gotoTimeCode(TEMaster, &timecode);
            master.stop(TEMaster);
            master.SetDebugLevel(0);
        });
        const std::string console = TakeConsole();
        EXPECT_EQ(count(console, locate), traced ? 2U : 1U) << level;
        EXPECT_EQ(count(console, "CTEMaster::stop\n"), traced ? 1U : 0U) << level;
    }
}

TEST_F(TEMasterTest, TheHistoryDropsEffectsThatNewerOnesCover)
{
    // Effect 5 is stored with channels 1 and 2, effects 7 and 9 with channel 1 alone. These stored
    // enables decide below which history entries a newer effect covers.
    panel->Set(Master(Cd::ME1, Kw::Enable), std::uint16_t{0x0003});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    panel->Set(Master(Cd::ME1, Kw::Enable), std::uint16_t{0x0001});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{7});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{9});
    RunFields(2);
    Locked([] {
        CTEMaster& master = TheMaster(Cd::ME1);
        // Recalling a hand-made record puts a known history in place whatever the stores above
        // left there. RecallExtra takes raw bytes, hence the copy into an image. 103 fills the
        // places that hold no effect.
        TTEMasterOper record;
        record.mEffectNumber = 5;
        record.mEffectNumHist = {5, 7, 103, 103};
        std::array<std::uint8_t, sizeof record> image{};
        std::memcpy(image.data(), &record, sizeof record);
        master.RecallExtra(image, 0);
        EXPECT_EQ(master.Oper().mEffectNumHist, (std::array<std::uint8_t, 4>{5, 7, 103, 103}));
        // 9 covers 7 (channel 1); 5 still plays channel 2.
        master.saveEffectNumHistory(9);
        EXPECT_EQ(master.Oper().mEffectNumHist, (std::array<std::uint8_t, 4>{9, 5, 103, 103}));
        // 100 means no effect, so it does not enter the history and 9 stays in front.
        master.saveEffectNumHistory(100);
        EXPECT_EQ(master.Oper().mEffectNumHist[0], 9);
    });
}

// The first store of a new frame finds a history that does not begin with the current effect; the console
// says so on a line of its own, so that what follows is not run into it.
TEST_F(TEMasterTest, AHistoryThatDisagreesIsReportedOnALineOfItsOwn)
{
    // Throws away what was printed up to here, so that the line found afterwards comes from the
    // store.
    TakeConsole();
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    EXPECT_THAT(TakeConsole(), testing::HasSubstr("ERROR: mEffectNumHist[0] != mpOper->mEffectNumber\n"));
}

// Memories and state files come from outside: their numbers are kept within the slots.
TEST_F(TEMasterTest, ARecalledRecordKeepsItsNumbersWithinTheSlots)
{
    Locked([] {
        CTEMaster& master = TheMaster(Cd::PP);
        TTEMasterOper record;
        // 150 is no slot. With the current effect out of range the whole history is given up, even
        // the 2 that would be valid by itself.
        record.mEffectNumber = 150;
        record.mEffectNumHist = {150, 120, 2, 255};
        std::array<std::uint8_t, sizeof record> image{};
        std::memcpy(image.data(), &record, sizeof record);
        master.RecallExtra(image, 0);
        EXPECT_EQ(master.Oper().mEffectNumber, kTEDefaultEffect);
        EXPECT_EQ(master.Oper().AutoRun, 1);
        EXPECT_EQ(master.Oper().mEffectNumHist, (std::array<std::uint8_t, 4>{103, 103, 103, 103}));

        // With a valid current effect the record is kept and the entries are judged one by one:
        // 120 and 255 each become 103.
        record.mEffectNumber = 3;
        record.mEffectNumHist = {3, 120, 2, 255};
        std::memcpy(image.data(), &record, sizeof record);
        master.RecallExtra(image, 0);
        EXPECT_EQ(master.Oper().mEffectNumber, 3);
        EXPECT_EQ(master.Oper().mEffectNumHist[1], 103);
        EXPECT_EQ(master.Oper().mEffectNumHist[3], 103);

        // A buffer shorter than the record gets the answer 0. When the record fits, SaveExtra
        // returns its size, as the transition test checks.
        std::array<std::uint8_t, 15> tooSmall{};
        EXPECT_EQ(master.SaveExtra(tooSmall), 0);
    });
}

// The idle value 100 passes the check, so that a restart keeps "no effect".
TEST_F(TEMasterTest, NoEffectSurvivesARestart)
{
    panel->Set(Master(Cd::ME1, Kw::RestoreToDefault), std::uint8_t{0});
    Locked([] {
        // The record stays as its constructor leaves it, so this recall brings the idle state and
        // not a slot.
        TTEMasterOper record;
        std::array<std::uint8_t, sizeof record> image{};
        std::memcpy(image.data(), &record, sizeof record);
        TheMaster(Cd::ME1).RecallExtra(image, 0);
    });
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::RecallRegister)), kTEDefaultEffect);
    Restart();
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::RecallRegister)), kTEDefaultEffect);
}

TEST_F(TEMasterTest, AnEffectTravelsThroughFlashAndTheEffectDevices)
{
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    // 0x0011 is channel 1 with Global1. The same value is expected back after the restart and
    // again on the other bank, which shows that the enables travel with the effect.
    panel->Set(Master(Cd::ME1, Kw::Enable), std::uint16_t{0x0011});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    // The file is looked for only after some fields have run. The finished .qte must then be
    // there, and no .tmp file may be left beside it.
    RunFields(2);
    EXPECT_TRUE(os::fileExists("/flash3/TE_EFF1/eff005.qte"));
    EXPECT_FALSE(os::fileExists("/flash3/TE_EFF1/eff005.tmp"));
    Locked([] { EXPECT_EQ(NameOf(TheMaster(Cd::ME1).EffectInfo(5)), "eff005"); });

    // After the restart the slot can only be filled from flash, and the seconds that follow give
    // the loading time. Header and levels are both checked, as a header alone would not make the
    // effect playable.
    Restart();
    RunSeconds(3);
    Locked([] {
        const CTEMasterRegHdr& header = TheMaster(Cd::ME1).EffectInfo(5);
        EXPECT_EQ(NameOf(header), "eff005");
        EXPECT_EQ(header.Enables, 0x0011);
        EXPECT_FALSE(TheMaster(Cd::ME1).areLevelsEmpty(5));
    });

    // This path is the effect device of the bank, not the flash directory checked above. A read
    // gives the header followed by more data, hence the size larger than one header.
    const std::optional<std::string> file = os::readFile("/TE_EFF1/eff005.qte");
    ASSERT_TRUE(file);
    EXPECT_GT(file->size(), sizeof(CTEMasterRegHdr));
    // The copy goes to the device of the other bank under another number. The slot number follows
    // the file name, 7, while the name inside the header stays as it was, eff005.
    EXPECT_EQ(os::writeFile("/TE_EFF0/eff007.qte", *file), os::OK);
    Locked([] {
        const CTEMasterRegHdr& header = TheMaster(Cd::PP).EffectInfo(7);
        EXPECT_EQ(header.getRegNum(), 7);
        EXPECT_EQ(NameOf(header), "eff005");
        EXPECT_FALSE(TheMaster(Cd::PP).areLevelsEmpty(7));
    });

    // It plays the same on the other bank: the channel takes the stored picture.
    panel->Set({Cd::PP, kChannel1, 2}, std::uint8_t{1}, 0.5F);
    // The size is set to 0.5 first, so that the stored 1.0 can be told from what the channel
    // already had. Without this step the check after the recall would pass even if nothing was
    // recalled.
    EXPECT_EQ(SizeOf(Cd::PP, kChannel1), 0.5F);
    panel->Set(Master(Cd::PP, Kw::RecallRegister), std::uint8_t{7});
    RunFields(4);
    EXPECT_EQ(SizeOf(Cd::PP, kChannel1), 1.0F);
    EXPECT_EQ(panel->Read<std::uint16_t>(Master(Cd::PP, Kw::Enable)), 0x0011);
}

TEST_F(TEMasterTest, ADamagedEffectFileIsRefusedAndChangesNothing)
{
    panel->Set({Cd::PP, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Cd::PP, Kw::Store), std::uint8_t{3});
    RunFields(2);
    const std::optional<std::string> file = os::readFile("/TE_EFF0/eff003.qte");
    ASSERT_TRUE(file);
    std::string damaged = *file;
    // Only the last 20 bytes are cut off, so the file begins like a good one and is short at its
    // tail. The write must fail as a whole, and slot 3 is checked further down for its old
    // content.
    damaged.resize(damaged.size() - 20);
    EXPECT_NE(os::writeFile("/TE_EFF0/eff003.qte", damaged), os::OK);
    // A raw snapshot of the first generation, which brings no entries, neither.
    const std::size_t container = file->find("TE Fileoper") - sizeof(std::uint32_t);
    ASSERT_LT(container, file->size());
    // Keeps everything before the container and puts a zeroed old snapshot in its place, then
    // writes the first-generation version over its first four bytes.
    std::string snapshot = file->substr(0, container) + std::string(sizeof(old_CTESnapshotMem), '\0');
    const std::uint32_t firstVersion = vIZ_EFF_FileVer1;
    std::memcpy(snapshot.data() + container, &firstVersion, sizeof firstVersion);
    EXPECT_NE(os::writeFile("/TE_EFF0/eff003.qte", snapshot), os::OK);
    ExpectError("first-generation snapshot not taken");
    Locked([] {
        // Neither refused write may have touched the slot: the name and the levels from the store
        // are still there.
        EXPECT_EQ(NameOf(TheMaster(Cd::PP).EffectInfo(3)), "eff003");
        EXPECT_FALSE(TheMaster(Cd::PP).areLevelsEmpty(3));
    });
    // The header file and the files of slots beyond 99 are no effects.
    EXPECT_FALSE(os::readFile("/TE_EFF0/effALL.qte"));
    EXPECT_FALSE(os::readFile("/TE_EFF0/eff100.qte"));
    ExpectError("Invalid file name in TEFileDriver::Open(), aborting..");
    ExpectError("spec. filedriver Open() failure!");
}

TEST_F(TEMasterTest, TheHeaderDeviceGivesAllHeadersAndTakesNothingBack)
{
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{2});
    RunFields(2);
    const std::optional<std::string> image = os::readFile("/tl_eff1/headers");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), CTEMaster::kHeaderImageSize);
    CTEMasterRegHdr second;
    // The image holds the headers one after another in slot order, so the header of slot 2 starts
    // two header sizes in.
    std::memcpy(&second, image->data() + 2 * sizeof second, sizeof second);
    EXPECT_EQ(NameOf(second), "eff002");
    // A write of exactly the image size is answered with OK, yet the zeros go nowhere and slot 2
    // keeps its name. One byte more makes the write fail.
    EXPECT_EQ(os::writeFile("/tl_eff1/headers", std::string(image->size(), '\0')), os::OK);
    Locked([] { EXPECT_EQ(NameOf(TheMaster(Cd::ME1).EffectInfo(2)), "eff002"); });
    AllowError("CTLEffHdrFileDriver::Write transfer size is bigger than buffer");
    EXPECT_NE(os::writeFile("/tl_eff1/headers", std::string(image->size() + 1, '\0')), os::OK);
    TakeErrors();
}

TEST_F(TEMasterTest, AnInvalidTriggerIsReportedAndDropped)
{
    Locked([] {
        CTriggerQueue triggers;
        triggers.push(CTriggerData(10.0, 12, kTriggerActionMarker, 3));
        triggers.push(CTriggerData(10.0, 2, kTriggerActionMarker, 150));
        TheMaster(Cd::PP).processTriggers(triggers);
        // The queue must end up empty whatever its entries hold. A trigger left in it would be met
        // again by the next caller.
        EXPECT_TRUE(triggers.empty());
    });
    ExpectError("CTEMaster::processTriggers called with invalid trigger");
}

TEST_F(TEMasterTest, TransportFollowsTheTopLevelAndStopShowsTen)
{
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{4});
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Cd::ME1, Kw::Run), std::uint8_t{0});
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::TapeMotion)), kTMPlay);
    panel->Set(Master(Cd::ME1, Kw::Stop), std::uint8_t{0});
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::TapeMotion)), kTMPause);
    // Unlisted motions are stored and answered, and move nothing.
    panel->Set(Master(Cd::ME1, Kw::TapeMotion), std::uint8_t{12});
    RunFields(2);
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::TapeMotion)), 12);
}

// Only the whole effect and the four channels move like a tape; a command to any other level is refused
// before it reaches a transport, and the caller sees the run state of the whole effect.
TEST_F(TEMasterTest, ATapeMotionToAGlobalLevelIsRefusedAndMovesNothing)
{
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{4});
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Cd::ME1, Kw::Stop), std::uint8_t{0});
    TakeConsole();
    // A valid timecode is passed even for the motions that do not need one, so that a refusal can
    // only come from the level.
    const TBinaryTime timecode{};
    for (const std::uint8_t motion : {kTMGoToTimecode, kTMPlay, kTMRewind}) {
        // Two global levels, then one value below and one far above the level range. The cast lets
        // the numbers through, so executeTapeMotionCmd has to check them itself.
        for (const int level : {int{Global1}, int{Global4}, -1, 200}) {
            Locked([&] {
                CTEMaster& master = TheMaster(Cd::ME1);
                // Notes the run state of every level beforehand, so that a command that lands on
                // some other level by mistake is noticed too.
                std::array<std::uint32_t, kTimelineLevelCount> before{};
                for (int l = 0; l < kTimelineLevelCount; ++l) {
                    before[static_cast<std::size_t>(l)] = master.runState(l).getVal();
                }
                const CTLRunState& state =
                    master.executeTapeMotionCmd(motion, static_cast<eTimelineLevels>(level), 1.0F, &timecode);
                // Compares addresses: the caller gets a reference to the master level's own run
                // state, not a copy with equal values.
                EXPECT_EQ(&state, &master.runState(TEMaster));
                for (int l = 0; l < kTimelineLevelCount; ++l) {
                    EXPECT_EQ(master.runState(l).getVal(), before[static_cast<std::size_t>(l)]) << level;
                }
            });
            // The error is taken up inside the loop, so each of the twelve refused commands has to
            // report for itself.
            ExpectError("TEMaster: VTR command with invalid level > chan4");
        }
    }
    // gotoTimeCode prints its line at every debug level, so its absence here shows that no refused
    // locate got as far as the transport.
    EXPECT_EQ(TakeConsole().find("CTEMaster::gotoTimeCode"), std::string::npos);
    RunFields(2);
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::TapeMotion)), kTMPause);
}

TEST_F(TEMasterTest, GroupArchitectureNamesEachChannelsEffect)
{
    panel->Set(Master(Cd::ME1, Kw::Enable), std::uint16_t{0x0001});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    RunFields(2);
    Locked([] {
        CEffectNumber numbers;
        EXPECT_TRUE(TheMaster(Cd::ME1).GetGroupArchitecture(&numbers));
        // Entries count from 0: channel 1 is entry 0 and plays effect 5, while channel 2 is not
        // enabled and has no effect to name.
        EXPECT_EQ(numbers.GetEffectNumber(0), 5);
        EXPECT_EQ(numbers.GetEffectNumber(1), CEffectNumber::kNone);
        // Without an argument the call returns the enable bits. With a pointer it fills in the
        // numbers and returns whether it could, so a null pointer gives false.
        EXPECT_EQ(TheMaster(Cd::ME1).GetGroupArchitecture(), 0x0001);
        EXPECT_FALSE(TheMaster(Cd::ME1).GetGroupArchitecture(nullptr));
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// The transition moves the effect along its duration, and a memory's copy of the master brings the effect and
// its position back.
TEST_F(TEMasterTest, TheTransitionMovesTheEffectAndARecallRestoresItsPosition)
{
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    // The store and this insert give keyframes at 0 and 300, which makes the duration 300.
    panel->Set(Master(Cd::ME1, Kw::EditCursorTime), 300.0F);
    panel->Set(Master(Cd::ME1, Kw::InsertAfter));
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    EXPECT_EQ(panel->Read<float>(Master(Cd::ME1, Kw::EffectDuration)), 300.0F);

    std::array<std::uint8_t, sizeof(TTEMasterOper)> saved{};
    Locked([&] {
        CTEMaster& master = TheMaster(Cd::ME1);
        auto* transition = static_cast<CTransiDveIfc*>(master.GetInterface(CTransiDveIfc::kInterfaceId));
        ASSERT_NE(transition, nullptr);
        // 32768 is the full way, so 16384 is half: 300 * 16384 / 32768 = 150.
        transition->SetTransitionAmount(16384);
        EXPECT_NEAR(master.masterExtTime().get(), 150.0, 0.01);
        EXPECT_EQ(master.SaveExtra(saved), static_cast<int>(sizeof saved));
        // Moves the effect back to the start after saving. Otherwise the recall below would find
        // the position it is meant to restore already in place.
        transition->SetTransitionAmount(0);
        EXPECT_EQ(master.masterExtTime().get(), 0.0);
    });
    TTEMasterOper record;
    std::memcpy(&record, saved.data(), sizeof record);
    EXPECT_EQ(record.mEffectNumber, 5);
    // The record keeps the position as a transition amount and not as a time, so the recall has to
    // turn 16384 back into 150.
    EXPECT_EQ(record.mEffectPosHist[0], 16384);

    Locked([&] {
        CTEMaster& master = TheMaster(Cd::ME1);
        master.RecallExtra(saved, 0x30);
        EXPECT_EQ(master.Oper().mEffectNumber, 5);
        EXPECT_EQ(master.masterExtTime().get(), 150.0);
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TEMasterTest, AMemoryRecallBringsBackTheEffectAndItsPosition)
{
    constexpr _TCmdDestObj kMemo{Cd::ME1, kMemoCo};
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    panel->Set(Master(Cd::ME1, Kw::EditCursorTime), 300.0F);
    panel->Set(Master(Cd::ME1, Kw::InsertAfter));
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    RunFields(2);
    // Takes the lock itself, so it is called from outside Locked.
    const auto moveTo = [](std::uint16_t amount) {
        Locked([&] {
            static_cast<CTransiDveIfc*>(TheMaster(Cd::ME1).GetInterface(CTransiDveIfc::kInterfaceId))
                ->SetTransitionAmount(amount);
        });
    };
    moveTo(16384);
    panel->Event({kMemo, MemoKeyword::StoreSnapshot}, 6, 0xFE, 0xFF);
    RunFields(2);

    // Makes the live state differ from the memory in both respects, effect 8 instead of 5 and
    // position 0 instead of half way, so that the recall has both to bring back.
    panel->Set(Master(Cd::ME1, Kw::RestoreToDefault), std::uint8_t{0});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{8});
    moveTo(0);
    RunFields(2);
    panel->Event({kMemo, MemoKeyword::RecallSnapshot}, 6, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::RecallRegister)), 5);
    Locked([] { EXPECT_NEAR(TheMaster(Cd::ME1).masterExtTime().get(), 150.0, 0.5); });
}

// A memory that holds no effect leaves none current: an edit that follows goes to the default effect, and the
// effect that played before keeps its keyframes.
TEST_F(TEMasterTest, AnEditAfterTheRecallOfNoEffectLeavesTheEffectBeforeAlone)
{
    constexpr _TCmdDestObj kMemo{Cd::ME1, kMemoCo};
    // The memory is stored while no effect is current. Effect 5 is built only afterwards, so the
    // recall below has to replace an effect with none.
    panel->Set(Master(Cd::ME1, Kw::RestoreToDefault), std::uint8_t{0});
    panel->Event({kMemo, MemoKeyword::StoreSnapshot}, 6, 0xFE, 0xFF);
    RunFields(2);
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    panel->Set(Master(Cd::ME1, Kw::EditCursorTime), 600.0F);
    panel->Set(Master(Cd::ME1, Kw::InsertAfter));
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    RunFields(2);

    panel->Event({kMemo, MemoKeyword::RecallSnapshot}, 6, 0xFE, 0xFF);
    RunFields(4);
    ASSERT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::RecallRegister)), kTEDefaultEffect);
    // One number for each of the four channels: after the recall none of them may still point to
    // effect 5.
    EXPECT_EQ(panel->Read<test::Bytes>(Master(Cd::ME1, Kw::ChannelEffNums)),
              test::Bytes(4, kTEDefaultEffect));
    // 900 lies beyond the end of effect 5. If the edit still reached that effect, its end would
    // move from 600 to 900, which the end time read below would show.
    panel->Set(Master(Cd::ME1, Kw::EditCursorTime), 900.0F);
    panel->Set(Master(Cd::ME1, Kw::InsertAfter));
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    RunFields(2);
    Locked([] {
        CTLTime start;
        CTLTime end;
        TheMaster(Cd::ME1).Level(TEChan1)->readEndTimes(5, start, end, true);
        EXPECT_EQ(end.get(), 600.0);
        // The other half of the check: the edit was not lost but went to the default effect.
        EXPECT_FALSE(TheMaster(Cd::ME1).Level(TEChan1)->isEmpty(kTEDefaultEffect));
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TEMasterTest, ASwapKeepsBothBackupsAndAnUndoRestoresThem)
{
    const test::Target clipboard = Master(Cd::ME1, Kw::EffectCutCopyPasteSwap);
    const test::Target name = Master(Cd::ME1, Kw::EffectName);
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{2});
    // The name command carries the slot, the length and then the letters. Different names make it
    // visible later which effect sits in which slot.
    panel->Set(name, std::uint8_t{1}, std::uint8_t{3}, 'o', 'n', 'e');
    panel->Set(name, std::uint8_t{2}, std::uint8_t{3}, 't', 'w', 'o');
    RunFields(2);
    const auto names = [] {
        return std::pair{NameOf(TheMaster(Cd::ME1).EffectInfo(1)), NameOf(TheMaster(Cd::ME1).EffectInfo(2))};
    };

    // The leading byte selects the operation. 8 swaps, as the exchanged names show, and 16 further
    // down undoes it.
    panel->Set(clipboard, std::uint8_t{8}, std::uint8_t{1}, std::uint8_t{1}, std::uint8_t{1},
               std::uint8_t{2});
    RunFields(2);
    Locked([&] {
        EXPECT_EQ(names(), (std::pair<std::string, std::string>{"two", "one"}));
        // The backups hold what each slot had before the swap, which is why the source backup is
        // one although slot 1 now reads two. The undo needs both to put the slots back.
        EXPECT_EQ(NameOf(TheMaster(Cd::ME1).EffectInfo(kTESourceBackup)), "one");
        EXPECT_EQ(NameOf(TheMaster(Cd::ME1).EffectInfo(kTEDestBackup)), "two");
    });
    panel->Set(clipboard, std::uint8_t{16}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0},
               std::uint8_t{0});
    RunFields(2);
    Locked([&] { EXPECT_EQ(names(), (std::pair<std::string, std::string>{"one", "two"})); });

    // A second undo has an undo before it, and a move onto itself touches nothing.
    panel->Set(clipboard, std::uint8_t{16}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0},
               std::uint8_t{0});
    panel->Set(clipboard, std::uint8_t{6}, std::uint8_t{1}, std::uint8_t{1}, std::uint8_t{1},
               std::uint8_t{1});
    RunFields(2);
    Locked([&] { EXPECT_EQ(names(), (std::pair<std::string, std::string>{"one", "two"})); });
    ExpectError("Failed: CutCopyPasteSwap");
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// Keyframes at 0 and 2 seconds: a run moves the master along the effect and ends at its end; with repeat the
// effect starts again.
TEST_F(TEMasterTest, ARunPlaysToTheEndAndARepeatStartsAgain)
{
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{5});
    panel->Set(Master(Cd::ME1, Kw::EditCursorTime), 600.0F);
    panel->Set(Master(Cd::ME1, Kw::InsertAfter));
    panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    // The cursor is left at the last keyframe by the insert. It goes back to 0 so that the run has
    // the whole effect before it.
    panel->Set(Master(Cd::ME1, Kw::EditCursorTime), 0.0F);
    ASSERT_EQ(panel->Read<float>(Master(Cd::ME1, Kw::EffectDuration)), 600.0F);

    panel->Set(Master(Cd::ME1, Kw::Run), std::uint8_t{0});
    RunFields(30);
    double halfway = 0;
    Locked([&] { halfway = TheMaster(Cd::ME1).masterLocalTime().get(); });
    EXPECT_GT(halfway, 0.0);
    EXPECT_LT(halfway, 600.0);
    // Three seconds are more than the two the effect lasts, so the run has reached its end and the
    // time must stay near 600.
    RunSeconds(3);
    Locked([] { EXPECT_NEAR(TheMaster(Cd::ME1).masterLocalTime().get(), 600.0, 6.0); });
    // A finished run shows as a fast forward and not as a pause, because reaching the end winds
    // the effect to its end.
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::TapeMotion)), kTMFastForward);

    panel->Set(Master(Cd::ME1, Kw::PlaybackMode), std::uint8_t{5}, std::uint8_t{1});
    panel->Set(Master(Cd::ME1, Kw::Rewind), std::uint8_t{0});
    panel->Set(Master(Cd::ME1, Kw::Run), std::uint8_t{0});
    // Long enough to pass the end of the two-second effect at least once. Play at this point
    // therefore means that it started again.
    RunSeconds(3);
    // Repeated: a rewind, then a play, each time the end is reached.
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Cd::ME1, Kw::TapeMotion)), kTMPlay);
}

// At the end of an effect a repeat rewinds on one field and plays on the next, a bounce winds and reverses.
// A stop, an edit or the recall of another effect that comes between the two steps has the last word.
TEST_F(TEMasterTest, AStopAnEditOrARecallBetweenTheStepsOfARepeatHoldsTheEffect)
{
    constexpr std::uint8_t kRepeat = 1;
    constexpr std::uint8_t kBounce = 2;
    const auto tapeMotion = [] {
        std::uint8_t motion = 0;
        Locked([&] { motion = TheMaster(Cd::ME1).tapeMotion(); });
        return motion;
    };
    const auto cursor = [] {
        double time = 0;
        Locked([&] { time = TheMaster(Cd::ME1).masterLocalTime().get(); });
        return time;
    };
    // Two effects of the same length: 5 is the one that runs, and 6 is there for the interruption
    // by a recall. The loop leaves 6 current, so each round below begins by recalling 5.
    for (const std::uint8_t effect : {5, 6}) {
        panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
        panel->Set(Master(Cd::ME1, Kw::Store), effect);
        panel->Set(Master(Cd::ME1, Kw::EditCursorTime), 600.0F);
        panel->Set(Master(Cd::ME1, Kw::InsertAfter));
        panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    }
    // One case: the playback mode that makes the two steps, and the command sent between them. The
    // argument is unused for InsertAfter, which is sent without one.
    struct Interruption
    {
        const char* what;
        std::uint8_t playback;
        Kw keyword;
        std::uint8_t argument;
    };
    const Interruption interruptions[] = {
        {"stop after the rewind", kRepeat, Kw::Stop, 0},
        {"edit after the rewind", kRepeat, Kw::InsertAfter, 0},
        {"recall after the rewind", kRepeat, Kw::RecallRegister, 6},
        {"stop after the wind", kBounce, Kw::Stop, 0},
    };
    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.what);
        panel->Set(Master(Cd::ME1, Kw::RecallRegister), std::uint8_t{5});
        panel->Set(Master(Cd::ME1, Kw::PlaybackMode), std::uint8_t{5}, interruption.playback);
        panel->Set(Master(Cd::ME1, Kw::Run), std::uint8_t{0});
        // The first step at the end: a rewind for a repeat, a wind to the end for a bounce.
        const std::uint8_t firstStep = interruption.playback == kRepeat ? kTMRewind : kTMFastForward;
        // Advances one field at a time, because the first step lasts only until the next field and
        // larger strides could miss it. The limit of 300 lets the assertion fail if the step never
        // comes.
        for (int field = 0; field < 300 && tapeMotion() != firstStep; ++field) {
            RunFields(1);
        }
        ASSERT_EQ(tapeMotion(), firstStep);
        if (interruption.keyword == Kw::InsertAfter) {
            panel->Set(Master(Cd::ME1, interruption.keyword));
        } else {
            panel->Set(Master(Cd::ME1, interruption.keyword), interruption.argument);
        }
        // Read after the interruption, since a recall or an edit may itself move the cursor. From
        // here on it has to stay put.
        const double held = cursor();
        RunFields(30);
        // Play would be the second step of a repeat and reverse play that of a bounce. Neither may
        // follow, even though 30 fields give it plenty of time.
        EXPECT_NE(tapeMotion(), kTMPlay);
        EXPECT_NE(tapeMotion(), kTMReversePlay);
        EXPECT_NEAR(cursor(), held, 0.5);
        // Leaves the edit mode that an insert may have opened, so that the next round starts from
        // the same state.
        panel->Set(Master(Cd::ME1, Kw::EditMode), std::uint8_t{0});
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// The front first: the smallest priority, then the larger depth, then the higher channel.
TEST_F(TEMasterTest, ChannelsAreOrderedByPriorityThenDepthThenNumber)
{
    RunFields(2);
    Locked([] {
        // Place 0 is the front. With nothing else to tell the channels apart the higher number
        // wins, so the order is 3, 2, 1, 0.
        const CChannelList& order = TheMaster(Cd::ME1).channelOrder();
        EXPECT_EQ(order.GetSingleChannel(3), 0);
        EXPECT_EQ(order.GetSingleChannel(0), 3);
    });
    // Gives the fourth channel a priority behind the others. It drops from the first place to the
    // last, the rest move up, and the order becomes 2, 1, 0, 3.
    panel->Set({Cd::ME1, 0xA4, 45}, std::uint16_t{7});
    RunFields(2);
    Locked([] {
        const CChannelList& order = TheMaster(Cd::ME1).channelOrder();
        EXPECT_EQ(order.GetSingleChannel(3), 3);  // a priority above 3 counts as 3, the last
        EXPECT_EQ(order.GetSingleChannel(2), 0);
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TEMasterTest, AStoreTellsThePanelsTheEnablesOfTheEffect)
{
    // 0x0013 is channels 1 and 2 with Global1, a valid set that is stored without any bit being
    // dropped.
    panel->Set(Master(Cd::ME1, Kw::Enable), std::uint16_t{0x0013});
    panel->Set(Master(Cd::ME1, Kw::Store), std::uint8_t{6});
    // The store sends this message by itself, without a request. It holds the slot number and then
    // the enables with the low byte first, so 0x0013 arrives as 0x13, 0x00.
    EXPECT_EQ(panel->Feedback<test::Bytes>(Master(Cd::ME1, Kw::GetEnableByEffNum)),
              (test::Bytes{6, 0x13, 0x00}));
}

}  // namespace
}  // namespace mixer
