/*
 * Follows register values from the mixer's register objects through the memory images to the
 * simulated boards. InImage reads what a setter left in an image; OnBoardAt and OnBoard read the
 * boards, which is why some tests let a field run before using them. Objects without hardware
 * accept writes that show up in no image. Addresses below 0x10000 belong to the common board, and
 * those on bank n, counted from 0, carry n + 1 from bit 16 up.
 */
#include "mixer/hardware/registers/bank/log_borderliner.h"
#include "mixer/hardware/registers/input_patch_panel_tab.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace mixer {
namespace {

using test::BackplaneAddress;
using test::Map;
using test::OnBoard;
using test::OnBoardAt;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

using RegisterMap = test::FrameTest;
using RegisterMapAtStart = test::UnbootedFrameTest;

CLogInOutMap& TheMap()
{
    return *CLogInOutMap::GetInstance();
}

std::uint16_t InImage(std::uint32_t address)
{
    std::uint16_t word = 0;
    std::memcpy(&word, TheMap().GetOutmapFromPhysAddress(address), sizeof(word));
    return word;
}

std::vector<std::uint8_t> AllImages()
{
    constexpr std::size_t kRegisterBytes = 0x2000;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t board = 0; board <= kMappedBanks; ++board) {
        const std::uint8_t* image = TheMap().GetOutmapFromPhysAddress(board << 16);
        bytes.insert(bytes.end(), image, image + kRegisterBytes);
    }
    return bytes;
}

TEST(Field, ChangesOnlyItsOwnBits)
{
    BFD_CHROMA_KEY_control_02 control{0xFFFF};
    // The field is two bits wide, at bits 9 and 10: 5 is cut to 1, which sets bit 9, clears bit 10
    // and leaves the rest of 0xFFFF alone.
    control.keyOutputSelect = 4 + 1;
    EXPECT_EQ(control.word, 0xFBFF);

    BFD_CHROMA_KEY_control_02 other{0};
    other.keyOutputSelect = control.keyOutputSelect;
    EXPECT_EQ(other.word, 0x0200);

    BFD_WIPE_3Bit4KeyWipes select{0};
    // Each key has four bits set aside: 9 is cut to 3 bits, giving 1, and lands at bit 8 for key
    // 2. Index 4 is past the last key, so the second call changes nothing.
    select.SetBits(2, 9);
    select.SetBits(4, 7);
    EXPECT_EQ(select.word, 0x0100);

    BFD_WIPE_8BitXY flags{0};
    flags.SetBitY(3, true);
    EXPECT_EQ(flags.word, 0x0800);
}

TEST(ColorPicker, DecodesSignedResults)
{
    // The low byte of the first word extends the second to 24 signed bits: FF and FFF0 make
    // 0xFFFFF0, or -16, while the AB of 0xAB01 is dropped.
    EXPECT_EQ(TLogAKA::Sum(0x00FF, 0xFFF0), -16);
    EXPECT_EQ(TLogAKA::Sum(0xAB01, 0x0002), 65538);
    // Eleven signed bits: 0x7FF is -1, and 0xFBFF loses its upper five bits to become 0x3FF.
    EXPECT_EQ(TLogAKA::Extreme(0x07FF), -1);
    EXPECT_EQ(TLogAKA::Extreme(0xFBFF), 1023);

    TLogAKA picker;
    // With no samples counted the average is 0 instead of a division by zero; with 4 it is -16 /
    // 4.
    EXPECT_EQ(picker.Average(0x00FF, 0xFFF0), 0);
    *picker.rSampleNum = 4;
    EXPECT_EQ(picker.Average(0x00FF, 0xFFF0), -4);
}

