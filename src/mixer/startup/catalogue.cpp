#include "mixer/startup/catalogue.h"

// The system
#include "mixer/core/feedback/warning_target.h"
#include "mixer/link/ser_port.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/system/system.h"

// Diagnosis
#include "mixer/system/diagnosis/cmd_trace.h"
#include "mixer/system/diagnosis/diagnose.h"

// Applications
#include "mixer/application/control/app_control.h"
#include "mixer/application/loader/app_load.h"
#include "mixer/application/settings/app_settings.h"

// Sources
#include "mixer/video/sources/src_subst_table.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/sources/video_input_pattern.h"

// Buses
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/crossbar.h"
#include "mixer/video/buses/mask_bus.h"
#include "mixer/video/buses/mp_video_store.h"
#include "mixer/video/buses/spec_bus.h"

// Tally
#include "mixer/video/tally/async_detector.h"
#include "mixer/video/tally/tally.h"

// Banks
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/bank/transfer/mf_misc.h"

// Transitions
#include "mixer/video/transition/object/transi.h"

// Keyers
#include "mixer/video/keyer/object/key.h"

// Key memories and mask stores
#include "mixer/video/keyer/external/extern_key.h"
#include "mixer/video/keyer/memory/key_memory.h"
#include "mixer/video/keyer/stores/mask_store.h"

// Outside devices
#include "mixer/devices/audio_mixer/ext_esam2.h"
#include "mixer/devices/automation/ext_automation_control.h"
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_com.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_name.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/devices/gpo/gpo.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/devices/router_ident/xbar.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/devices/vtr_control/vtr_ctl.h"
#include "mixer/devices/vtr_emulation/vtr_emu_settings.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"

// Transform engines
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"

// Edit lists
#include "mixer/recall/edit_lists/editor/atl_editor.h"

// Wipes
#include "mixer/video/wipe/object/wipe.h"

// Memories
#include "mixer/recall/memories/object/memo.h"

// Pictures
#include "mixer/video/picture/background/color_background.h"
#include "mixer/video/picture/correction/aux_bus_correction.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/picture/effects/mp_mont_proc.h"
#include "mixer/video/picture/scaler/scaler.h"
#include "mixer/video/picture/scaler/scaler_settings.h"

#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"

#include <string_view>

namespace mixer {
namespace {

struct Numbers
{
    constexpr Numbers(int only) : first(only), last(only) {}
    constexpr Numbers(int from, int to) : first(from), last(to) {}

