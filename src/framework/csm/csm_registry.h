// Gives nodes and end points their addresses, and finds them again by name or address. Names need not be
// unique: the first in table order wins. It needs no lock, because no change or search makes a platform call
// before it is complete.
#pragma once

#include "framework/csm/csm_reg_msn.h"

namespace rse {

class CsmRegistry
{
public:
    static constexpr std::size_t kMaxNodes = 40;

    void SetOurDomain(std::uint8_t domain) { m_ourDomain = domain; }

    RetVal Register(CsmNode* node, CsmAddr& addr);
    RetVal Register(const CsmNode* node, const char* name, CepType type, CepProtocol protocol,
                    std::uint32_t options, CsmAddr& addr);
    RetVal Unregister(const CsmNode* node);

    // Removes the first end point of that name, whichever node has it.
    RetVal Unregister(const char* name);

    RetVal ResolveCepByName(const char* name, CsmAddr& addr) const;
    RetVal ResolveCepByAddr(std::string& name, const CsmAddr& addr) const;
    RetVal ResolveMsnByRef(const CsmNode* node, CsmAddr& addr);
    CsmNode* ResolveMsnByAddr(const CsmAddr& addr);

    void ShowCeps() const;

private:
    std::uint8_t GetNextNodeAddr();
    CsmRegMsn* FindMsnInListByAddr(const CsmAddr& addr);
    CsmRegMsn* FindMsnInListByRef(const CsmNode* node);

    std::array<CsmRegMsn, kMaxNodes> m_nodes;
    std::uint8_t m_ourDomain = 0;
    std::uint8_t m_lastNode = 0;
};

}  // namespace rse