TEST_F(RegisterMapAtStart, BindsEveryRegisterAndItsDefaultsReachTheBoards)
{
    // Complaints about pointers would be printed while booting, so the console is captured around
    // Boot and whatever is still pending is added.
    std::string console = Capture([this] { Boot(); });
    console += TakeConsole();
    EXPECT_THAT(console, Not(HasSubstr("INVALID MAP POINTER")));
    EXPECT_TRUE(Map().CheckState(stderr));

    // Registers that no video object drives.
    const std::map<std::uint32_t, std::uint16_t> expected{
        {0x00404, 0x800F}, {0x00304, 0x8006}, {0x08000, 0x0080}, {0x1839C, 0x3400},
        {0x287FE, 0x0111}, {0x19900, 0x0240}, {0x29A38, 0x02B0}, {0x194C0, 0x0003},
        {0x18C08, 0x0049}, {0x2923C, 0x1000}, {0x29296, 0x0008},
    };
    for (const auto& [address, value] : expected) {
        EXPECT_EQ(OnBoardAt(address), value) << std::hex << address;
    }
}

TEST_F(RegisterMap, DefaultsKeepTheBitsThatAreNotTheirs)
{
    TLogME& bank = Map().logME[1];
    for (const std::uint16_t before : {0x0000, 0xFFFF}) {
        // memset uses the low byte of before, so the bits become all zeros or all ones. A bit that
        // comes out the same in both passes was written by SetToDefault; one that differs was
        // kept. At 0x29202, 0x1149 against 0x114B shows that only bit 1 was left alone.
        std::memset(TheMap().GetOutmapFromPhysAddress(board_address::Bank(1)), before, 0x2000);
        bank.SetToDefault();

        struct Row
        {
            std::uint32_t address;
            std::uint16_t fromZeros;
            std::uint16_t fromOnes;
        };
        for (const Row& row : std::initializer_list<Row>{
                 {0x29202, 0x1149, 0x114B},  // keyer 0 ctrl_02
                 {0x28082, 0x1202, 0xD202},  // keyer 1 psCtrl_02
                 {0x28220, 0x0228, 0xFE28},  // keyer 2 psCtrl_20
                 {0x28802, 0xFF8C, 0xFF9C},  // slice 0 ctrl_02
                 {0x2890C, 0x5492, 0xD492},  // slice 2 fill channels
                 {0x2890E, 0x0492, 0xF492},  // slice 2 key channels
                 {0x28890, 0x0204, 0xFE04},  // slice 1 ctrl_10: the transition's default, not the keyer's
                 {0x28812, 0x1199, 0x1199},  // the outputs, in slice 0 only
                 {0x28892, 0x0000, 0xFFFF},
                 {0x28C02, 0x0001, 0xFFEF},  // wipe mode
                 {0x28CF0, 0x0000, 0x0000},  // coefficient E of the wipe rotation, unlike that of a solid
                 {0x28D60, 0x4000, 0x4000},
                 {0x28E50, 0x2222, 0xAAAA},  // sources of the force and transition units
                 {0x28E5A, 0x0000, 0x8888},
                 {0x28EEE, 0x2000, 0x6800},  // the last wash control
                 {0x29402, 0x0008, 0xFFF8},  // RGB correction bypassed
                 {0x29930, 0x0003, 0xFFFF},  // program shows black
             }) {
            EXPECT_EQ(InImage(row.address), before == 0 ? row.fromZeros : row.fromOnes)
                << std::hex << row.address;
        }
    }
}