    int first = 0;
    int last = 0;
};

enum class Owner
{
    Application,   // starts in the default application, and can be moved
    Shared,        // belongs to no application
    SharedDefault  // the same, and stands in where an application has no object of its own
};

// One object for each cd and, within that, for each co.
// `names` either lists them by co, with commas between, or is a pattern:
//     {bank}  PP, ME1 to ME3     {cd}  0 to 3
//     {n} {nn}  the place among the row's co, from 1, in one or two digits     {i} {ii}  the same from 0
struct Row
{
    Numbers cd;
    Numbers co;
    std::string_view names;
    ObjectFactory create = nullptr;
    Owner owner = Owner::Application;
};

template <typename T>
CDataBaseEntry* Make(_TCmdDestObj)
{
    return new T();
}

template <typename T>
CDataBaseEntry* Adopt(_TCmdDestObj)
{
    return T::GetInstance();
}

CDataBaseEntry* MakeMontProc(_TCmdDestObj address)
{
    return new CMpMontProc(static_cast<std::uint8_t>(address.co - kMontProc1.co));
}

constexpr Numbers kBanks{Cd::PP, Cd::ME3};
constexpr const char* kBankNames[kBankCount] = {"PP", "ME1", "ME2", "ME3"};

// clang-format off
constexpr Row kRows[] = {
    {0x22, 0x01, "MF_ENVIR", Make<CMfEnvironment>},
    {0x22, 0x02, "APPCTRL", Make<CAppControl>, Owner::Shared},
    {0x23, 0x00, "DEFAULT", Make<CAppSettings>, Owner::SharedDefault},

    {0x40, 0x00, "KeyMemDefault", Make<CKeyMemory>, Owner::SharedDefault},

    {kBanks, 0x08, "{bank}_TRANSI", Make<CTransi>},

    {kBanks, {0x10, 0x11}, "{bank}_WIPE{n}", Make<CComplexWipeVO>},
    {{Cd::PP, Cd::ME2}, {0x18, 0x1B}, "{bank}_KWIPE{n}", Make<CKeyerWipeVO>},
    {Cd::ME3, {0x18, 0x1A}, "ME3_KWIPE{n}", Make<CKeyerWipeVO>},
    {Cd::ME3, 0x1B, "ME3_kWIPE4", Make<CKeyerWipeVO>},

    {Cd::PP, {0xA1, 0xA4}, "TE_CHAN{n}", Make<CTEChannelVidObj>},
    {Cd::PP, {0xB1, 0xB4}, "TE_GLOBAL{n}", Make<CTECommonVidObj>},
    {Cd::PP, 0xA0, "TE_MASTER1", Make<CTEMaster>},
    {Cd::ME1, {0xA1, 0xA4}, "ME1_TE_CHAN{n}", Make<CTEChannelVidObj>},
    {Cd::ME1, {0xB1, 0xB4}, "ME1_TE_GLOBAL{n}", Make<CTECommonVidObj>},
    {Cd::ME1, 0xA0, "ME1_TE_MASTER1", Make<CTEMaster>},
    {Cd::ME2, {0xA1, 0xA4}, "ME2_TE_CHAN{n}", Make<CTEChannelVidObj>},
    {Cd::ME2, {0xB1, 0xB4}, "ME2_TE_GLOBAL{n}", Make<CTECommonVidObj>},
    {Cd::ME2, 0xA0, "ME2_TE_MASTER1", Make<CTEMaster>},
    {Cd::ME3, {0xA1, 0xA4}, "ME3_TE_CHAN{n}", Make<CTEChannelVidObj>},
    {Cd::ME3, {0xB1, 0xB4}, "ME3_TE_GLOBAL{n}", Make<CTECommonVidObj>},
    {Cd::ME3, 0xA0, "ME3_TE_MASTER1", Make<CTEMaster>},

    {0x53, 0x01, "TIMELINES_VIEW", Make<CTimelinesVidObj>},

    {kBanks, {0x20, 0x23}, "{bank}_KEY{n}", Make<CKey>},

    {Cd::PP, {0x24, 0x26}, "EXT_DSK{n}", Make<CExternKey>},

    {kBanks, 0x01, "CRSBAR_{cd}", Make<CCrossbar>},
    {kBanks, 0x60, "SPEC1{bank}", Make<CSpecBus>},
    {kBanks, 0x61, "SPEC2{bank}", Make<CSpecBus>},

    {kBanks, 0x02, "BUSCORR_{cd}", Make<CBusCorrection>},
    {kBanks, 0x04, "RGB_BUSCORR_{cd}", Make<CRgbBusCorrection>},

    {{Cd::ME1, Cd::ME3}, 0x03, "MASKBUS{cd}", Make<CMaskBus>},

    {kBanks, 0x30, "MASKST_{cd}", Make<CMaskStore>},

    {kBanks, 0x40, "MEMISC_{cd}", Make<CMeMisc>},

    {0x12, {0x01, 0x03}, "COLBGD{n}", Make<CColorBackground>},
    {kBanks, 0x50, "COLBGD{bank}", Make<CColorBackground>},

    {0x10, {0x01, 0x30}, "AUXBUS{n}", Make<CAuxCrosspoint>},

    {0x25, {0x01, 0x30}, "AUXCOR{n}", Make<CAuxBusCorrection>},

    {Cd::Substitution, {0x01, 0x0F}, "SUBSTAB{n}", Make<CSrcSubstTable>},
    {Cd::Input, 0x00, "BLCK", Make<CVideoInput>},
    {Cd::Input, {0x01, 0x60}, "IN{nn}", Make<CVideoInput>},
    {Cd::Input, 0x80, "VSTO", Make<CVideoInput>},
    {Cd::Input, {0x81, 0x88}, "SPB{n}", Make<CVideoInput>},
    {Cd::Input, {0x89, 0x8E}, "RAM{n}", Make<CVideoInput>},
    {Cd::Input, {0x90, 0x92}, "COL{n}", Make<CVideoInput>},
    {Cd::Input, 0x98, "COLM", Make<CVideoInput>},
    {Cd::Input, 0x99, "COLT", Make<CVideoInputPattern>},
    {Cd::Input, {0xA0, 0xA4}, "MAIN,ME1 ,ME2 ,ME3 ,MEH ", Make<CVideoInput>},
    {Cd::Input, {0xB0, 0xB4}, "PVWP,PVW1,PVW2,PVW3,PVWH", Make<CVideoInput>},
    {Cd::Input, {0xB8, 0xBD}, "VST{n}", Make<CVideoInput>},
    {Cd::Input, {0xC0, 0xC7}, "ES01,ES02,ES11,ES12,ES21,ES22,ES31,ES32", Make<CVideoInput>},
    {Cd::Input, {0xC8, 0xCB}, "PPKY,M1KY,M2KY,M3KY", Make<CVideoInput>},
    {Cd::Input, {0xD0, 0xD3}, "CLNF,M1CF,M2CF,M3CF", Make<CVideoInput>},
    {Cd::Input, {0xD4, 0xD9}, "PPCP,PPUB,PPUC,M1CP,M1UB,M1UC", Make<CVideoInput>},
    {Cd::Input, {0xDA, 0xDF}, "M2CP,M2UB,MHCP,M3CP,M3UB,M3UC", Make<CVideoInput>},
    {Cd::Input, {0xE0, 0xEF}, "VR{ii}", Make<CVideoInput>},
    {Cd::Input, {0xF0, 0xF2}, "WHIT,FLK1,FLK2", Make<CVideoInput>},

    {0x14, 0x01, "VIDSTORE", Make<CMpVideoStore>},

    {0x14, {0x02, 0x03}, "MONTPROC{n}", MakeMontProc},

    {0x17, {0x01, 0x0F}, "PORT{n}", Make<CSerPort>},

    {kExtDveCd, {0x01, 0x02}, "DVE{n}", Make<CExtDve>},
    {kDVxCd, {0x10, 0x13}, "DVXCHANNEL{n}", Make<CDVxChannel>},
    {kDVxCd, 0x18, "DVXCHANNELG", Make<CDVxChannel>},
    {kDVxCd, kDVxCommonCo, "DVXCOMMON", Make<CDVxCommon>},
    {kRamRecCd, {0x10, 0x13}, "RAMRECCHANNEL{n}", Make<CRamRecChannel>},
    {kRamRecCd, kRamRecCommonCo, "RAMRECCOMMON", Make<CRamRecCommon>},
    {kVtrCtlCd, {0x01, kVtrCtlCount}, "VTRCTL{n}", Make<CVtrCtl>},
    {kUmdAddress.cd, kUmdAddress.co, "UMD", Make<CUmd>},
    {kAuxCpCd, {0x01, 0x04}, "AUXCP{n}", Make<CAuxCp>},
    {kVsdCtlCd, {0x01, 0x04}, "VSDCTL{n}", Make<CVsdCtl>},
    {kGpoCd, {0x01, kGpoCount}, "GPO{n}", Make<CGPO>},
    {kGpiCd, {0x01, kGpiCount}, "GPI{n}", Make<CGPI>},

    {0x18, 0x00, "TallyOverAll", Make<CTally>},
    {0x18, {0x01, 0x04}, "Tally{n}", Make<CTally>},

    {kXBarAddress.cd, kXBarAddress.co, "XBarIdent", Make<CXBar>},
    {kPBusCd, 0x01, "PBUS", Make<CExtPBus>},
    {kEsamAddress.cd, kEsamAddress.co, "Esam", Make<CExtEsam2>},
    {kAutomationCd, {0x01, 0x02}, "AUTO_CTRL{n}", Make<CExtAutomationControl>},
    {kVtrEmuSettingsAddress.cd, kVtrEmuSettingsAddress.co, "VTREMUSETS", Make<CVtrEmuSettings>},
    {kVtrEmulationCd, {0x01, 0x05}, "VTREMU{n}", Make<CVtrEmulation>},

    {0x4A, 0xE0, "INSCALER_SETS", Make<CScalerSettings>},
    {0x4B, 0xE0, "OUTSCALER_SETS", Make<CScalerSettings>},
    {0x4A, {0x01, 0x1E}, "INSCALER{n}", Make<CScaler>},
    {0x4B, {0x01, 0x0C}, "OUTSCALER{n}", Make<CScaler>},

    {kExtAuxBusSession.cd, kExtAuxBusSession.co, "ExtAuxBus", Make<CExtAuxBus>},
    {kExtAuxBusCd, kExtAuxBusNameCo, "EABusName", Make<CExtAuxBusName>},
    {kExtAuxBusCd, {kFirstExtAuxBusCo, kLastExtAuxBusCo}, "EABus{i}", Make<CExtAuxBusCom>},

    {kBanks, 0x0E, "{bank}_MEMO", Make<CMemo>},
    {0x1E, 0x00, "DEF_APP_MEMO", Make<CMemo>},

    {0x50, 0x01, "ATL_EDITOR", Make<CAtlEditor>},

    {0x22, 0x10, "MFMISC", Make<CMFMisc>},

    {0x22, 0x11, "ASYNC", Make<CAsyncDetector>},

    {Cd::System, 0x04, "DIAGNOSIS_MF", Make<CDiagnose>},

    {Cd::System, 0x01, "SYSTEM", Adopt<CSystem>, Owner::Shared},
    {Cd::System, 0x03, "APPLOAD", Make<CAppLoad>},
    {Cd::System, 0x02, "WARNTRGT", Adopt<CWarningTarget>, Owner::Shared},
    {Cd::System, 0x10, "CMDTRACE", Make<CCmdTrace>},
};
// clang-format on

void Replace(std::string& text, std::string_view placeholder, const std::string& value)
{
    if (const std::size_t position = text.find(placeholder); position != std::string::npos) {
        text.replace(position, placeholder.size(), value);
    }
}

std::string TwoDigits(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

std::string NameOf(const Row& row, int cd, int co)
{
    const int place = co - row.co.first;
    std::string_view names = row.names;
    for (int skipped = 0; skipped < place && names.find(',') != std::string_view::npos; ++skipped) {
        names.remove_prefix(names.find(',') + 1);
    }
    std::string name(names.substr(0, names.find(',')));
    Replace(name, "{bank}", cd < kBankCount ? kBankNames[cd] : "");
    Replace(name, "{cd}", std::to_string(cd));
    Replace(name, "{n}", std::to_string(place + 1));
    Replace(name, "{nn}", TwoDigits(place + 1));
    Replace(name, "{i}", std::to_string(place));
    Replace(name, "{ii}", TwoDigits(place));
    return name;
}

CatalogueEntry EntryOf(const Row& row, int cd, int co)
{
    return {.address = {static_cast<std::uint8_t>(cd), static_cast<std::uint8_t>(co)},
            .name = NameOf(row, cd, co),
            .create = row.create,
            .application = row.owner == Owner::Application ? kDefaultApplication : kSharedApplication,
            .attributes = {row.owner == Owner::SharedDefault}};
}

}  // namespace

std::vector<CatalogueEntry> Catalogue()
{
    std::vector<CatalogueEntry> entries;
    for (const Row& row : kRows) {
        for (int cd = row.cd.first; cd <= row.cd.last; ++cd) {
            for (int co = row.co.first; co <= row.co.last; ++co) {
                entries.push_back(EntryOf(row, cd, co));
            }
        }
    }
    return entries;
}

}  // namespace mixer
