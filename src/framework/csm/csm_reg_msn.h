// The registry's entry for one node, with the end points that the node has registered.
#pragma once

#include "framework/base/types.h"
#include "framework/csm/csm_addr.h"

#include <array>
#include <string>

namespace rse {

class CsmNode;

struct CsmRegCep
{
    static constexpr std::size_t kMaxName = 63;

    bool IsActive() const { return active; }
    void ClearInfo() { *this = {}; }

    bool active = false;
    std::string name;
    CsmAddr addr;
    CepType type = 0;
    CepProtocol protocol = 0;
    std::uint32_t options = 0;
};

class CsmRegMsn
{
public:
    static constexpr std::size_t kMaxCeps = 19;

    RetVal Activate(CsmNode* node, const CsmAddr& addr);

    // The end points stay, and can be found by name, until another node takes the entry.
    void ClearInfo();

    bool IsActive() const { return m_node != nullptr; }
    CsmNode* GetNodeRef() const { return m_node; }
    const CsmAddr& GetNodeAddr() const { return m_addr; }
    bool IsThisYou(const CsmNode* node) const { return m_node == node; }
    bool IsThisYou(const CsmAddr& addr) const;

    // Gives the new end point's address in `addr`; zero and -1 when the node has no room for it.
    RetVal AddCepToList(std::string_view name, CepType type, CepProtocol protocol, std::uint32_t options,
                        CsmAddr& addr);
    RetVal RemoveCepFromList(std::string_view name);

    // Null if the node has no such end point.
    const CsmRegCep* GetCepInfoByName(std::string_view name) const;
    const CsmRegCep* GetCepInfoByAddr(const CsmAddr& addr) const;
    bool IsThisCepInList(std::string_view name) const { return GetCepInfoByName(name) != nullptr; }
    bool IsThisCepInList(const CsmAddr& addr) const { return GetCepInfoByAddr(addr) != nullptr; }

    void ShowCepsInList() const;

private:
    std::uint16_t NeedCepAddr();

    CsmNode* m_node = nullptr;
    CsmAddr m_addr;
    std::uint16_t m_lastCep = 0;  // never reset, so that a late message cannot reach a later session
    std::array<CsmRegCep, kMaxCeps> m_ceps;
};

}  // namespace rse