TEST_F(RegisterMap, RegistersLieWhereTheBoardsHaveThem)
{
    TLogMixer& map = Map();
    // A bank's crosspoints lie on the common board, not with its other registers: logKey[3].keySrc
    // of bank 0 is at 0x804A, its borderMatte neighbours at 0x18xxx. An expected 0 means that the
    // pointer has no place on the backplane.
    const std::pair<const void*, std::uint32_t> places[] = {
        {map.logME[1].logKey[2].rwPriChromaSuppCoeffCr, 0x29386},
        {map.logME[1].logKey[2].psCtrl_20, 0x28220},
        {map.logME[1].logKey[2].aka.rSampleNum, 0x28946},
        {map.logME[1].logKey[3].fillMatte.matte[1].cr, 0x28710},
        {map.logME[0].logKey[1].borderMatte.matte[0].cr, 0x182B4},
        {map.logME[0].logKey[1].borderMatte.matte[1].sourceK, 0x18082},
        {map.logME[0].logKey[3].keySrc->src, 0x804A},
        {map.logME[0].logKey[3].chanSelectCtrl_28_2E_key, 0x19A2E},
        {map.logME[1].logTransi.timeslice[3].washMatte.matte[1].y, 0x28988},
        {map.logME[2].logWipe.rwBoxTopSide[2], 0x38E3C},
        {map.logME[0].logWipe.rwXIncr[3], 0x18C26},
        {map.logME[0].logWipe.wash[TLogWipe::kTEWash].gain[1], 0x18EB2},
        {map.logME[0].logMeRgbCorr.ForBus(6)->rwBlueOffset, 0x19554},
        {map.logME[3].logMEBusCorr.ForBus(5)->ChromaOutOffsetCr, 0x48718},
        {map.logME[1].logMEBusCorr.ForBus(0)->LumaOutGain, 0x28092},
        {map.logME[1].logSpec.specSrc->src, 0x8086},
        {TheMap().GetLogTETransformEngine(3), 0x4C000},
        {map.logBgd[1].vStartHi, 0x81B2},
        {map.logAux[0].src->src, 0x80D6},
        {map.logAux[9].corr.setup, 0x8314},
        {&map.logRRecCh[2].chOut->options, 0x9090},
        {map.logAsync.bankBus[1][9].lineTiming, 0x2999E},
        {map.logAux[10].control, 0},
        {map.logME[2].logKey[0].ctrl_02, 0},
        {map.logME[0].logInit.block[4].rwPixelatorHPixelSize, 0},
    };
    for (const auto& [pointer, address] : places) {
        EXPECT_EQ(BackplaneAddress(pointer), address);
    }
}

TEST_F(RegisterMap, FindsTheNodeOfAnObject)
{
    TLogMixer& map = Map();
    // The second number encodes the index by family: keys count from 0x20, so 0x23 is key 3, while
    // the outputs under 0x10 count from 1, so 0x30 is logAux[47] and both 0 and 0x31 miss.
    const std::pair<_TCmdDestObj, TLogInOutMap*> nodes[] = {
        {{1, 0x01}, &map.logME[1].logCrossbar},
        {{3, 0x1B}, &map.logME[3].logWipe},
        {{2, 0x23}, &map.logME[2].logKey[3]},
        {{0, 0x60}, &map.logME[0].logSpec},
        {{0x10, 0x30}, &map.logAux[47]},
        {{0x13, 0x18}, &map.logFxProc.dvxChannel[4]},
        {{0x1D, 0x13}, &map.logRRecCh[3]},
        {{0, 0x61}, nullptr},
        {{0, 0x30}, nullptr},
        {{0x10, 0}, nullptr},
        {{0x10, 0x31}, nullptr},
        {{0x13, 0x14}, nullptr},
        {{0x23, 1}, nullptr},
    };
    for (const auto& row : nodes) {
        const std::string complaint =
            Capture([&] { EXPECT_EQ(TheMap().GetLogInOutMap(row.first), row.second); });
        EXPECT_EQ(complaint.empty(), row.second != nullptr) << complaint;
    }

    EXPECT_EQ(TheMap().GetLogMatte({0x12, 4}), nullptr);
    EXPECT_EQ(TheMap().GetLogMeMatte({2, 0x21}, EMatteType::KeyBorder), &map.logME[2].logKey[1].borderMatte);
    EXPECT_EQ(TheMap().GetLogMeMatte({2, 0x21}, EMatteType::KeyFillAtInit),
              &map.logME[2].logKey[1].fillMatte);
    EXPECT_EQ(TheMap().GetLogMeMatte({0, 8}, EMatteType::Transition),
              &map.logME[0].logTransi.timeslice[2].washMatte);
    EXPECT_EQ(TheMap().GetLogMeMatte({0, 0x10}, EMatteType::KeyFill), nullptr);
    ExpectError("false");
}

