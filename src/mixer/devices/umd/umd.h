// The displays under the monitors: a controller on one serial port serves 96 displays of eight characters,
// each with a tally LED byte and a blink mask. For each display the operator chooses what it shows (an input,
// a bank's output or preview, a bus, an aux bus, a timecode, a text of its own); a task of the object makes
// the texts and LED bytes every 40 ms and sends what changed through a plug-in under "/umd/".
//
// Keywords and events run under semMVideoObject and only store settings and sources; the task "tUmd" reads
// the other objects under the lock and sends after giving it up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mixer/base/le.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/devices/umd/umd_assignments.h"
#include "mixer/link/device_session.h"
#include "mixer/video/transition/object/umd_transi_status.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

namespace mixer {

class CTally;
class CTransi;
class CExtDve;
class CVtrIfc;

inline constexpr _TCmdDestObj kUmdAddress{0x1A, 0x01};

enum class UmdKeyword : std::uint8_t
{
    Null,
    Port,
    Addr,
    Assign,
    ResetAssign,
    String,
    EnableTally,
    TallyMode,
    PeriodicUpdate,
};

using UmdText = std::array<char, 9>;  // a length byte (0 to 8) and eight characters

struct TEnvUmd
{
    enum TallyMode : std::uint8_t
    {
        RedTwice,
        Yellow,
        NoSecond,
    };

    static constexpr std::uint8_t kUnused = 0xFF;

    std::uint8_t port = 0;
    std::array<std::uint8_t, 32> address{};  // 0x00 to 0xBF, or unused
    std::array<Le<std::uint16_t>, kUmdDisplays> assignment{};
    std::uint8_t onAirEnable = 0;
    std::array<UmdText, kUmdDisplays> constString{};
    std::uint8_t tallyMode = RedTwice;
    std::uint8_t periodicUpdate = 0;
    std::array<std::uint8_t, 2> spare{};
};
static_assert(Record<TEnvUmd> && sizeof(TEnvUmd) == 1094 && offsetof(TEnvUmd, onAirEnable) == 225 &&
              offsetof(TEnvUmd, constString) == 226 && offsetof(TEnvUmd, tallyMode) == 1090);

class CUmd : public CDeviceSession
{
public:
    CUmd();
    ~CUmd() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    bool CheckStateDataConsistence(bool correct) override;
    bool OnShowState() override;

    // One cycle of the task; the task runs it every 40 ms.
    void Cycle();

    // What a display shows now, for the show-state and tests.
    std::string_view DisplayText(std::size_t display) const;
    std::uint8_t LedByte(std::size_t display) const { return m_ledStatus.at(display); }
    std::uint8_t BlinkMask(std::size_t display) const { return m_blinkStatus.at(display); }

private:
    static const KeywordTable<CUmd> kwFuncUmd;
    static constexpr KeywordOptions kSessionKeywords{.portMaximum = 6};
    // The fifth bank has no transition record of its own.
    static constexpr std::uint8_t kTransitionBanks = 4;

    static void StartUmdTask(CUmd* self);

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override { AnnounceRecord(BytesOf(*ptEnvUmd), save); }
    const char* GetMenuType(std::uint8_t) const override { return "UMD"; }

    void AuxCrspChanged(std::uint8_t cd, std::uint8_t co, _TVideoInputNumber source);
    void InputNameChanged();
    void MeCrspChanged(std::uint8_t bank, std::uint8_t bus, _TVideoInputNumber source);
    void EnvSetChanged(_TCmdDestObj announcer);
    void RequestUpdate();
    void ReadKey4Present();
    void SysOptionsChanged();

    void ConfigToRSE();
    void UpdateLeds(bool force);
    bool UpdateLed(std::size_t display);
    void UpdateDisplays(bool force);
    bool UpdateDisplay(std::size_t display);
    // Each takes a list of display indexes and sends as many messages as the list needs.
    void DisplayDataToRSE(const std::vector<std::uint8_t>& displays);
    void LedDataToRSE(const std::vector<std::uint8_t>& displays);
    void BlinkDataToRSE(const std::vector<std::uint8_t>& displays);
    void SendList(std::uint8_t kind, const std::vector<std::uint8_t>& displays, std::size_t entrySize);

    // Texts.
    using Candidate = std::array<char, 9>;  // characters, then a terminator
    struct Text
    {
        Candidate characters{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\0'};
        std::size_t limit = 8;  // an ident's length limits it
    };
    Text SourceText(_TVideoInputNumber source) const;
    Text ProgramText(std::uint8_t bank, std::uint8_t& blink) const;
    Text PreviewText(std::uint8_t bank, std::uint8_t& blink) const;
    Text KeyListText(_TVideoInputNumber source, const std::array<std::uint8_t, 4>& keyers,
                     std::uint8_t background, const std::array<std::uint8_t, 4>& priorities, bool blinkAll,
                     std::uint8_t& blink) const;
    Text SpecialText(std::uint16_t code, std::size_t display, std::uint8_t& blink) const;
    static Text Fixed(const char* text);

    void KwNull(CVideoObjectMsg& msg) { KwSessionNull(msg); }
    void KwPort(CVideoObjectMsg& msg);
    void KwAddr(CVideoObjectMsg& msg);
    void KwAssign(CVideoObjectMsg& msg);
    void KwResetAssign(CVideoObjectMsg& msg);
    void KwString(CVideoObjectMsg& msg);
    void KwEnableTally(CVideoObjectMsg& msg);
    void KwTallyMode(CVideoObjectMsg& msg);
    void KwPeriodicUpdate(CVideoObjectMsg& msg);
    void AnswerAssignments(CVideoObjectMsg& msg);

    TEnvUmd m_unstoredEnv;
    TEnvUmd* ptEnvUmd = &m_unstoredEnv;
    std::array<CTransi*, 4> m_transiPt{};
    CTally* m_tallyPt = nullptr;
    std::array<CVtrIfc*, 4> m_vtrctlPt{};
    std::array<CExtDve*, 2> m_extDvePt{};
    std::array<_TVideoInputNumber, 48> m_auxCrosspoint{};
    std::array<std::array<_TVideoInputNumber, 12>, 5> m_busCrosspoint{};
    std::array<_TUmdTransiStatus, 5> m_transiStatus{};
    std::array<std::uint8_t, 3> m_dskState{};  // the PP bank's external keyers
    std::array<std::uint8_t, 4> m_dveAuxBus{};
    std::array<std::array<std::uint8_t, 4>, 4> m_timecode{};
    std::array<std::uint8_t, 64> m_redTally{};
    std::array<std::uint8_t, 64> m_yellowTally{};
    std::array<std::array<char, 9>, kUmdDisplays> m_displayText{};
    std::array<std::uint8_t, kUmdDisplays> m_ledStatus{};
    std::array<std::uint8_t, kUmdDisplays> m_blinkStatus{};
    std::array<std::uint8_t, kUmdDisplays> m_displayStatus{};
    bool m_key4Present = false;
    os::TASK_ID m_taskId = os::ERROR;
    os::SEM_ID m_updateSem = nullptr;
    int m_cycles = 0;
    int m_periodicCycles = 0;
};

}  // namespace mixer
