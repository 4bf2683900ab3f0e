// The base of the bridges, which carry the results of a bank's transition from its parameter block to the
// objects that drive the hardware. On every drive each bridge drains its change flags in Actuate; then the
// mixer bridge alone is asked to drive. They run under the video-object lock.
#pragma once

namespace mixer {

class CTransiCoreParam;

class CTransiCoreCom
{
public:
    CTransiCoreCom() = default;
    virtual ~CTransiCoreCom() = default;
    CTransiCoreCom(const CTransiCoreCom&) = delete;
    CTransiCoreCom& operator=(const CTransiCoreCom&) = delete;

    void Init(CTransiCoreParam* param) { m_pcTransiParam = param; }

    virtual void Actuate() = 0;
    virtual void Drive() {}
    virtual void DriveAll() {}

protected:
    CTransiCoreParam* m_pcTransiParam = nullptr;
};

}  // namespace mixer