TEST_F(RegisterMap, SourceSelectsMultiplexerAndCrosspoint)
{
    // The steps build on one another: source 40 must still show 0x43 from source 5, so rows cannot
    // be reordered freely. Sources 0 and 0x98 share crosspoint code 0x2A and are told apart by the
    // multiplexer alone.
    struct Step
    {
        EVideoInputNumber source;
        int mux;
        int code;
    };
    TLogCrossbar& crossbar = Map().logME[1].logCrossbar;
    // Input 40 is not wired, and 0xFF is no source: both leave the crosspoint alone.
    for (const Step& step : std::initializer_list<Step>{
             {5, 0, 0x43}, {40, 0, 0x43}, {0, 3, 0x2A}, {32, 0, 0x24}, {0xFF, 0, 0x24}, {0x98, 2, 0x2A}}) {
        crossbar.SetProgramSrc(step.source);
        RunFields(1);
        EXPECT_EQ(OnBoardAt(0x29930) & 3, step.mux) << int{step.source};
        EXPECT_EQ(OnBoardAt(0x8082), step.code) << int{step.source};
    }

    TLogKey& key = Map().logME[0].logKey[0];
    key.SetFillSrc(5, false);
    // With true the multiplexer moves to 1 and the crosspoint keeps 0x43, the code of source 5.
    key.SetFillSrc(6, true);
    EXPECT_EQ(key.rwFillChanMuxSelect->source, 1);
    EXPECT_EQ(*key.fillSrc->src, 0x43);
}

TEST_F(RegisterMap, PatchReachesACrosspointWithItsNextWrite)
{
    CInputPatchPanelTab& patch = *CInputPatchPanelTab::GetInstance();
    TLogAux& aux = Map().logAux[0];
    aux.SetSrc(5);

    EXPECT_FALSE(patch.SetLogToPhys(5, 97, false));
    EXPECT_FALSE(patch.SetLogToPhys(91, 5, true));
    EXPECT_TRUE(patch.SetLogToPhys(5, 17, true));
    patch.SetActive(true);
    // Activating the patch rewrites no crosspoint. Setting source 5 again, though unchanged, has
    // to write: it now goes by physical input 17, code 0x0D.
    EXPECT_EQ(*aux.src->src, 0x43);

    aux.SetSrc(5);
    EXPECT_EQ(*aux.src->src, 0x0D);
}

// A whole table is taken unchecked for the entries given; the others map to themselves again.
TEST_F(RegisterMap, PatchTableLoadsTheEntriesGivenAndResetsTheRest)
{
    CInputPatchPanelTab& patch = *CInputPatchPanelTab::GetInstance();
    std::array<std::uint8_t, 300> table{};
    table.fill(7);
    // The table has 300 entries, but inputs are numbered in one byte, so no more than 256 can
    // count.
    patch.SetTable(table.size(), table.data());
    patch.SetActive(true);
    EXPECT_EQ(patch.GetPhysInput(0xFF), 7);

    table[0xA0] = 3;
    // A count of 97 covers 0 to 96 (0x60), so the 3 placed at 0xA0 is not taken.
    patch.SetTable(97, table.data());
    for (const auto& [logical, physical] : {std::pair{0, 7}, {96, 7}, {97, 97}, {0xA0, 0xA0}, {0xFF, 0xFF}}) {
        EXPECT_EQ(patch.GetPhysInput(static_cast<std::uint8_t>(logical)), physical) << logical;
    }
    EXPECT_THAT(Shell("spp_test"), AllOf(HasSubstr("m_inputPatchPanelActive      = 01"),
                                         HasSubstr("\n00/07 01/07 "), HasSubstr("\n60/07 61/61 62/62 "),
                                         HasSubstr("f8/f8 f9/f9 fa/fa fb/fb fc/fc fd/fd fe/fe ff/ff \n")));
    patch.SetTable(0, nullptr);
    patch.SetActive(false);
}

