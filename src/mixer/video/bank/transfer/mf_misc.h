// The panels' operations on whole banks: copying and exchanging banks, objects and colours, resetting banks,
// and undoing either. It knows no object's layout, but works through the saving and recalling that all offer.
// It also passes the frame's coupling option on to the banks. Runs under the video-object lock.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/video/bank/me_couple_base.h"
#include "mixer/video/bank/transfer/mf_misc_keywords.h"
#include "mixer/video/bank/transfer/transfer_state.h"

#include <optional>

namespace mixer {

// No keyword uses it.
struct _TMFMisc
{
    std::array<std::uint8_t, 16> reserved{};
};

class CMFMisc : public CVideoObject, public CMeCoupleBase
{
public:
    CMFMisc();
    ~CMFMisc() override;

    const char* GetName() const override { return "MFMISC"; }
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    // Sizes the buffers, now that every object has its record.
    bool CheckStateDataConsistence(bool correct) override;
    int CheckExtra(Block stored, bool init) override;

private:
    using Kw = MfMiscKeyword;

    static const KeywordTable<CMFMisc> kwFuncMFMisc;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void SysOptionsChanged();
    static std::size_t GetMaxTransferStateSize();

    static bool MayTransfer(const TransferPlace& source, const TransferPlace& destination);
    bool Transfer(ETransferType type, const TransferPlace& source, const TransferPlace& destination);
    bool Copy(const TransferPlace& source, const TransferPlace& destination);
    bool Exchange(const TransferPlace& source, const TransferPlace& destination);
    bool Undo();

    static bool IsRequest(CVideoObjectMsg& msg);
    void HandleTransfer(CVideoObjectMsg& msg, TransferKind kind);
    void AnswerTransfer(ETransferType type, const TransferPlace& source, const TransferPlace& destination);
    void Notify(Kw keyword);
    bool TracesProgress() const { return Traces(1); }

    void KwTransferME(CVideoObjectMsg& msg) { HandleTransfer(msg, TransferKind::Bank); }
    void KwTransferObject(CVideoObjectMsg& msg) { HandleTransfer(msg, TransferKind::Object); }
    void KwTransferPartOfObject(CVideoObjectMsg& msg) { HandleTransfer(msg, TransferKind::Part); }
    void KwUndoTransfer(CVideoObjectMsg& msg);
    void KwReset(CVideoObjectMsg& msg);
    void KwUndoReset(CVideoObjectMsg& msg);
    void KwInvalidateUndoReset(CVideoObjectMsg& msg) { HandleCommand(msg, {}); }
    void KwDefineDefault(CVideoObjectMsg& msg);

    // A transfer saves into these two, and swaps them with the undo records once it has succeeded.
    TTransferState m_transferState;
    TTransferState m_replacedState;

    std::optional<ETransferType> m_undoTransferType;  // empty: nothing to undo
    TTransferState m_undoDest;
    TTransferState m_undoSource;  // after an exchange

    _TMFMisc* ptMFMisc = nullptr;
};

}  // namespace mixer
