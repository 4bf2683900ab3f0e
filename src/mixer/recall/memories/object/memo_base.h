// The keyword front end of a memory: its state record, its slot of the register list and the tape-style
// device part that lets panels and edit controllers drive the memory like a VTR. The working memory, CMemo,
// derives from it. Keywords run in the command task and the field tick in the periodic task, both under the
// video-object lock.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/transport/wuv_vtr_dev.h"

#include <memory>

namespace mixer {

class CDataBase;
class CEventManager;
class OBJ_DEV;

class CMemoBase : public CVideoObject, public CWuvVtrDev
{
public:
    CMemoBase();
    ~CMemoBase() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void KwDefault(CVideoObjectMsg& msg) override;

    std::uint8_t GetLastKeyword() const override { return static_cast<std::uint8_t>(MemoKeyword::Last); }
    const char* GetKeywordName(int /*keyword*/) const override { return ""; }
    CVtrIfc* GetVtrInterface() override { return this; }
    bool CheckStateDataConsistence(bool correct) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_ptMemo, init, 0); }

    const TMemo& State() const { return *m_ptMemo; }
    std::uint8_t GetOperationMode() const { return m_ptMemo->operationMode; }
    bool IsBank() const { return IsBankCd(m_tCdCo.cd); }

    // The register list, the entry of a user register, and what the panels see of it.
    const TRegisterListEntry* RegisterListEntry(std::uint8_t reg) const;
    std::uint8_t GetRegisterType(std::uint8_t reg) const;
    // The lowest user register whose long name is `name`.
    bool GetRegisterIndex(std::string_view name, std::uint8_t& index) const;
    static std::span<std::uint8_t> RegisterListBlock();

protected:
    // Stores `result` when it is worse than the message's, and gives the message's.
    static int KwCheckReturn(CVideoObjectMsg& msg, int result);
    // Whether the receive trace is on for this object.
    bool TraceOn() const;
    // The trace of a decision: prints it when the trace is on, and returns `value` either way.
    bool IfTrace(const char* function, const char* condition, bool value) const;

    void KwNull(CVideoObjectMsg& msg);

    CDataBase* m_pDataBase = nullptr;
    TRegisterList* m_ptRegisterList = nullptr;
    CEventManager* m_pcGlobalEventMgr = nullptr;
    TMemo m_unstored;  // stands in until the state area gives the record, and when it has no room
    TMemo* m_ptMemo = &m_unstored;
    bool m_initialised = false;

    // The memory with cd 0 publishes the whole block.
    static inline OBJ_DEV* m_pRegisterListFile = nullptr;

private:
    void TraceReceive(const CVideoObjectMsg& msg) const;
    void ResetDevicePart();
};

}  // namespace mixer
