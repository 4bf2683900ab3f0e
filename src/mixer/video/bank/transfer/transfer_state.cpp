/*
 * Keeps the saved state of a bank, an object or a colour in one buffer and writes it back to a
 * place of the same kind. Objects and colours are held as the bare bytes that the object delivers,
 * a bank as a row of records, each with a header of cd, co and size before the object's bytes. The
 * count of used bytes also marks validity: it is 0 after a failed save, and Restore then refuses.
 * Allocate has to provide the buffer before the first save.
 */
#include "mixer/video/bank/transfer/transfer_state.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/storage/state/state_record.h"
#include "mixer/video/bank/bank_values.h"
#include "mixer/video/keyer/matte/color_block.h"
#include "mixer/video/transition/state/transi_components.h"

#include <algorithm>
#include <new>

namespace mixer {
namespace {

constexpr std::uint8_t kColorBackgroundCd = 0x12;
constexpr std::uint8_t kEffectsProcessorCd = 0x14;
constexpr std::uint8_t kBankBackgroundCo = 0x50;

// The objects with a fill colour, a border colour or both.
struct ColorOwners
{
    std::uint8_t firstCd = 0;
    std::uint8_t lastCd = 0;
    std::uint8_t firstCo = 0;
    int count = 0;
    std::uint8_t keywords = 0;
};

// The cd range includes both ends, while the co range starts at firstCo and runs for count
// objects: the first row covers co 1 to 3 at cd 0x12. An owner of both colours needs two rows, as
// the keys have.
constexpr ColorOwners kColorOwners[] = {
    {kColorBackgroundCd, kColorBackgroundCd, 1, 3, kFillColorKeywords},
    {kEffectsProcessorCd, kEffectsProcessorCd, 2, 2, kFillColorKeywords},
    {Cd::PP, CD_HALF_ME, kBankBackgroundCo, 1, kFillColorKeywords},
    {Cd::PP, CD_HALF_ME, BankCo::Key1, KEY_COUNT, kFillColorKeywords},
    {Cd::PP, CD_HALF_ME, BankCo::Key1, KEY_COUNT, kBorderColorKeywords},
    {Cd::PP, CD_HALF_ME, TransiCo::Wipe1, ceWipeNum, kBorderColorKeywords},
};

bool Names(const TransferPlace& place, Keyword first, ColorItem item)
{
    return place.kw == ColorKeyword(first, item).number;
}

CVideoObject::EPartOfVideoObject PartOf(const TransferPlace& place)
{
    // Whatever is not a Float keyword counts as a matte part, so a keyword must have passed
    // IsTransferablePart before the result means anything; ObjectAt sees to that for saving and
    // restoring.
    const bool whole = Names(place, kFillColorKeywords, ColorItem::Float) ||
                       Names(place, kBorderColorKeywords, ColorItem::Float);
    return whole ? VID_OBJ_PART_COLGEN : VID_OBJ_PART_MATTE;
}

// Null also for a part that cannot be transferred.
CVideoObject* ObjectAt(const TransferPlace& place)
{
    return place.kind != TransferKind::Part || IsTransferablePart(place)
               ? FindObject<CVideoObject>(place.cdco)
               : nullptr;
}

}  // namespace

bool IsTransferablePart(const TransferPlace& place)
{
    // Place and keyword must fit the same row, so a border colour keyword is refused at an object
    // that is listed only with a fill colour.
    return std::ranges::any_of(kColorOwners, [&](const ColorOwners& owners) {
        const auto [cd, co] = place.cdco;
        return cd >= owners.firstCd && cd <= owners.lastCd && co >= owners.firstCo &&
               co < owners.firstCo + owners.count &&
               (Names(place, owners.keywords, ColorItem::Float) ||
                Names(place, owners.keywords, ColorItem::Hue1) ||
                Names(place, owners.keywords, ColorItem::Hue2));
    });
}

bool AreLikeParts(const TransferPlace& first, const TransferPlace& second)
{
    // Fill and border are not told apart, so a fill colour can go into a border as long as both
    // are Float or both are hues.
    return PartOf(first) == PartOf(second);
}

bool TTransferState::Allocate(std::size_t size)
{
    if (size != m_size) {
        // The nothrow form returns null when memory runs out, and the size then becomes 0, which
        // makes later saves fail instead of writing through null.
        m_buffer.reset(new (std::nothrow) std::uint8_t[size]{});
        m_size = m_buffer ? size : 0;
        m_used = 0;
    }
    return m_size == size;
}

bool TTransferState::Save(const TransferPlace& place)
{
    // Set even if the save fails; m_used is 0 in that case and keeps the contents from being
    // restored.
    m_place = place;
    m_used = place.kind == TransferKind::Bank ? SaveBank(place.cdco.cd) : SaveObject(place);
    return m_used != 0;
}

std::size_t TTransferState::SaveObject(const TransferPlace& place) const
{
    CVideoObject* object = m_size != 0 ? ObjectAt(place) : nullptr;
    if (object == nullptr) {
        return 0;
    }
    const int saved = place.kind == TransferKind::Object
                          ? object->SaveExtra(Buffer())
                          : object->SavePartOfObject(PartOf(place), place.kw, Buffer());
    // A negative answer from the object is treated like nothing saved.
    return static_cast<std::size_t>(std::max(saved, 0));
}

// An object that lacks room answers like one that has nothing to save. So each gets more than it can need,
// and the room is checked here.
std::size_t TTransferState::SaveBank(std::uint8_t bank) const
{
    std::vector<std::uint8_t> scratch(CVideoState::kSize);
    std::span<std::uint8_t> room = Buffer();
    const auto append = [&room](ByteSpan bytes) {
        std::ranges::copy(bytes, room.begin());
        // room is always the free rest of the buffer, so the next record follows directly on the
        // last one.
        room = room.subspan(bytes.size());
    };
    for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        const _TCmdDestObj address = object->GetCmdDestObj();
        const int saved = address.cd == bank ? object->SaveExtra(scratch) : 0;
        if (saved <= 0) {
            continue;
        }
        const StateRecordHeader header{address.cd, address.co, static_cast<std::uint32_t>(saved)};
        // One record that does not fit discards the whole save, so that no incomplete bank can be
        // restored later.
        if (sizeof header + header.size > room.size()) {
            return 0;
        }
        append(BytesOf(header));
        append(ByteSpan(scratch).first(header.size));
    }
    // What is no longer free has been used: with a buffer of 100 bytes and 40 left, 60 are in use.
    return m_size - room.size();
}

