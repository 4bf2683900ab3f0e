// The address of a node (a task's mailbox) or of one of its connection end points (CEPs) in the message
// system (CSM). All zero means "no address"; CEP 0 is the node itself. The domain is always 0 in this frame.
#pragma once

#include <cstdint>

namespace rse {

class CsmAddr
{
public:
    constexpr CsmAddr() = default;

    constexpr CsmAddr(std::uint8_t domain, std::uint8_t node, std::uint16_t cep)
        : m_domain(domain), m_node(node), m_cep(cep)
    {
    }

    // From the packed form that GetAddr gives. Implicit, so that packed values assign and compare.
    constexpr CsmAddr(std::uint32_t packed)
        : CsmAddr(static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
                  static_cast<std::uint16_t>(packed))
    {
    }

    std::uint8_t GetDomain() const { return m_domain; }
    std::uint8_t GetNode() const { return m_node; }
    std::uint16_t GetCep() const { return m_cep; }
    std::uint32_t GetAddr() const
    {
        return std::uint32_t{m_domain} << 24 | std::uint32_t{m_node} << 16 | m_cep;
    }
    bool IsNull() const { return GetAddr() == 0; }

    void SetDomain(std::uint8_t domain) { m_domain = domain; }
    void SetNode(std::uint8_t node) { m_node = node; }
    void SetCep(std::uint16_t cep) { m_cep = cep; }
    void SetAddr(std::uint8_t domain, std::uint8_t node, std::uint16_t cep) { *this = {domain, node, cep}; }
    void SetAddr(std::uint32_t packed) { *this = packed; }
    void MaskAddr(const CsmAddr& mask) { *this = GetAddr() & mask.GetAddr(); }

    bool operator==(const CsmAddr&) const = default;

private:
    std::uint8_t m_domain = 0;
    std::uint8_t m_node = 0;
    std::uint16_t m_cep = 0;
};

// What a registration records about an end point. Nothing acts on either.
using CepType = std::uint32_t;
using CepProtocol = std::uint32_t;

}  // namespace rse
