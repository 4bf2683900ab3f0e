// The frame's part in the start-up handshake: it tells the panels that it has started, upon which they
// connect again. Their requests are answered by the system object. Runs in the command task.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"

namespace mixer {

class CInitPhase : public CObject, public Singleton<CInitPhase>
{
public:
    CInitPhase();

    const char* GetName() const override { return "INITPH"; }
    bool OnShowState() override;

    void ExecuteInitPhase() const;

    // Only a panel is assigned a mainframe and an application; on a frame these stay 0.
    std::uint8_t GetMyApplication() const { return m_myApplication; }
    std::uint32_t GetMyMainframe() const { return m_myMainframe; }

private:
    std::uint32_t m_myMainframe = 0;
    std::uint32_t m_mySidePanel = 0;
    std::uint8_t m_myApplication = 0;
};

}  // namespace mixer