TEST_F(RegisterMap, WritesWithoutHardwareAndRebuildsChangeNoImage)
{
    // Set before the snapshot, so that a rebuild which cleared the images would show up.
    Map().logME[0].logCrossbar.SetPresetSrc(7);
    const std::vector<std::uint8_t> before = AllImages();

    Map().logME[2].logCrossbar.SetProgramSrc(5);
    Map().logME[3].logKey[1].SetToDefault();
    Map().logME[3].logSpec.SetSpecSrc(5);
    Map().logAux[10].SetSrc(5);
    Map().logFxProc.SetToDefault();
    TLogBorderliner().SetToDefault();
    TheMap().RebuildLogInOutMap();

    EXPECT_EQ(AllImages(), before);
}

TEST_F(RegisterMap, RefusesWhatDoesNotFitAnImage)
{
    // Stays null throughout: a structure that would reach past the image is refused with a
    // message, whereas kNone is the regular way to say that there is no register and prints
    // nothing.
    TLogRamRecMetaQSD* window = nullptr;
    EXPECT_THAT(Capture([&] { SetPointerLogInOutMap(window, TheMap(), 0xFF00); }),
                HasSubstr("INVALID MAP POINTER"));
    EXPECT_EQ(Capture([&] { SetPointerLogInOutMap(window, TheMap(), board_address::kNone); }), "");
    EXPECT_EQ(window, nullptr);
}

TEST_F(RegisterMap, StandardAndMemoryLayoutReachTheFpgas)
{
    TheMap().SetVideoStandard(EVideoStandard::Sd625_50i);
    EXPECT_EQ(InImage(0x293C0), 0x18C7);
    EXPECT_EQ(InImage(0x18780), 0x8280);
    EXPECT_EQ(InImage(0x18880), 0x4301);
    TheMap().SetVideoStandard(EVideoStandard::Sd525_59iLB);
    EXPECT_EQ(InImage(0x293C0), 0x08C7);
    EXPECT_EQ(InImage(0x8396), 0x102);

    TLogFpgaControl& control = Map().logFpgaControl;
    // The last four values are packed one per byte from the lowest: 13, 10, 2 and 64 give
    // 0x40020A0D. Modules 0 and 2 fill the two words; 1 is refused with an error.
    control.SetRamRecRAMModuleConfiguration(0, 13, 10, 2, 64);
    control.SetRamRecRAMModuleConfiguration(2, 12, 9, 1, 16);
    control.SetRamRecRAMModuleConfiguration(1, 13, 10, 2, 32);
    ExpectError("FALSE");
    EXPECT_EQ(Map().logRRecCh[0].rrOut->SODIMMConfig_0, 0x40020A0Du);
    EXPECT_EQ(Map().logRRecCh[0].rrOut->SODIMMConfig_1, 0x1001090Cu);
}

TEST_F(RegisterMap, ChangePulseReturnsToTheKeptAncillarySource)
{
    using Source = TLogVideoChange::EAncillarySrc;
    TLogVideoChange& change = Map().logVideoChange;
    change.SetAncillaryDataSrc(1, Source::BackgroundB);
    // The pulse puts 4 into the source field while BackgroundB, value 1, is remembered, so
    // PulseOff can restore it without being told the source.
    change.SetAncillaryDataSrc(1, Source::PulseOn);
    EXPECT_EQ(InImage(0x28910) & 7, 4);
    change.SetAncillaryDataSrc(1, Source::PulseOff);
    EXPECT_EQ(InImage(0x28910) & 7, 1);
    EXPECT_EQ(InImage(0x28810) & 7, 1);
}

