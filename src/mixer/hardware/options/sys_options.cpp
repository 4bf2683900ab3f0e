#include "mixer/hardware/options/sys_options.h"

namespace mixer {
namespace {

using namespace SysOption;

// Left alone by the table. The mainframe type, ME1_PRSNT and the aux buses are worked out by the update.
constexpr std::nullopt_t kKept = std::nullopt;

constexpr SysOptionRow kNamedOptions[] = {
    {PP_WIPE1, "PP_WIPE1", 1, 1},
    {PP_WIPE2, "PP_WIPE2", 1, 1},
    {ME1_WIPE1, "ME1_WIPE1", 1, 1},
    {ME1_WIPE2, "ME1_WIPE2", 1, 1},
    {ME2_WIPE1, "ME2_WIPE1", 1, 0},
    {ME2_WIPE2, "ME2_WIPE2", 1, 0},
    {ME3_WIPE1, "ME3_WIPE1", 1, 0},
    {ME3_WIPE2, "ME3_WIPE2", 1, 0},
    {INP_EXTEN, "INP_EXTEN", 1, kKept},
    {MNTG_PROC, "MNTG_PROC", 1, 0},
    {UNUSED1, "UNUSED1", 1, kKept},
    {UNUSED2, "UNUSED2", 1, kKept},
    {UNUSED3, "UNUSED3", 1, kKept},
    {VID_STORE, "VID_STORE", 1, 0, EBordIDLocation::Store},
    {TXT_STORE, "TXT_STORE", 1, 0, EBordIDLocation::Store},
    {CKEY1_PP, "CKEY1_PP", 1, 1},
    {CKEY1_ME1, "CKEY1_ME1", 1, 1},
    {CKEY1_ME2, "CKEY1_ME2", 1, 0},
    {CKEY1_ME3, "CKEY1_ME3", 1, 0},
    {UNUSED4, "UNUSED4", 1, kKept},
    {CKEY2_PP, "CKEY2_PP", 1, 1},
    {CKEY2_ME1, "CKEY2_ME1", 1, 1},
    {CKEY2_ME2, "CKEY2_ME2", 1, 0},
    {CKEY2_ME3, "CKEY2_ME3", 1, 0},
    {PP__PRSNT, "PP__PRSNT", 1, 1},
    {ME1_PRSNT, "ME1_PRSNT", 1, kKept},
    {ME2_PRSNT, "ME2_PRSNT", 1, 0},
    {ME3_PRSNT, "ME3_PRSNT", 1, 0},
    {MF_TYPE, "MF_TYPE", 0, kKept, EBordIDLocation::Backplane},
    {NUM_INPUT, "NUM_INPUT", 90, kKept, EBordIDLocation::Backplane},
    {TALLY, "TALLY", 1, kKept, EBordIDLocation::Backplane},
    {ATL, "ATL", 1, 0, EBordIDLocation::Backplane},
    {VRSET_ME1, "VRSET_ME1", 1, 0, EBordIDLocation::Backplane},
    {VRSET_ME2, "VRSET_ME2", 1, 0, EBordIDLocation::Backplane},
    {VRSET_ME3, "VRSET_ME3", 1, 0, EBordIDLocation::Backplane},
    {ME_COUPLE, "ME_COUPLE", 1, 1, EBordIDLocation::Backplane},
    {AUX_1_8, "AUX_1_8", 0xFF, kKept},
    {AUX_9_16, "AUX_9_16", 0xFF, kKept},
    {AUX_17_24, "AUX_17_24", 0xFF, kKept},
    {AUX_25_32, "AUX_25_32", 0xFF, kKept},
    {AUX_33_40, "AUX_33_40", 0xFF, kKept},
    {COLBGD_1_8, "COLBGD_1_8", 7, 7},
    {COLBGD_ME, "COLBGD_ME", 0x0F, 0},
    {KFMATTE_PP, "KFMATTE_PP", 0x0F, 0x0F},
    {KFMATTE_ME1, "KFMATTE_ME1", 0x0F, 0x0F},
    {KFMATTE_ME2, "KFMATTE_ME2", 0x0F, 0},
    {KFMATTE_ME3, "KFMATTE_ME3", 0x0F, 0},
    {KCLNDNS_PP, "KCLNDNS_PP", 0x0F, 0x0F},
    {KCLNDNS_ME1, "KCLNDNS_ME1", 0x0F, 0x0F},
    {KCLNDNS_ME2, "KCLNDNS_ME2", 0x0F, 0},
    {KCLNDNS_ME3, "KCLNDNS_ME3", 0x0F, 0},
    {DVX_CHANNEL, "DVX_CHANNEL", 0x0F, 0},
    {RAMREC_CHANNEL, "RAMREC_CHANNEL", 0x3F, 0x0F},
    {SHADOW_STORE, "SHADOW_STORE", 0x0E, 0},
    {KEY3_FB, "KEY3_FB", 0x0F, 0x0F},
    {KEY4_FB, "KEY4_FB", 0x0F, 0x0F},
    {KEY5_RETURN, "KEY5_RETURN", 0x0F, 0},
    {VID_STAND_1, "VID_STAND_1", 0xFF, 3},
    {VID_STAND_2, "VID_STAND_2", 0xFF, 0},
    {VID_STAND_3, "VID_STAND_3", 0xFF, 0x20},
    {VID_STAND_4, "VID_STAND_4", 0xFF, 0},
    {FORMAT_4_3, "FORMAT_4_3", 0x0F, 0x0F},
    {GENLOCK_INP_AD, "GENLOCK_INP_AD", 1, 1},
    {TITLE_CCROSS, "TITLE_CCROSS", 1, 1},
    {PHAS_BYP_1_8, "PHAS_BYP_1_8", 0xFF, 0},
    {PHAS_BYP_9_16, "PHAS_BYP_9_16", 0xFF, 0},
    {PHAS_BYP_17_24, "PHAS_BYP_17_24", 0xFF, 0},
    {PHAS_BYP_25_32, "PHAS_BYP_25_32", 0xFF, 0},
    {PHAS_BYP_33_40, "PHAS_BYP_33_40", 0xFF, 0},
    {AUX_BUS_CORR, "AUX_BUS_CORR", 1, 1},
    {MAX_AUX, "MAX_AUX", 0x30, 10},
    {AUX_OUT_8BIT, "AUX_OUT_8BIT", 1, 0},
    {ME_OUT_8BIT, "ME_OUT_8BIT", 0x0F, 0},
    {OFFSET_TRANSI, "OFFSET_TRANSI", 1, 0},
    {BOX_SOFTNESS, "BOX_SOFTNESS", 1, 1},
    {AUX_BLANKING, "AUX_BLANKING", 1, 1},
    {LAYERED_MODE, "LAYERED_MODE", 1, 0},
    {ME_OUTPUT_CONFIG, "ME_OUTPUT_CONFIG", 1, 1},
    {TRANS_BORDER, "TRANS_BORDER", 1, 0},
    {SPEC_BUS, "SPEC_BUS", 1, 1},
    {HD_KEY4, "HD_KEY4", 0, kKept},
    {INPUT_SCALER_1_8, "INPUT_SCALER_1_8", 0xFF, kKept},
    {INPUT_SCALER_9_16, "INPUT_SCALER_9_16", 0xFF, kKept},
    {INPUT_SCALER_17_24, "INPUT_SCALER_17_24", 0xFF, kKept},
    {INPUT_SCALER_25_32, "INPUT_SCALER_25_32", 0xFF, kKept},
    {OUTPUT_SCALER_1_8, "OUTPUT_SCALER_1_8", 0xFF, kKept},
    {OUTPUT_SCALER_9_16, "OUTPUT_SCALER_9_16", 0xFF, kKept},
    {AUX_41_48, "AUX_41_48", 0xFF, kKept},
    {PHAS_BYP_41_48, "PHAS_BYP_41_48", 0xFF, 0},
};

constexpr std::array<SysOptionRow, kNumSysOptions> WithReservedRows()
{
    std::array<SysOptionRow, kNumSysOptions> rows{};
    for (std::uint8_t number = 0; number < kNumSysOptions; ++number) {
        rows[number].number = number;
    }
    for (const SysOptionRow& row : kNamedOptions) {
        rows[row.number] = row;
    }
    return rows;
}

}  // namespace

constexpr std::array<SysOptionRow, kNumSysOptions> sysOptionList = WithReservedRows();

}  // namespace mixer
