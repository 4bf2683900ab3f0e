// The register map: owns the tree of register nodes, finds the node of a video object, and binds the nodes
// to the boards' images. Start-up builds it; afterwards it is used under semMVideoObject, except for the two
// info buffers, which belong to the hardware protocol server.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"
#include "mixer/hardware/registers/info_buffers.h"

#include <cstdint>
#include <memory>

namespace mixer {

class TLogAKA;
class TLogBorderliner;
class TLogHotlink;
class TLogInOutMap;
class TLogMatte;
class TLogMeMatte;
class TLogMixer;
class TLogVideoChange;

// Which of a bank object's colour blocks is meant. Only keyers have more than one.
enum class EMatteType
{
    KeyFill = 0,
    KeyBorder = 1,
    KeyFillAtInit = 3,
    Transition = 4
};

// The ways from backplane addresses to the boards' images and back. They give null, 0 or -1 where there is
// no board.
class CLogInOutMapBase : public CObject
{
public:
    static int GetBoardType(std::uint32_t backplaneAddress);
    static std::uint8_t* GetOutmapFromPhysAddress(std::uint32_t address);
    static std::uint8_t* GetInmapFromPhysAddress(std::uint32_t address);
    static std::uint8_t* GetOutmapFromBoardType(int type, int n);
    static std::uint8_t* GetInmapFromBoardType(int type, int n);
    static std::uint32_t GetPhysAddressFromInOutmap(const std::uint8_t* location);

    // In this frame bank 3 never stands in for the program/preset bank.
    bool Me3IsUsedAsPP() const { return false; }
};

class CLogInOutMap : public CLogInOutMapBase, public Singleton<CLogInOutMap>
{
public:
    CLogInOutMap();
    ~CLogInOutMap() override;

    const char* GetName() const override { return "LGIOMAP"; }
    bool OnShowState() override;

    // Binds every node and stores the defaults.
    void InitLogInOutMap();

    // Binds every node again after a change of boards. The caller then has every object drive its state.
    void RebuildLogInOutMap();

    // The node of a video object; null, with a message on the console, for an object that has none.
    TLogInOutMap* GetLogInOutMap(std::uint8_t cd, std::uint8_t co) const;
    TLogInOutMap* GetLogInOutMap(const _TCmdDestObj& object) const;

    // The same, as its own class: GetNode<TLogKey>(cmdDest). Null if it is of another.
    template <typename Node>
    Node* GetNode(const _TCmdDestObj& object) const
    {
        return dynamic_cast<Node*>(GetLogInOutMap(object));
    }

    // These give null, silently, for what does not exist.
    TLogMatte* GetLogMatte(const _TCmdDestObj& object) const;
    TLogMeMatte* GetLogMeMatte(const _TCmdDestObj& object, EMatteType type) const;
    TLogAKA* GetLogAka(std::uint8_t bank, std::uint8_t key) const;
    std::int16_t* GetLogTEFilterControl(std::uint8_t bank) const;
    std::int16_t* GetLogTEOutputRecursive(std::uint8_t bank) const;
    std::int16_t* GetLogTETransformEngine(std::uint8_t bank) const;

    TLogVideoChange* GetLogVideoChangeMap() const;
    TLogHotlink* GetLogHotlink() const;
    TLogMixer* GetLogMixer() const { return m_ptLogMixer.get(); }

    // This frame has no subtract matte, borderliner or shadow store, and its mattes and inputs are
    // hard-wired.
    TLogInOutMap* GetLogSubtractMatte(const _TCmdDestObj&) const { return nullptr; }
    TLogBorderliner* GetLogBorderliner(const _TCmdDestObj&) const { return nullptr; }
    TLogInOutMap* GetLogShadowStore(const _TCmdDestObj&) const { return nullptr; }
    bool AssignMeMatte(std::uint8_t /*bank*/, std::uint8_t /*matte*/, std::uint8_t /*source*/)
    {
        return true;
    }
    void SetMainInputTab() {}

    // From the registers, or with `fromBuffer` what was last handed to the matching setter.
    bool GetAsyncInfo(TAsyncInfo& info, bool fromBuffer);
    bool GetSignatureInfo(TSignatureInfo& info, bool fromBuffer);
    void SetAsyncInfoBuffer(const TAsyncInfo& info) { m_asyncInfoBuffer = info; }
    void SetSignatureInfoBuffer(const TSignatureInfo& info) { m_signatureInfoBuffer = info; }

    void SetVideoStandard(EVideoStandard standard);

    // For the service engineer only: takes every bus off the air, and says so in the error log.
    void ResetAndInitMainCrossbar();
    void EnableMainCrossbarBuses();

    // Shell commands. Without a path the whole map goes to /appdisk/map.log.
    static void MainframePrintLogInOutmap(const char* path);
    static void MainframeShowLogInOutmap(std::uint8_t cd, std::uint8_t co);

private:
    TAsyncInfo m_asyncInfoBuffer;
    TSignatureInfo m_signatureInfoBuffer;
    std::unique_ptr<TLogMixer> m_ptLogMixer;
};

}  // namespace mixer