TEST_F(RegisterMap, PrintsEachRegisterInItsOwnWidth)
{
    *Map().logBgd[0].hInc = 5;
    *Map().logBgd[0].vInc = 7;
    EXPECT_THAT(Shell("MainframeShowLogInOutmap 0x12, 1"),
                HasSubstr("logMixer.logBgd[0].hInc       :@a080818c  5\n"));

    const std::string wipe = Map().logME[0].logWipe.StateText();
    EXPECT_EQ(std::ranges::count(wipe, '\n'), 360);
    EXPECT_THAT(wipe, testing::ContainsRegex("rwKey3BoxTopSide *:@a0818e3c"));

    // Output 48 is logAux[47], which this frame lacks: a missing block pointer prints NULL, a
    // register redirected to a dummy prints n/a.
    const std::string unequipped = Shell("MainframeShowLogInOutmap 0x10, 48");
    EXPECT_THAT(unequipped, HasSubstr("logMixer.logAux[47].src            :NULL\n"));
    EXPECT_THAT(unequipped, HasSubstr("logAux[47].corr.setup:@dummy     n/a\n"));
    EXPECT_THAT(Shell("MainframeShowLogInOutmap 0x13, 0x20"), HasSubstr("ramRecChannel[3].chIn  "));
    EXPECT_THAT(Shell("MainframeShowLogInOutmap 0x23, 1"), HasSubstr("Error : unknown map !"));

    EXPECT_THAT(Shell("MainframePrintLogInOutmap"), HasSubstr("to see other ME's"));
    const std::string whole = ReadFile("/appdisk/map.log");
    EXPECT_THAT(whole, HasSubstr("logHotlink.hlrGenlockFpga.hotlinkOE  :@0xa0800300 80ff (unbuffered)\n"));
    EXPECT_THAT(whole, HasSubstr("logME[1].logKey[3].borderMatte.matte[1].cb:@a08281b8"));
    EXPECT_THAT(whole, Not(HasSubstr("logME[2]")));
}

TEST_F(RegisterMap, ShellWritesOnlyAfterAccessIsEnabled)
{
    // Registers of a colour background's wash, which nothing drives meanwhile.
    const std::uint16_t before = InImage(0x818C);
    for (const char* write :
         {"HWO 0x818C, 1, 0x1234", "HWOB 0x818C, 1, 0x12", "HWOS 0x818C, 1", "HWOutputByte 0x818C, 0x12"}) {
        EXPECT_EQ(ShellValue(write), -1) << write;
    }
    EXPECT_EQ(InImage(0x818C), before);

    EXPECT_EQ(ShellValue("HWAccess 1, 0"), 0);
    // Writes two words of 0x1234; the byte write at the odd address 0x818F then replaces the upper
    // half of the second, giving 0x5634.
    EXPECT_EQ(ShellValue("HWO 0x818C, 2, 0x1234"), 0);
    EXPECT_EQ(ShellValue("HWOutputByte 0x818F, 0x56"), 0);
    // HWOS reads its values from the console, so they have to be typed first; the count of 2 takes
    // abc and 12 and stores nothing for ff.
    TypeOnConsole("abc 12 ff .");
    EXPECT_EQ(ShellValue("HWOS 0x8190, 2"), 0);
    EXPECT_THAT(Shell("HWD 0x818C, 4"), HasSubstr(" 1234 5634 0ABC 0012\n"));
    RunFields(1);
    EXPECT_EQ(OnBoard(Map().logBgd[0].vInc), 0x5634);

    EXPECT_EQ(ShellValue("HWAccess 0, 12345"), 0);
    EXPECT_EQ(ShellValue("HWO 0x818C, 1, 0"), -1);
}

TEST_F(RegisterMap, InitCrossbarEnablesTheOutputsInUse)
{
    Shell("InitCrossbar");
    std::map<std::uint16_t, int> counts;
    // Covers 80 registers, two bytes apart; as 39 and 41 add up to 80, a third value anywhere
    // would fail the comparison.
    for (std::uint32_t output = 0x8040; output <= 0x80DE; output += 2) {
        ++counts[OnBoardAt(output)];
    }
    EXPECT_EQ(counts, (std::map<std::uint16_t, int>{{0x0180, 39}, {0x0100, 41}}));

    Shell("ResetCrossbar");
    ExpectError("Do not call");
}

}  // namespace
}  // namespace mixer
