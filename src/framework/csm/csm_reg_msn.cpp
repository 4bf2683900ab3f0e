#include "framework/csm/csm_reg_msn.h"

#include "framework/base/platform.h"

namespace rse {

RetVal CsmRegMsn::Activate(CsmNode* node, const CsmAddr& addr)
{
    m_node = node;
    m_addr = addr;
    m_ceps.fill({});
    return kOk;
}

void CsmRegMsn::ClearInfo()
{
    m_node = nullptr;
    m_addr = {};
}

bool CsmRegMsn::IsThisYou(const CsmAddr& addr) const
{
    return m_addr.GetDomain() == addr.GetDomain() && m_addr.GetNode() == addr.GetNode();
}

// When the number wraps it passes over 0 and over the end points that are still registered.
std::uint16_t CsmRegMsn::NeedCepAddr()
{
    do {
        ++m_lastCep;
    } while (m_lastCep == 0 || IsThisCepInList(CsmAddr(m_addr.GetDomain(), m_addr.GetNode(), m_lastCep)));
    return m_lastCep;
}

RetVal CsmRegMsn::AddCepToList(std::string_view name, CepType type, CepProtocol protocol,
                               std::uint32_t options, CsmAddr& addr)
{
    for (CsmRegCep& cep : m_ceps) {
        if (!cep.IsActive()) {
            addr = {m_addr.GetDomain(), m_addr.GetNode(), NeedCepAddr()};
            cep = {true, std::string(name.substr(0, CsmRegCep::kMaxName)), addr, type, protocol, options};
            return kOk;
        }
    }
    addr = {};
    return kFailed;
}

RetVal CsmRegMsn::RemoveCepFromList(std::string_view name)
{
    for (CsmRegCep& cep : m_ceps) {
        if (cep.IsActive() && cep.name == name.substr(0, CsmRegCep::kMaxName)) {
            cep.ClearInfo();
            return kOk;
        }
    }
    return kFailed;
}

const CsmRegCep* CsmRegMsn::GetCepInfoByName(std::string_view name) const
{
    for (const CsmRegCep& cep : m_ceps) {
        if (cep.IsActive() && cep.name == name) {
            return &cep;
        }
    }
    return nullptr;
}

const CsmRegCep* CsmRegMsn::GetCepInfoByAddr(const CsmAddr& addr) const
{
    for (const CsmRegCep& cep : m_ceps) {
        if (cep.IsActive() && cep.addr == addr) {
            return &cep;
        }
    }
    return nullptr;
}

void CsmRegMsn::ShowCepsInList() const
{
    for (const CsmRegCep& cep : m_ceps) {
        if (cep.IsActive()) {
            os::printf("\n%8X   %2X   %2X    %8X  %s", cep.addr.GetAddr(), cep.type, cep.protocol,
                       cep.options, cep.name.c_str());
        }
    }
}

}  // namespace rse
