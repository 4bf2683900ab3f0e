// Which sources are re-entries, and of which bank. The actuator asks so that no bank takes its own output,
// the bank timing to learn which bank feeds which. It never changes, so any task may ask.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/actuation/source_rules.h"

namespace mixer {

class CInputDefinition final : public CSourceOriginIfc, public Singleton<CInputDefinition>
{
public:
    CInputDefinition();
    ~CInputDefinition();

    // The bank, or -1.
    int GetMeOfInput(std::uint8_t input) const override;
    void Print() const;
};

}  // namespace mixer
