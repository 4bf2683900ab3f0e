// The object that the dialog keywords address. It holds the panels' switch for optional warning dialogs,
// which is off after every start. The object database owns it.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/message_target.h"

namespace mixer {

inline constexpr _TCmdDestObj kWarningTarget{Cd::System, 0x02};

enum class WarningKeyword : std::uint8_t
{
    Null = 0,
    WarningDialogOn = 1,
    WarningDialog = 2,  // sent by the frame, ignored when received
    Spare = 3,
};

class CWarningTarget : public CMessageTarget, public Singleton<CWarningTarget>
{
public:
    CWarningTarget();

    const char* GetName() const override { return "WARNTARGET"; }

    bool IsDialogOn() const { return m_dialogOn != 0; }
    bool IsDialogOff() const { return m_dialogOn == 0; }

private:
    static const KeywordTable<CWarningTarget> kwFuncWarningTarget;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void KwWarningDialogOn(CVideoObjectMsg& msg);

    std::uint8_t m_dialogOn = 0;
};

}  // namespace mixer
