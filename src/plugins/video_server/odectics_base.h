// What every video-server session has in common: the table of objects, the host's transport commands, and
// the way to the port and to the host. Runs in the interface's task.
#pragma once

#include "framework/apps/basic_app_obj.h"
#include "plugins/common/protocol_options_handler.h"
#include "plugins/video_server/host_messages.h"
#include "plugins/video_server/speed.h"

#include <string>

namespace vsrv {

class CBasicMultiAppIfc;

// Trace switches of the base class and of the dialects.
extern std::uint8_t diagOut1;
extern std::uint8_t diagOut2;

class COdecticsBase : public CBasicAppObj
{
public:
    static constexpr int kMaxInstances = 4;

    static inline std::array<COdecticsBase*, kMaxInstances> m_allInstances{};
    static inline CBasicMultiAppIfc* m_appIfcInstancePt = nullptr;

    COdecticsBase();
    ~COdecticsBase() override;

    RetVal MsgFromHost(ByteSpan data) override;
    void DelInstance() override;
    RetVal SetPort(const char* name) override;
    const char* GetPort() const override { return m_portName.c_str(); }
    const char* GetProtocol() const override;

    virtual const char* GetName() const = 0;
    RetVal MsgToHost(ByteSpan message);

protected:
    virtual CProtocolOptionsHandler& OptionHandler() = 0;

    // False if the arguments are too short, in which case nothing has happened.
    virtual bool ExecuteCommand(Letter letter, ByteReader arguments);

    virtual void Stop();
    virtual void Shuttle(const HostSpeed& speed) = 0;
    virtual void Variable(const HostSpeed& speed) = 0;
    void Play();
    void Record();
    void Standby(bool on);
    void Step(std::int8_t count);
    void TargetSearch(const Timecode& hoursFirst);

    // Whether the device's status will show the effect of a command.
    virtual bool DeviceFollowsCommands() const = 0;
    virtual void TmcStatusToHost() = 0;

    // Both append the checksum. The first also fills in the count nibble.
    void MsgToPort(ByteSpan message);
    void MsgToPortExt(ByteSpan message);

    Letter m_state = Letter::None;
    Letter m_lastCommand = Letter::None;

private:
    void HandleCommand(ByteReader message);
    void SendToPort(ByteSpan framed);

    std::string m_portName;
};

}  // namespace vsrv
