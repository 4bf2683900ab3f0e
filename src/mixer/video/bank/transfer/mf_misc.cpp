/*
 * Carries out requests that copy or exchange the state of banks, single objects or single colours,
 * that reset banks, and that undo either. A transfer request is parsed into two places, tested for
 * compatibility, and performed by saving both places into work buffers before anything is written.
 * The work buffers are swapped with the undo records only after all writes have succeeded, so a
 * failed transfer leaves the earlier undo usable. Resets and defaults go to the hook in
 * videoHooks. CheckStateDataConsistence must have sized the buffers before a transfer can succeed.
 * Success is answered to the sender, while failure is only logged.
 */
#include "mixer/video/bank/transfer/mf_misc.h"

#include "mixer/video/bank/transfer/bank_reset_ifc.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/storage/state/state_record.h"
#include "mixer/video/transition/state/transi_components.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {

// Its bankReset may be null; the reset handlers test it before each use and report an error then.
VideoHooks videoHooks;

namespace {

// What differs between the three kinds of transfer, in their order.
struct TransferForm
{
    MfMiscKeyword keyword;
    const char* name;
    std::size_t placeSize;  // how much of cd, co and keyword names a place
};

// FormOf uses the TransferKind value as index, so the rows must stay in the order Bank, Object,
// Part.
constexpr std::array<TransferForm, 3> kForms{{
    {MfMiscKeyword::TransferME, "M/E", 1},
    {MfMiscKeyword::TransferObject, "object", 2},
    {MfMiscKeyword::TransferPartOfObject, "part of object", 3},
}};

constexpr std::size_t kSpareBytes = 48;

const TransferForm& FormOf(TransferKind kind)
{
    return kForms[static_cast<std::size_t>(kind)];
}

// Bytes that the kind does not need are not read and stay 0, which keeps the comparison of two
// places meaningful. An object takes two bytes, so its full request is 1 + 2 + 2 = 5 bytes. A
// message that is too short is not noticed here; the caller asks the reader after both places.
TransferPlace ReadPlace(ByteReader& reader, TransferKind kind)
{
    TransferPlace place{.kind = kind};
    place.cdco.cd = reader.U8();
    if (kind != TransferKind::Bank) {
        place.cdco.co = reader.U8();
    }
    if (kind == TransferKind::Part) {
        place.kw = reader.U8();
    }
    return place;
}

// A part may name any cd here, because the table of colour owners in transfer_state.cpp decides
// later which parts exist. An unknown part makes the save fail before anything is written.
bool IsInRange(const TransferPlace& place)
{
    return place.kind == TransferKind::Part || place.cdco.cd < kBankCount;
}

enum class Family
{
    None,
    Wipe,
    Keyer,
    ExternalKeyer
};

// Objects can be transferred only within one family, and None stands for those that cannot be
// transferred at all.
Family FamilyOf(_TCmdDestObj object)
{
    // The wipe range excludes its upper end, whereas the range of external keyers below includes
    // its last one.
    if (object.co >= TransiCo::Wipe1 && object.co < TransiCo::Wipe1 + ceWipeNum) {
        return Family::Wipe;
    }
    if (Comp::IsKeyer(Comp::OfKeyerCo(object.co))) {
        return Family::Keyer;
    }
    // The co alone does not make an external keyer: the same co at another cd than PP gives None,
    // and MayTransfer then refuses it.
    const bool external = object.co >= Comp::CoOf(Comp::ExtKey1) && object.co <= Comp::CoOf(Comp::ExtKey3);
    return external && object.cd == Cd::PP ? Family::ExternalKeyer : Family::None;
}

void TraceTransfer(const TransferPlace& source, const TransferPlace& destination)
{
    if (source.kind == TransferKind::Bank) {
        os::printf("MF Misc: transfer M/E%x to M/E%x successful.\r\n", source.cdco.cd, destination.cdco.cd);
        return;
    }
    os::printf("MF Misc: transfer %s %02x:%02x:%02x to %02x:%02x:%02x successful.\r\n",
               FormOf(source.kind).name, source.cdco.cd, source.cdco.co, source.kw, destination.cdco.cd,
               destination.cdco.co, destination.kw);
}

}  // namespace

