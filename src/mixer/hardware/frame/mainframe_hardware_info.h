// Which board positions are occupied: one mask for each board, bit n for position n.
#pragma once

#include "mixer/core/objects/object.h"

#include <cstdint>
#include <vector>

namespace mixer {

class TMainframeHardwareInfo : public CObject
{
public:
    int GetNumVideoBoards() const { return static_cast<int>(m_boards.size()); }

    // Also clears every mask.
    void SetNumVideoBoards(int count)
    {
        m_boards.assign(static_cast<std::size_t>(count > 0 ? count : 0), {});
    }

    std::uint8_t GetBoardPresentMask(int board) const { return Has(board) ? m_boards[board].presentMask : 0; }

    void SetBoardPresentMask(int board, std::uint8_t mask)
    {
        if (Has(board)) {
            m_boards[board].presentMask = mask;
        }
    }

    void Copy(const TMainframeHardwareInfo& other) { m_boards = other.m_boards; }

private:
    struct _Board
    {
        std::uint8_t presentMask = 0;
    };

    bool Has(int board) const { return board >= 0 && board < GetNumVideoBoards(); }

    std::vector<_Board> m_boards;
};

}  // namespace mixer