bool TTransferState::Restore(const TransferPlace& place) const
{
    // The kinds must match because a bank's contents begin with a record header, which a single
    // object would take for its own data.
    if (m_used == 0 || place.kind != m_place.kind) {
        return false;
    }
    if (place.kind != TransferKind::Bank) {
        return RestoreObject(place);
    }
    RestoreBank(place.cdco.cd);
    return true;
}

bool TTransferState::RestoreObject(const TransferPlace& place) const
{
    CVideoObject* object = ObjectAt(place);
    if (object == nullptr) {
        return false;
    }
    if (place.kind == TransferKind::Part) {
        return object->RecallPartOfObject(PartOf(place), place.kw, Contents()) != 0;
    }
    if (object->RecallExtra(Contents(), 0) == 0) {
        return false;
    }
    object->DriveState();
    return true;
}

// All objects have their state before the first one drives. The banks are not quite alike: only PP has
// external keyers, and it has no mask bus.
void TTransferState::RestoreBank(std::uint8_t bank) const
{
    std::vector<CVideoObject*> recalled;
    for (const StateRecord& record : WalkStateRecords(Contents()).records) {
        // The record's own cd is ignored and only its co counts, which is how the state of one
        // bank reaches the matching objects of another. Objects that are missing there or refuse
        // the data are skipped.
        auto* object = FindObject<CVideoObject>({bank, record.co});
        if (object != nullptr && object->RecallExtra(record.data, 0) != 0) {
            recalled.push_back(object);
        }
    }
    for (CVideoObject* object : recalled) {
        object->DriveState();
    }
}

}  // namespace mixer