// TransferDone has no handler here, as this object only sends it.
constinit const KeywordTable<CMFMisc> CMFMisc::kwFuncMFMisc{
    {Kw::TransferME, Setting::None, &CMFMisc::KwTransferME},
    {Kw::TransferObject, Setting::None, &CMFMisc::KwTransferObject},
    {Kw::TransferPartOfObject, Setting::None, &CMFMisc::KwTransferPartOfObject},
    {Kw::UndoTransfer, Setting::None, &CMFMisc::KwUndoTransfer},
    {Kw::Reset, Setting::None, &CMFMisc::KwReset},
    {Kw::UndoReset, Setting::None, &CMFMisc::KwUndoReset},
    {Kw::InvalidateUndoReset, Setting::None, &CMFMisc::KwInvalidateUndoReset},
    {Kw::DefineDefault, Setting::None, &CMFMisc::KwDefineDefault},
};

CMFMisc::CMFMisc()
{
    UseKeywords(kwFuncMFMisc);
}

CMFMisc::~CMFMisc()
{
    // Switches the coupling option off, so that it does not stay set after the object that passes
    // it on is gone.
    SetOptionMeCouple(false);
}

bool CMFMisc::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    m_tCdCo = cdCo;
    ptMFMisc = state->Allocate<_TMFMisc>(cdCo);
    if (ptMFMisc == nullptr) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("State allocation error for module CD=0x%x CO=0x%x MFMisc", cdCo.cd, cdCo.co);
        return false;
    }
    // Reached only when the state exists, so a failed Init leaves no listener registered.
    Listen<&CMFMisc::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    return true;
}

void CMFMisc::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

void CMFMisc::SysOptionsChanged()
{
    // An event that comes in an earlier phase trips the assertion and leaves the coupling as it
    // was. After that, each option index other than 0 counts as coupled.
    if (ASSERT_TEXT(operationPhase > OP_CHECK_DATA_CONSISTENCE, "FALSE")) {
        SetOptionMeCouple(CSysConfig::GetInstance()->GetSOVecIdx(SysOption::ME_COUPLE) != 0);
    }
}

int CMFMisc::CheckExtra(Block stored, bool init)
{
    // Without a state block from Init there is nothing to check, and the answer is 0.
    return ptMFMisc != nullptr ? CheckBlock(stored, ptMFMisc, init, kNoFill) : 0;
}

// Gives an upper bound for one saved bank. The largest byte sum and the largest object count are
// taken separately and may come from different banks. With 1000 bytes in 5 objects in one bank and
// 800 bytes in 9 objects in another, the result is 1000 bytes, 9 headers and the spare bytes.
std::size_t CMFMisc::GetMaxTransferStateSize()
{
    CVideoState* pcVideoState = CVideoState::FindInstance();
    if (!ASSERT(pcVideoState)) {
        // With size 0 the buffers count as allocated but hold nothing, so each later save fails.
        return 0;
    }
    std::array<std::size_t, kBankCount> bytes{};
    std::array<std::size_t, kBankCount> objects{};
    for (const CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        if (const _TCmdDestObj address = object->GetCmdDestObj(); address.cd < kBankCount) {
            // Starts at 0, so an object for which the call sets no size adds only its header.
            unsigned size = 0;
            pcVideoState->GetDataPointer(address, &size);
            bytes[address.cd] += size;
            ++objects[address.cd];
        }
    }
    return std::ranges::max(bytes) + std::ranges::max(objects) * sizeof(StateRecordHeader) + kSpareBytes;
}

bool CMFMisc::CheckStateDataConsistence(bool)
{
    // All four buffers need the same size, because the transfers and the undo swap them among each
    // other and each may later have to hold a whole bank. A failed allocation is logged but does
    // not fail the check.
    const std::size_t size = GetMaxTransferStateSize();
    if (!m_undoDest.Allocate(size)) {
        SYSTEM_ERROR("MF Misc - allocate first transfer undo state error.\r\n");
    }
    if (!m_undoSource.Allocate(size)) {
        SYSTEM_ERROR("MF Misc - allocate second transfer undo state error.\r\n");
    }
    if (!m_transferState.Allocate(size) || !m_replacedState.Allocate(size)) {
        SYSTEM_ERROR("MF Misc - allocate transfer state error.\r\n");
    }
    return true;
}

