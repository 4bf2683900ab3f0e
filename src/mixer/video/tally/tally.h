// One of the five objects through which tally enters and leaves the frame. It collects what panels, the
// application and serial tally boxes declare to be on air, decides which colours are calculated for it, and
// passes the result on to panels, boxes and general-purpose outputs. The first, TallyOverAll, shows the sum
// of all five. Everything runs under the video-object lock.
#pragma once

#include "mixer/application/settings/app_set.h"
#include "mixer/link/rse_session.h"
#include "mixer/video/tally/tally_mf.h"

namespace mixer {

// What SystemEvent::TallyRefreshed points at.
struct _TTally
{
    TTallyIn* pTallyIn = nullptr;
    ByTallyColour<tTallyBitArray> tallyBits{};
};

struct _TTallyEnv
{
    // For red, green and yellow in turn, the addresses of three boxes as masks.
    using Boxes = std::array<Le<std::uint32_t>, 9>;

    Boxes controllerBox{};
    Boxes tributaryBox{};
    // The highest port that a panel may set, which the file keeps as well.
    static constexpr std::uint8_t kHighestPort = 21;

    std::uint8_t controllerPort = 0;  // 0: off
    std::uint8_t tributaryPort = 0;
    std::array<std::uint8_t, 2> spare{};
};
static_assert(Record<_TTallyEnv> && sizeof(_TTallyEnv) == 76);

class CTally : public CRseSession
{
public:
    CTally();
    ~CTally() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    void InitApplicationSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    // An application put in place whole is driven without a state check: the seeds come from its index again.
    void DriveState() override;
    bool OnShowState() override;

    // The result of a calculation. A null array keeps its last value.
    void RefreshTally(const tTallyBitArray* red, const tTallyBitArray* green, const tTallyBitArray* yellow);

    // As many leading bytes of the array as fit.
    void GetRedTally(std::span<std::uint8_t> buffer) const { CopyTally(TALLY_TYPE_RED, buffer); }
    void GetYellowTally(std::span<std::uint8_t> buffer) const { CopyTally(TALLY_TYPE_YELLOW, buffer); }

    // Decides which colours are calculated, and asks for a calculation.
    void ManageTally();

private:
    // The two sessions: the frame drives tally boxes, and plays such boxes to another controller.
    enum Side : std::uint8_t
    {
        kController,
        kTributary,
        kSideCount
    };

    // One colour as boxes send and get it, lowest bit first.
    using Status = std::array<std::uint8_t, kNumSerialTallyOutBits / 8>;

    struct Colour
    {
        std::uint8_t boxConnected = 0;
        bool internActive = false;  // a panel has sent a bitmap
        bool indexActive = false;   // the application has, or has had, seeds
        bool extReady = false;      // the status from the boxes is valid
        Status oldExtTallyInStatus{};
    };

    // One flag of the application's index.
    struct IndexPlace
    {
        bool IsValid() const { return colour < kNumTallyColors && seed < kTallySeedCount; }

        std::uint8_t colour = 4;
        std::uint8_t seed = 0x40;
    };

    // What all five objects have in common.
    struct Shared
    {
        int protocolSelectCount;  // of the objects that have a port
        bool serialTallyAssignmentActive;
        bool serialTallyInAssignmentActive;
        // For each bit sent to the boxes, the tally bit that it shows; for each bit received, its seed.
        ByTallyColour<SerialTallyRow<kNumSerialTallyOutBits>> serialTallyAssignTab;
        ByTallyColour<SerialTallyRow<kNumSerialTallyInBits>> serialTallyInAssignTab;
    };

    static const KeywordTable<CTally> kwFuncTally;
    static Shared s_shared;

    bool IsOverAll() const { return m_tCdCo == kTallyOverAll; }
    TTallyIn& TallyIn() const { return *m_tally.pTallyIn; }
    void CopyTally(int colour, std::span<std::uint8_t> buffer) const;
    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void ShowColour(int colour) const;

    // Seeds from panels and from the application.
    void KwTallyIn(CVideoObjectMsg& msg);
    void KwTallyOut(CVideoObjectMsg& msg);
    void KwTallyInBitmap(CVideoObjectMsg& msg);
    void KwTallyInIndex(CVideoObjectMsg& msg);
    void HandleSeeds(CVideoObjectMsg& msg, FunctionRef<bool(ByteReader&)> take);
    bool TakeTallyIn(ByteReader& value);
    bool TakeBitmap(ByteReader& value);
    void SetIndex(const CVideoObjectMsg& msg);
    void ResetIndex();
    void AnswerIndex(CVideoObjectMsg& msg);
    void UpdateIndexTable();
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);

    // Tally boxes.
    std::uint8_t& PortOf(Side side) const;
    _TTallyEnv::Boxes& BoxesOf(Side side) const;
    void InitSessions();
    void KwControllerPort(CVideoObjectMsg& msg) { HandlePort(msg, kController); }
    void KwTributaryPort(CVideoObjectMsg& msg) { HandlePort(msg, kTributary); }
    void KwTallyBoxes(CVideoObjectMsg& msg) { HandleBoxes(msg, kController); }
    void KwSimulatedTallyBoxes(CVideoObjectMsg& msg) { HandleBoxes(msg, kTributary); }
    void HandlePort(CVideoObjectMsg& msg, Side side);
    void HandleBoxes(CVideoObjectMsg& msg, Side side);
    void AnnounceEnvSettings(bool changed) override;
    void EnvUpdateSetting(_TCmdDestObj announcer, const _TMfEnvrnmEnvironment* environment);
    const char* GetMenuType(std::uint8_t side) const override;
    void SessionInitCallback(std::uint8_t side) override;
    void SessionMsgCallback(std::uint8_t side, const HapContent& message) override;
    void TallyStatusFromRSE(ByteReader& message);
    void BoxStateFromRSE(ByteReader& message);
    void AssignInputTally(int colour);
    void ConfigurationToRSE(Side side);
    void TallyStatusToRSE();
    Status StatusOf(int colour) const;

    _TTally m_tally;
    ByTallyColour<Colour> m_colours{};
    bool m_protocolSelected = false;
    IndexPlace m_answer;  // the flag that the next feedback of the index reports

    // These stand in until the real records are known, and for good if there is no room for those.
    _TTallyEnv m_unstoredEnv;
    TAppTallyIndex m_unstoredIndex{};
    _TTallyEnv* ptTallyEnv = &m_unstoredEnv;
    TAppTallyIndex* ptAppSet = &m_unstoredIndex;
};

}  // namespace mixer
