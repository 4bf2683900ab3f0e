// A saved copy of a bank, of one object or of one of an object's colours, on its way to another one or kept
// for an undo. It lives in memory only. Used under the video-object lock.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <memory>
#include <span>

namespace mixer {

enum class TransferKind
{
    Bank,
    Object,
    Part
};

// What a transfer takes from, or puts into. Members that the kind does not need are 0.
struct TransferPlace
{
    bool operator==(const TransferPlace&) const = default;

    TransferKind kind = TransferKind::Bank;
    _TCmdDestObj cdco;
    std::uint8_t kw = 0;
};

// Whether that is a colour which can be transferred; and whether two are of one size.
bool IsTransferablePart(const TransferPlace& place);
bool AreLikeParts(const TransferPlace& first, const TransferPlace& second);

class TTransferState
{
public:
    // Keeps a buffer of that size, and what it holds. False, and no buffer, when memory has run out.
    bool Allocate(std::size_t size);

    // False, and nothing held, when there is nothing to save or it does not all fit.
    bool Save(const TransferPlace& place);
    // Into a place of the same kind. Objects and banks are driven afterwards; a colour drives itself.
    bool Restore(const TransferPlace& place) const;

    // Where the contents came from.
    const TransferPlace& Place() const { return m_place; }

private:
    std::span<std::uint8_t> Buffer() const { return {m_buffer.get(), m_size}; }
    std::span<std::uint8_t> Contents() const { return Buffer().first(m_used); }

    std::size_t SaveBank(std::uint8_t bank) const;
    std::size_t SaveObject(const TransferPlace& place) const;
    void RestoreBank(std::uint8_t bank) const;
    bool RestoreObject(const TransferPlace& place) const;

    TransferPlace m_place;
    std::size_t m_used = 0;
    std::size_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};

}  // namespace mixer