bool CMFMisc::MayTransfer(const TransferPlace& source, const TransferPlace& destination)
{
    const CDataBase& dataBase = *CDataBase::GetInstance();
    if (source == destination) {
        return false;
    }
    // Looking at the source's kind is enough, since HandleTransfer reads both places with the same
    // kind.
    if (source.kind == TransferKind::Bank) {
        return dataBase.BelongToSameAppliME(source.cdco.cd, destination.cdco.cd);
    }
    if (!dataBase.BelongToSameAppli(source.cdco, destination.cdco)) {
        return false;
    }
    if (source.kind == TransferKind::Part) {
        return AreLikeParts(source, destination);
    }
    // The test against None is needed because two objects outside all families would otherwise
    // compare as equal.
    return FamilyOf(source.cdco) != Family::None && FamilyOf(source.cdco) == FamilyOf(destination.cdco);
}

// The places are tested for an undo request too, although Undo works on the recorded places and
// not on those in the message.
bool CMFMisc::Transfer(ETransferType type, const TransferPlace& source, const TransferPlace& destination)
{
    if (!MayTransfer(source, destination)) {
        return false;
    }
    switch (type) {
    case ETransferType::Copy:
        return Copy(source, destination);
    case ETransferType::Exchange:
        return Exchange(source, destination);
    // Covers both undo types; HandleTransfer has already refused larger values.
    default:
        return Undo();
    }
}

bool CMFMisc::Copy(const TransferPlace& source, const TransferPlace& destination)
{
    // The destination's old state has to be saved before the restore overwrites it. If either save
    // fails, nothing has been written yet.
    if (!m_replacedState.Save(destination) || !m_transferState.Save(source) ||
        !m_transferState.Restore(destination)) {
        return false;
    }
    // The record brings its place along, so the undo knows where the old state belongs.
    // m_undoSource may still hold an older exchange, which the type Copy makes Undo ignore.
    std::swap(m_undoDest, m_replacedState);
    m_undoTransferType = ETransferType::Copy;
    return true;
}

bool CMFMisc::Exchange(const TransferPlace& source, const TransferPlace& destination)
{
    if (!m_replacedState.Save(destination) || !m_transferState.Save(source) ||
        !m_transferState.Restore(destination)) {
        return false;
    }
    // The destination already holds the source's state at this point, so a failure here puts the
    // old state back before giving up.
    if (!m_replacedState.Restore(source)) {
        m_replacedState.Restore(destination);
        return false;
    }
    std::swap(m_undoDest, m_replacedState);
    std::swap(m_undoSource, m_transferState);
    m_undoTransferType = ETransferType::Exchange;
    return true;
}

// What the undo replaces becomes the next undo, so a second one makes the transfer again.
bool CMFMisc::Undo()
{
    // The present state is saved first, since it becomes the next undo. After a copy from A to B,
    // m_undoDest holds the old B; the undo saves the copied B, writes the old one back, and the
    // swap leaves the copied B as the next undo.
    if (!m_undoTransferType || !m_replacedState.Save(m_undoDest.Place())) {
        return false;
    }
    const bool exchanged = m_undoTransferType == ETransferType::Exchange;
    if (exchanged &&
        (!m_transferState.Save(m_undoSource.Place()) || !m_undoSource.Restore(m_undoSource.Place()))) {
        return false;
    }
    if (!m_undoDest.Restore(m_undoDest.Place())) {
        return false;
    }
    if (exchanged) {
        // The swaps cross over on purpose of the roles: m_transferState was saved at the source's
        // place and now becomes m_undoDest. After an exchange of A with B and its undo, m_undoDest
        // names A and m_undoSource names B. Each record is still restored to its own place, so a
        // further undo works the same way.
        std::swap(m_undoDest, m_transferState);
        std::swap(m_undoSource, m_replacedState);
    } else {
        std::swap(m_undoDest, m_replacedState);
    }
    return true;
}

// Also answers a check.
bool CMFMisc::IsRequest(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Messages of another argument class, or without actuate, are dropped by the handlers without
    // an error or an answer.
    return msg.bfd.actuate && msg.argumentClass == AC_EVENT;
}

void CMFMisc::Notify(Kw keyword)
{
    m_pCommandSender->Send(Route::Panels, AC_EVENT, m_tCdCo, keyword);
}

void CMFMisc::AnswerTransfer(ETransferType type, const TransferPlace& source,
                             const TransferPlace& destination)
{
    const TransferForm& form = FormOf(source.kind);
    const std::array from{source.cdco.cd, source.cdco.co, source.kw};
    const std::array to{destination.cdco.cd, destination.cdco.co, destination.kw};
    // The answer repeats the layout of the request: one byte per place for a bank, cd and co for
    // an object, and cd, co and keyword for a part.
    m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, form.keyword, type,
                           ByteSpan(from).first(form.placeSize), ByteSpan(to).first(form.placeSize));
    Notify(Kw::TransferDone);
}

