// A downstream keyer that lives in an outside device. The object keeps its values and sends them in blocks
// through a device session, feeds it key and fill on two aux buses that it takes over, and follows those in
// the tally. The PP bank hands it its transition amounts. Everything runs under the video-object lock.
#pragma once

#include "mixer/link/rse_session.h"
#include "mixer/video/keyer/external/extern_key_records.h"
#include "mixer/video/keyer/external/transi_ext_key_ifc.h"

#include <string>
#include <vector>

namespace mixer {

class CExternKey : public CRseSession, public CTransiExtKeyIfc
{
public:
    CExternKey();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;
    void DriveState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    const char* GetKeywordName(int keyword) const override;
    void* GetInterface(int number) override;
    int DeAssignAuxBus(_TCmdDestObj user, std::uint8_t keyword) override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    int SaveExtra(Block dst) override { return SaveBlock(dst, BytesOf(*m_state)); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }
    int SavePartOfObject(EPartOfVideoObject part, std::uint8_t keyword, Block dst) override;
    int RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan src) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    // A dissolve moves the box's edges and its position each by itself; the position follows the edges again.
    void TieInterpolated(Block state, bool live) override;

    void SetKeyCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t mode) override;
    void SetFtbCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t mode) override;

private:
    static constexpr std::uint8_t T_EXT_DSK = 0;
    static constexpr std::uint8_t m_maxNumAuxBusses = 48;
    static constexpr std::uint8_t kHighestPort = 15;
    static constexpr std::uint32_t kDebugKeyer = 0x10;

    // One half of the fader block.
    struct Fader
    {
        std::int16_t amount = 0;
        std::int16_t time = 0;
        std::uint8_t mode = 0;  // 0: nothing for the device to do
    };

    // Why the key source is looked at again. A check also repairs an unknown mode, and reports only a key
    // source that it has changed.
    enum class CouplingCause
    {
        Check,
        NewFill,
        NewMode
    };

    enum class EMaskParamChanged
    {
        PosH,
        PosV,
        Left,
        Right,
        Top,
        Bottom
    };

    static const KeywordTable<CExternKey> kwFuncExternKey;

    // The session.
    void SessionInitCallback(std::uint8_t typeId) override;
    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void AnnounceEnvSettings(bool save) override;
    const char* GetMenuType(std::uint8_t) const override { return m_menuType.c_str(); }
    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    std::vector<std::uint8_t> MakeBlock(ExtKeyBlock block) const;
    void SendBlock(ExtKeyBlock block) { SessionMsg(T_EXT_DSK, MakeBlock(block)); }
    void AllBlocksToRse(ExtKeyBlock last);
    void TakeFromDevice(ExternKeyKeyword keyword, std::uint8_t& member, std::uint8_t value);
    void SetAmount(Fader& fader, Fader wanted, bool autoOnly);

    // Sources, aux buses and tally.
    bool AllocateAuxForExtKeyBus(std::uint8_t bus, ExternKeyKeyword served, std::uint8_t prevAux,
                                 bool withWarning);
    void ReportSourcesToAsyncDetector();
    void DriveKeyAndFillSource();
    void DetermineCoupled(CouplingCause cause);
    void EvaluateCoupled();
    void TallyBackground(int colour);
    void PassTally(_TCmdDestObj object, std::uint8_t keyword, int colour);

    // Keywords.
    void HandleInBlock(CVideoObjectMsg& msg, const KeywordValue& value, ExtKeyBlock block);
    void HandleSourceChoice(CVideoObjectMsg& msg, const KeywordValue& value, Step after,
                            CouplingCause checked);
    void HandleMaskParameter(CVideoObjectMsg& msg, Le<std::int16_t>& member, EMaskParamChanged parameter);
    void HandleAuxBus(CVideoObjectMsg& msg, std::uint8_t& bus, ExternKeyKeyword served);
    void DetermineKeyMode();
    void CheckBoxMaskParameters(EMaskParamChanged changed);
    void SetType(const CVideoObjectMsg& msg, std::string_view name);

    void KwNull(CVideoObjectMsg& msg);
    void KwKeyMode(CVideoObjectMsg& msg);
    void KwFillSource(CVideoObjectMsg& msg);
    void KwKeySource(CVideoObjectMsg& msg);
    void KwCoupledMode(CVideoObjectMsg& msg);
    void KwForegroundFade(CVideoObjectMsg& msg);
    void KwKeyInvert(CVideoObjectMsg& msg);
    void KwKeyOpacity(CVideoObjectMsg& msg);
    void KwFillMatteOn(CVideoObjectMsg& msg);
    void KwKeyPreview(CVideoObjectMsg& msg);
    void KwKeyModeDisplay(CVideoObjectMsg& msg);
    void KwHue(CVideoObjectMsg& msg);
    void KwChroma(CVideoObjectMsg& msg);
    void KwVexaLuminance(CVideoObjectMsg& msg);
    void KwClipAddKey(CVideoObjectMsg& msg);
    void KwGainAddKey(CVideoObjectMsg& msg);
    void KwClipLumKey(CVideoObjectMsg& msg);
    void KwGainLumKey(CVideoObjectMsg& msg);
    void KwClipChrKey(CVideoObjectMsg& msg);
    void KwGainChrKey(CVideoObjectMsg& msg);
    void KwKeyReset(CVideoObjectMsg& msg);
    void KwColFill1Hue(CVideoObjectMsg& msg);
    void KwColFill1Chroma(CVideoObjectMsg& msg);
    void KwColFill1Lum(CVideoObjectMsg& msg);
    void KwMaskOn(CVideoObjectMsg& msg);
    void KwMaskInvert(CVideoObjectMsg& msg);
    void KwMaskPosH(CVideoObjectMsg& msg);
    void KwMaskPosV(CVideoObjectMsg& msg);
    void KwMaskLeft(CVideoObjectMsg& msg);
    void KwMaskRight(CVideoObjectMsg& msg);
    void KwMaskTop(CVideoObjectMsg& msg);
    void KwMaskBottom(CVideoObjectMsg& msg);
    void KwMaskBoxReset(CVideoObjectMsg& msg);
    void KwMaskBoxCenter(CVideoObjectMsg& msg);
    void KwPortNumber(CVideoObjectMsg& msg);
    void KwExtKeyerType(CVideoObjectMsg& msg);
    void KwAuxBusKey(CVideoObjectMsg& msg);
    void KwAuxBusFill(CVideoObjectMsg& msg);
    void KwBgdSource(CVideoObjectMsg& msg);
    void KwReturnProgram(CVideoObjectMsg& msg);
    void KwReturnPreset(CVideoObjectMsg& msg);
    void KwTallyExtern(CVideoObjectMsg& msg);
    void KwOptionMask(CVideoObjectMsg& msg);
    void KwOptionWipe(CVideoObjectMsg& msg);
    void KwOptionFillMatte(CVideoObjectMsg& msg);
    void KwOptionChromaKey(CVideoObjectMsg& msg);
    void KwOptionKeyOpacity(CVideoObjectMsg& msg);
    void KwOptionFtbExtAutoOnly(CVideoObjectMsg& msg);
    void KwOptionKeyExtAutoOnly(CVideoObjectMsg& msg);
    void KwWmx307InpCfg(CVideoObjectMsg& msg);

    // Stand in when a state area has no room.
    _TExternKey m_unstoredState;
    _TExternKeyEnv m_unstoredEnv;

    _TExternKey* m_state = &m_unstoredState;
    _TExternKeyEnv* m_env = &m_unstoredEnv;
    Fader m_keyFader;
    Fader m_ftbFader;
    std::string m_menuType;
};

}  // namespace mixer
