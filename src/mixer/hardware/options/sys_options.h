// The system options: 130 bytes that say what this frame has. Panels receive the whole vector, so the
// numbers are part of the protocol. Numbers without a name are reserved and stay 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace mixer {

constexpr int kNumSysOptions = 130;
using SysOptionVector = std::array<std::uint8_t, kNumSysOptions>;

// Not scoped, because the numbers index the vector and run in groups (PP__PRSNT + bank).
namespace SysOption {
enum Number : std::uint8_t
{
    PP_WIPE1 = 0,
    PP_WIPE2,
    ME1_WIPE1,
    ME1_WIPE2,
    ME2_WIPE1,
    ME2_WIPE2,
    ME3_WIPE1,
    ME3_WIPE2,
    INP_EXTEN,
    MNTG_PROC,
    UNUSED1,
    UNUSED2,
    UNUSED3,
    VID_STORE,
    TXT_STORE,
    CKEY1_PP = 15,
    CKEY1_ME1,
    CKEY1_ME2,
    CKEY1_ME3,
    UNUSED4,
    CKEY2_PP = 20,
    CKEY2_ME1,
    CKEY2_ME2,
    CKEY2_ME3,
    PP__PRSNT = 24,
    ME1_PRSNT,
    ME2_PRSNT,
    ME3_PRSNT,
    MF_TYPE = 28,
    NUM_INPUT,
    TALLY,
    ATL,
    VRSET_ME1,
    VRSET_ME2,
    VRSET_ME3,
    ME_COUPLE,
    AUX_1_8 = 36,  // one bit for each aux bus; continued by AUX_41_48
    AUX_9_16,
    AUX_17_24,
    AUX_25_32,
    AUX_33_40,
    COLBGD_1_8,
    COLBGD_ME,
    KFMATTE_PP = 43,  // one bit for each keyer
    KFMATTE_ME1,
    KFMATTE_ME2,
    KFMATTE_ME3,
    KCLNDNS_PP = 47,  // one bit for each keyer
    KCLNDNS_ME1,
    KCLNDNS_ME2,
    KCLNDNS_ME3,
    DVX_CHANNEL = 51,
    RAMREC_CHANNEL,
    SHADOW_STORE,
    KEY3_FB,  // one bit for each bank
    KEY4_FB,
    KEY5_RETURN,
    VID_STAND_1 = 57,  // one bit for each video standard
    VID_STAND_2,
    VID_STAND_3,
    VID_STAND_4,
    FORMAT_4_3,
    GENLOCK_INP_AD,
    TITLE_CCROSS,
    PHAS_BYP_1_8 = 64,
    PHAS_BYP_9_16,
    PHAS_BYP_17_24,
    PHAS_BYP_25_32,
    PHAS_BYP_33_40,
    AUX_BUS_CORR,
    MAX_AUX = 70,
    AUX_OUT_8BIT,
    ME_OUT_8BIT,
    OFFSET_TRANSI,
    BOX_SOFTNESS,
    AUX_BLANKING,
    LAYERED_MODE = 95,
    ME_OUTPUT_CONFIG,
    TRANS_BORDER = 98,
    SPEC_BUS = 103,
    HD_KEY4 = 113,
    INPUT_SCALER_1_8 = 116,
    INPUT_SCALER_9_16,
    INPUT_SCALER_17_24,
    INPUT_SCALER_25_32,
    OUTPUT_SCALER_1_8,
    OUTPUT_SCALER_9_16,
    AUX_41_48 = 126,
    PHAS_BYP_41_48,
};
}  // namespace SysOption

// The low two bits of a mainframe type are its number of banks, 0 meaning four.
constexpr int kMainframeFourBanks = 0x70;
constexpr int kMainframeOneBank = 0x71;
constexpr int kMainframeTwoBanks = 0x72;
constexpr int kMainframeThreeBanks = 0x73;

// Where the board identity that belongs to an option is read.
enum class EBordIDLocation : std::uint8_t
{
    Controller = 0,
    Backplane = 1,
    Store = 2,
    None = 0xFF
};

struct SysOptionRow
{
    std::uint8_t number = 0;
    const char* name = "RESERVED";
    std::uint8_t defaultValue = 0;
    std::optional<std::uint8_t> fixedValue;  // what every update writes; without one the entry is kept
    EBordIDLocation location = EBordIDLocation::None;
};

// Row n describes option n.
extern const std::array<SysOptionRow, kNumSysOptions> sysOptionList;

}  // namespace mixer
