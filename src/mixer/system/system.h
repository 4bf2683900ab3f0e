// The keyword target for everything that concerns the frame as a whole: the LAN identity messages, the panel
// handshake, users, device name, date, reset and the external hardware access. It also keeps a copy of the
// system options, and every other object asks its getters what this frame has. Each application's flexible
// resources are kept here too, in a section of the application's file.
// Handlers run under the video-object lock; the getters may be called from any task.
#pragma once

#include "mixer/base/le.h"
#include "mixer/base/singleton.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/tick_scheduler.h"
#include "mixer/hardware/options/sys_options.h"
#include "mixer/storage/ini/app_settings_driver.h"
#include "mixer/system/system_keywords.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace mixer {

class CUserList;

// The object's block in the environment state area.
struct _TSystemEnvironment
{
    std::array<char, 33> deviceName{};  // a length byte and the characters
    std::uint8_t americanizedKey = 0;
    std::uint8_t americanizedTMem = 0;
    std::array<std::uint8_t, 13> unused{};
};

static_assert(sizeof(_TSystemEnvironment) == 48 && Record<_TSystemEnvironment>);

// Resources that an application may be given beyond what the options make static. The frame gives the values
// no meaning of its own: an application keeps them, and they travel in its file.
enum class FlexibleResource : std::uint8_t
{
    Wipe,         // the two generators of each of the four banks: bank 0 first, then bank 1, ...
    ChromaKey,    // the four keyers of each bank, in the same order
    ShadowStore,  // one for each bank
    MaskStore,    // one for each bank
    FrameStore,   // the frame stores 16 to 21
};

struct TFlexibleResources
{
    static constexpr int kCount = 38;
    std::array<Le<std::int16_t>, kCount> value{};
};

// The flexible resources of every application that the frame could run, by application number: it runs one,
// but keeps room for as many as there are application profiles on flash.
struct _TSystemApplications
{
    static constexpr int kApplications = 5;
    std::array<TFlexibleResources, kApplications> application{};
};

static_assert(sizeof(_TSystemApplications) == 380 && Record<_TSystemApplications>);

class CSystem : public CVideoObject, public CAppSettingsDriver, public Singleton<CSystem>
{
public:
    CSystem();
    ~CSystem() override;

    const char* GetName() const override { return "SYSTEM"; }
    bool OnShowState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    // Numbers beyond the table are commands that this frame does not know.
    Setting KeywordType(int keyword) const override;
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }

    // Empty while nobody has given the frame a name.
    std::string_view GetDeviceName() const;
    bool IsAmericanizedKey() const { return m_environment->americanizedKey != 0; }
    bool IsAmericanizedTMem() const { return m_environment->americanizedTMem != 0; }

    CUserList& Users() { return *m_users; }

    // Numbers count from 1, as in the application file. 0 for a number or an application that has none.
    std::int16_t GetFlexibleResource(int application, FlexibleResource kind, int number) const;
    // Frees what the application held.
    void StopApplication(int application);

    // Refuses an application number that has no place.
    int Open(const FileOpenRequest& request) override;

    // While on, the periodic tasks stand still, so that an outside tool can own the boards.
    static int ExternHWAccessEnable(int enable);
    static bool IsExternHWAccessEnabled() { return m_bExternHwAccessEnable; }
    static void Reset();

    void SetSOVec(const SysOptionVector& options) { m_options = options; }
    // To FB_UNICAST or FB_MULTICAST, and only in normal operation.
    void SendHWOptions(EVideoObjectMsgFeedback dest);

    // The options. Banks, keyers, buses and channels count from 0; where only some numbers make sense, any
    // other is reported as an assertion and gives false.
    std::uint8_t GetSOVecIdx(int number) const;
    std::uint8_t GetSysOptionNoOfInputs() const { return m_options[SysOption::NUM_INPUT]; }
    std::uint8_t GetSysOptionMaxAux() const { return m_options[SysOption::MAX_AUX]; }
    bool GetSysOptionAuxBus(std::uint8_t bus) const;
    bool GetSysOptionColbgd(std::uint8_t number) const { return OptionBit(SysOption::COLBGD_1_8, number); }
    bool GetSysOptionColbgdME(std::uint8_t bank) const { return OptionBit(SysOption::COLBGD_ME, bank); }
    bool GetSysOptionKeyFillMatte(std::uint8_t bank, std::uint8_t keyer) const;
    bool GetSysOptionKeyCleanupDensity(std::uint8_t bank, std::uint8_t keyer) const;
    bool GetSysOptionDVxChannel(std::uint8_t channel) const
    {
        return OptionBit(SysOption::DVX_CHANNEL, channel);
    }
    bool GetSysOptionSpecBus(std::uint8_t bus) const { return OptionBit(SysOption::SPEC_BUS, bus % 2); }
    bool GetSysOptionHDKey4(std::uint8_t bank) const { return OptionBit(SysOption::HD_KEY4, bank); }
    bool GetSysOptionInputScaler(std::uint8_t scaler) const;
    bool GetSysOptionOutputScaler(std::uint8_t scaler) const;
    std::uint8_t GetSysOptionVirtualSet(std::uint8_t bank) const;
    bool GetSysOptionVideoStandard(EVideoStandard standard) const;

    bool IsMerloMF_SD() const;
    bool IsMerloMF_HD() const;
    bool IsMerloMF() const { return IsMerloMF_SD() || IsMerloMF_HD(); }
    // Bank 4 is the half bank.
    bool MEAvailable(std::uint8_t bank) const;

    bool GetSysOptionKeyFullblown(std::uint8_t bank, std::uint8_t keyer) const;
    bool GetSysOptionStaticChromaKey(std::uint8_t bank, std::uint8_t keyer) const;
    bool GetSysOptionStaticWipe(std::uint8_t bank, std::uint8_t co) const;
    bool GetSysOptionStaticShadowStore(std::uint8_t bank) const;
    bool GetSysOptionStaticMaskStore(std::uint8_t bank) const;
    bool GetSysOptionStaticFrameStore(std::uint8_t co) const;
    bool GetSysOptionTEChannel(std::uint8_t channel, std::uint8_t bank) const;

    // This frame has no resources that move between applications, so what is static is all there is.
    bool GetSysOptionChromaKey(std::uint8_t bank, std::uint8_t keyer) const
    {
        return GetSysOptionStaticChromaKey(bank, keyer);
    }
    bool GetSysOptionWipe(std::uint8_t bank, std::uint8_t co) const
    {
        return GetSysOptionStaticWipe(bank, co);
    }
    bool GetSysOptionShadowStore(std::uint8_t bank) const { return GetSysOptionStaticShadowStore(bank); }
    bool GetSysOptionMaskStore(std::uint8_t bank) const { return GetSysOptionStaticMaskStore(bank); }
    bool GetSysOptionFrameStore(std::uint8_t co) const { return GetSysOptionStaticFrameStore(co); }

    // The same in every frame of this family.
    bool GetSysOptionTEExtendedEffects(std::uint8_t /*bank*/) const { return true; }
    bool GetSysOptionTindral(std::uint8_t /*bank*/) const { return true; }
    bool GetSysOptionRGBColorCorrection() const { return true; }
    bool GetSysOptionWardlink() const { return true; }
    bool GetSysOptionHDOperation() const { return true; }
    bool GetSysOptionSoftPatchPanel() const { return true; }
    bool GetSysOptionPpDskExtension() const { return false; }

