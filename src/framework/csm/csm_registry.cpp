#include "framework/csm/csm_registry.h"

#include "framework/base/tasks.h"

namespace rse {

// When the number wraps it passes over 0 and over the nodes that are still registered.
std::uint8_t CsmRegistry::GetNextNodeAddr()
{
    do {
        ++m_lastNode;
    } while (m_lastNode == 0 || FindMsnInListByAddr({m_ourDomain, m_lastNode, 0}) != nullptr);
    return m_lastNode;
}

CsmRegMsn* CsmRegistry::FindMsnInListByAddr(const CsmAddr& addr)
{
    for (CsmRegMsn& entry : m_nodes) {
        if (entry.IsActive() && entry.IsThisYou(addr)) {
            return &entry;
        }
    }
    return nullptr;
}

CsmRegMsn* CsmRegistry::FindMsnInListByRef(const CsmNode* node)
{
    for (CsmRegMsn& entry : m_nodes) {
        if (entry.IsActive() && entry.IsThisYou(node)) {
            return &entry;
        }
    }
    return nullptr;
}

RetVal CsmRegistry::Register(CsmNode* node, CsmAddr& addr)
{
    for (CsmRegMsn& entry : m_nodes) {
        if (!entry.IsActive()) {
            addr = {m_ourDomain, GetNextNodeAddr(), 0};
            return entry.Activate(node, addr);
        }
    }
    return kFailed;
}

RetVal CsmRegistry::Register(const CsmNode* node, const char* name, CepType type, CepProtocol protocol,
                             std::uint32_t options, CsmAddr& addr)
{
    CsmRegMsn* entry = FindMsnInListByRef(node);
    if (entry == nullptr) {
        os::printf("\n-ERROR-:Could not find MSN entry");
        return kBadArgument;
    }
    return entry->AddCepToList(name, type, protocol, options, addr);
}

RetVal CsmRegistry::Unregister(const CsmNode* node)
{
    CsmRegMsn* entry = FindMsnInListByRef(node);
    if (entry == nullptr) {
        os::printf("\n-ERROR-Could not Unregister MSN");
        return kFailed;
    }
    entry->ClearInfo();
    return kOk;
}

RetVal CsmRegistry::Unregister(const char* name)
{
    for (CsmRegMsn& entry : m_nodes) {
        if (entry.IsActive() && entry.RemoveCepFromList(name) == kOk) {
            return kOk;
        }
    }
    os::printf("\n-ERROR-Could not Unregister CEP");
    return kFailed;
}

RetVal CsmRegistry::ResolveCepByName(const char* name, CsmAddr& addr) const
{
    for (const CsmRegMsn& entry : m_nodes) {
        if (const CsmRegCep* cep = entry.GetCepInfoByName(name)) {
            addr = cep->addr;
            return kOk;
        }
    }
    addr = {};
    os::printf("\n-*****ERROR-Could not Resolve CEP by name:\"%s\"", name);
    return kFailed;
}

RetVal CsmRegistry::ResolveCepByAddr(std::string& name, const CsmAddr& addr) const
{
    for (const CsmRegMsn& entry : m_nodes) {
        if (const CsmRegCep* cep = entry.IsActive() ? entry.GetCepInfoByAddr(addr) : nullptr) {
            name = cep->name;
            return kOk;
        }
    }
    name.clear();
    os::printf("\n-ERROR-Could not Resolve CEP by address");
    return kFailed;
}

RetVal CsmRegistry::ResolveMsnByRef(const CsmNode* node, CsmAddr& addr)
{
    const CsmRegMsn* entry = FindMsnInListByRef(node);
    if (entry == nullptr) {
        addr = {};
        os::printf("\n-ERROR-Could not Resolve MSN by Ref:node_p=0x%X", ShortAddress(node));
        return kFailed;
    }
    addr = entry->GetNodeAddr();
    return kOk;
}

CsmNode* CsmRegistry::ResolveMsnByAddr(const CsmAddr& addr)
{
    const CsmRegMsn* entry = FindMsnInListByAddr(addr);
    if (entry == nullptr) {
        os::printf("\n*****ERROR-Could not Resolve MSN by addr:0x%2.2X:%2.2X:%4.4X", addr.GetDomain(),
                   addr.GetNode(), addr.GetCep());
        return nullptr;
    }
    return entry->GetNodeRef();
}

void CsmRegistry::ShowCeps() const
{
    os::printf("\n\n****************** registered CEPs ***********************"
               "\n addr     type prot  options     name");
    for (const CsmRegMsn& entry : m_nodes) {
        if (entry.IsActive()) {
            entry.ShowCepsInList();
        }
    }
    os::printf("\n");
}

}  // namespace rse
