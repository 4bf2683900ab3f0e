// The panels' entry point for applications as a whole: create, load, store and stop them, and give them
// panels and video objects. It keeps no state and moves no files; for a transfer it fills the loader's
// request. It runs under the video-object lock and only ever tries the application lock, so a transfer never
// blocks a command.
#pragma once

#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/loader/app_load.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/objects/message_target.h"

#include <optional>
#include <string>

namespace mixer {

class CAppControl : public CMessageTarget
{
public:
    CAppControl();

    const char* GetName() const override { return "APPCTRL"; }
    bool Init(_TCmdDestObj cdCo) override;
    void ParseMessage(CVideoObjectMsg& msg) override;

    // The application of a panel that connects; one that belongs to none joins the default application.
    // Nothing while the panel belongs to none and the device table does not know it yet: its announcement
    // may still be on its way, and the caller looks again later, never waiting under the video-object lock.
    std::optional<std::uint8_t> FindApplicationNr(std::uint32_t address, std::uint8_t& unitIndex);
    // The second look: a panel that is still unknown is reported, and counts as one of the default
    // application.
    std::uint8_t GetApplicationNr(std::uint32_t address, std::uint8_t& unitIndex);
    // With `dial` the panel is told to connect anew.
    void AllocateDevice(std::uint8_t deviceType, std::uint32_t address, std::uint8_t application,
                        std::uint8_t unitIndex, bool dial);
    void AllocateResource(_TCmdDestObj selection, std::uint8_t application, bool feedback);
    void ClearDeviceList(std::uint8_t application);
    // `msg` is the command that asked for it, if any.
    void StopApplication(std::uint8_t application, const CVideoObjectMsg* msg);

private:
    // What a create or a load command says about its application.
    struct Identity
    {
        std::uint32_t reportIp = 0;
        std::uint32_t serverIp = 0;
        std::string name;
        std::string location;
    };

    // For the dialog that refuses a command during a transfer.
    struct Attempt
    {
        const char* heading;
        const char* sentence;
    };

    static const KeywordTable<CAppControl> kwFuncAppControl;

    static Identity ReadIdentity(ByteReader& reader);
    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void InitCPReady();
    bool WithApplicationLock(const CVideoObjectMsg* msg, Attempt attempt, Step action);
    void Warn(const CVideoObjectMsg& msg, const char* heading, const std::string& text,
              const char* label = nullptr, const char* choice = nullptr);
    void SendAllocations(_TCmdDestObj selection, Route route);
    void InitAppLoad(Identity identity, int loadMode, CAppSettings& settings);
    void InitAppStore(std::uint32_t reportIp, CAppSettings& settings);

    void KwAllocateDevice(CVideoObjectMsg& msg);
    void KwAllocateResource(CVideoObjectMsg& msg);
    void KwMakeNewApplication(CVideoObjectMsg& msg);
    void KwStopApplication(CVideoObjectMsg& msg);
    void KwAppliList(CVideoObjectMsg& msg);
    void KwDataBaseAppliState(CVideoObjectMsg& msg);
    void KwLoadApplication(CVideoObjectMsg& msg);
    void KwStoreApplication(CVideoObjectMsg& msg);

    CWarningDialog m_dialog;
};

}  // namespace mixer