private:
    static constexpr int kBoardIdCount = 3;
    static const KeywordTable<CSystem> KwFuncSystem;

    void OnUnsupportedKeyword(const CVideoObjectMsg& /*msg*/) override {}

    // Bit `bit` modulo 8 of one option, and bit `bit` of a run of options.
    bool OptionBit(int number, int bit) const;
    bool OptionRunBit(int first, int bit) const;

    void AnnounceEnvSettings(bool changed);
    void SysOptionsChanged();
    // A panel that connects before the device table knows it gets its answer after a wait, which runs in the
    // periodic task so that neither the fields nor the commands stop for it. One panel connecting again from
    // the same sender meanwhile gets that one answer; past kMaxLateConnects the panel is looked up at once.
    struct LateConnect
    {
        std::uint32_t panelAddress = 0;
        std::uint32_t sender = 0;  // network order; 0 when the connection came from inside the frame
        JobId job;
    };
    static constexpr std::size_t kMaxLateConnects = 16;

    void AnswerWhenAnnounced(std::uint32_t panelAddress, std::uint32_t sender);
    void AnswerLateConnect(std::uint32_t panelAddress, std::uint32_t sender);
    void SendConnectMFAck(std::uint32_t sender, std::uint8_t application, std::uint8_t userInterface);
    void SendToPanels(EVideoObjectMsgFeedback dest, SystemKeyword keyword, ByteSpan value);

    void KwITry(CVideoObjectMsg& msg);
    void KwIAm(CVideoObjectMsg& msg);
    void KwIAmReady(CVideoObjectMsg& msg);
    void KwConnectMF(CVideoObjectMsg& msg);
    void KwPanelToNormalOperation(CVideoObjectMsg& msg);
    void KwDDPing(CVideoObjectMsg& msg);
    void KwPeriodicMessagesCtrl(CVideoObjectMsg& msg);

    void KwLoginUser(CVideoObjectMsg& msg);
    void KwInstallUser(CVideoObjectMsg& msg);
    void KwChangePassword(CVideoObjectMsg& msg);
    void KwChangePrivilege(CVideoObjectMsg& msg);
    void KwDeinstallUser(CVideoObjectMsg& msg);

    void KwSetDeviceName(CVideoObjectMsg& msg);
    void HandleLayoutFlag(CVideoObjectMsg& msg, std::uint8_t& flag);
    void KwSetAmericanizedKey(CVideoObjectMsg& msg);
    void KwSetAmericanizedTMem(CVideoObjectMsg& msg);
    void KwSetDate(CVideoObjectMsg& msg);
    void KwReset(CVideoObjectMsg& msg);
    void KwHWOptions(CVideoObjectMsg& msg);
    void KwExternHWAccessEnable(CVideoObjectMsg& msg);

    static std::span<const EntryKey> FlexibleResourceKeys();
    int GenerateLine(std::span<char> line) override;
    void InitSettingsBuffer() override { m_flexibleBuffer = {}; }
    void DriveMySettings(int appNr) override;
    void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value) override;

    static inline bool m_bExternHwAccessEnable = false;

    std::unique_ptr<CUserList> m_users;
    SysOptionVector m_options{};
    std::array<Le<std::uint16_t>, kBoardIdCount> m_boardIds{};
    _TSystemEnvironment m_unstored;  // stands in until Init, and for good if the state area has no room
    _TSystemEnvironment* m_environment = &m_unstored;
    _TSystemApplications m_unstoredApplications;  // the same for the application state
    _TSystemApplications* m_applications = &m_unstoredApplications;
    TFlexibleResources m_flexibleBuffer;  // what the section is written from or parsed into
    std::vector<LateConnect> m_lateConnects;
};

}  // namespace mixer