void CMFMisc::HandleTransfer(CVideoObjectMsg& msg, TransferKind kind)
{
    if (!IsRequest(msg)) {
        return;
    }
    ByteReader reader = msg.Reader();
    const auto type = static_cast<ETransferType>(reader.U8());
    const TransferPlace source = ReadPlace(reader, kind);
    const TransferPlace destination = ReadPlace(reader, kind);
    // The type can be cast before it is tested because the enum is based on a byte and can hold
    // each value; a 4, for example, is refused here.
    if (!reader.Ok() || type > ETransferType::UndoExchange || !IsInRange(source) || !IsInRange(destination)) {
        SYSTEM_ERROR("MF Misc - parse transfer %s msg error.\r\n", FormOf(kind).name);
        return;
    }
    if (!Transfer(type, source, destination)) {
        SYSTEM_ERROR("MF Misc - transfer %s error.\r\n", FormOf(kind).name);
        return;
    }
    if (TracesProgress()) {
        TraceTransfer(source, destination);
    }
    AnswerTransfer(type, source, destination);
}

void CMFMisc::KwUndoTransfer(CVideoObjectMsg& msg)
{
    if (!IsRequest(msg)) {
        return;
    }
    if (!Undo()) {
        SYSTEM_ERROR("MF Misc - undo transfer error.\r\n");
        return;
    }
    if (TracesProgress()) {
        os::printf("MF Misc: undo transfer successful.\r\n");
    }
    const bool exchanged = m_undoTransferType == ETransferType::Exchange;
    // Undo succeeds only with a recorded type, so it can be dereferenced. After an exchange the
    // swapped records name the places in the order of the request; after a copy only the
    // destination is on record and stands for both.
    AnswerTransfer(*m_undoTransferType, m_undoDest.Place(), (exchanged ? m_undoSource : m_undoDest).Place());
}

void CMFMisc::KwReset(CVideoObjectMsg& msg)
{
    if (!IsRequest(msg)) {
        return;
    }
    ByteReader reader = msg.Reader();
    const auto type = static_cast<EResetType>(reader.U8());
    const std::uint8_t destination = reader.U8();
    const std::uint8_t application = reader.U8();
    // kAny passes besides the real banks, but no application other than the default one does.
    if (!reader.Ok() || type > EResetType::Installation ||
        (destination >= kBankCount && destination != kAny) || application != kDefaultApplication) {
        SYSTEM_ERROR("MF Misc - parse reset msg error.\r\n");
        return;
    }
    if (videoHooks.bankReset == nullptr || !videoHooks.bankReset->Reset(type, destination, application)) {
        SYSTEM_ERROR("MF Misc - reset error.\r\n");
        return;
    }
    if (TracesProgress()) {
        os::printf("MF Misc: reset type:%d destination:%d application:%d successful.\r\n",
                   static_cast<int>(type), destination, application);
    }
    m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, Kw::Reset, type, destination, application);
    Notify(Kw::InvalidateUndoReset);
}

void CMFMisc::KwUndoReset(CVideoObjectMsg& msg)
{
    if (!IsRequest(msg)) {
        return;
    }
    if (videoHooks.bankReset != nullptr && videoHooks.bankReset->UndoReset()) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, Kw::UndoReset);
    } else {
        SYSTEM_ERROR("MF Misc - undo reset error.\r\n");
    }
    // Goes to the panels whether the undo succeeded or not.
    Notify(Kw::InvalidateUndoReset);
}

// The default is that of all banks; the number is only echoed.
void CMFMisc::KwDefineDefault(CVideoObjectMsg& msg)
{
    if (!IsRequest(msg)) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t bank = reader.U8();
    // There is no exception for kAny here, unlike in KwReset.
    if (!reader.Ok() || bank >= kBankCount) {
        SYSTEM_ERROR("MF Misc - parse define default msg error.\r\n");
        return;
    }
    if (videoHooks.bankReset == nullptr || !videoHooks.bankReset->DefineDefault()) {
        SYSTEM_ERROR("MF Misc - define default error.\r\n");
        return;
    }
    if (TracesProgress()) {
        os::printf("Define installation default DONE.\n");
    }
    m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, Kw::DefineDefault, bank);
}

}  // namespace mixer
