// The four state areas of the frame. Start-up creates them before any video object exists.
#pragma once

#include <string_view>

#include "mixer/base/singleton.h"
#include "mixer/storage/state/state_area.h"

namespace mixer {

// The first record of the video state holds the version of the software that wrote the state.
inline constexpr _TCmdDestObj kSwVersionRecord{0xFF, 0xFF};
inline constexpr int kSwVersionRecordSize = 128;

// A state area that can tell which software left its records.
class CVideoStateBase : public CStateArea
{
public:
    static constexpr int kSameVersion = 1;
    static constexpr int kOtherVersion = 0;
    static constexpr int kVersionTooLong = -1;

    CVideoStateBase(int size, bool useHeap) : CStateArea(size, useHeap) {}

    // The most that a state file may hold.
    int GetStateBufferSize() const { return GetCapacity(); }

    // Compares the version in the record of `cdco` with `current`, and stores `current` there.
    int CheckAndUpdateSwVersion(_TCmdDestObj cdco, std::string_view current);
};

// The operational state of the video objects: what a state file carries.
class CVideoState : public CVideoStateBase, public Singleton<CVideoState>
{
public:
    static constexpr int kSize = 81920;

    explicit CVideoState(bool useHeap) : CVideoStateBase(kSize, useHeap) {}

    static CVideoState* GetInstance(bool useHeap = false) { return CreateInstance(useHeap); }
    const char* GetName() const override { return "VIDSTATE"; }
};

// The application settings of the objects.
class CApplicationState : public CStateArea, public Singleton<CApplicationState>
{
public:
    static constexpr int kSize = 260000;
    static constexpr int kReducedSize = 80000;

    explicit CApplicationState(bool useHeap) : CStateArea(kSize, kReducedSize, useHeap) {}

    static CApplicationState* GetInstance(bool useHeap = false) { return CreateInstance(useHeap); }
    const char* GetName() const override { return "APPSTATE"; }
};

// The environment settings of the objects.
class CEnvironmentState : public CStateArea, public Singleton<CEnvironmentState>
{
public:
    static constexpr int kSize = 18432;

    explicit CEnvironmentState(bool useHeap) : CStateArea(kSize, useHeap) {}

    static CEnvironmentState* GetInstance(bool useHeap = false) { return CreateInstance(useHeap); }
    const char* GetName() const override { return "ENVSTATE"; }
};

// Room for operational state that stays out of the state files. No object uses it at present.
class CExtendedVideoState : public CStateArea, public Singleton<CExtendedVideoState>
{
public:
    static constexpr int kSize = 1000;

    explicit CExtendedVideoState(bool useHeap) : CStateArea(kSize, useHeap) {}

    static CExtendedVideoState* GetInstance(bool useHeap = false) { return CreateInstance(useHeap); }
    const char* GetName() const override { return "exvstate"; }
};

// What the areas need of the application object once their contents were replaced from outside.
class StateAreaClient
{
public:
    // `type` is the letter of a setting type: 'O' or 'A'.
    virtual void CheckVideoObjects(char type) = 0;
    // What a start runs between its checks and its drive: each object works out again what it keeps beside
    // its records (lookups, seeds, locks), then announces its environment and application settings to the
    // objects that keep copies of them and takes them to the hardware, and last the objects are checked for
    // readiness, at which the running applications announce their settings and allocations.
    virtual void SettleVideoObjects() = 0;
    virtual void DriveVideoObjects() = 0;

protected:
    ~StateAreaClient() = default;
};

// Start-up plugs the application object in, and null at shutdown.
void SetStateAreaClient(StateAreaClient* client);

// Has the objects check what `area` now holds and take it to the hardware, with the steps and in the order of
// a start, so that they show and drive what a start from the same area would. The caller holds
// semMVideoObject.
void ApplyReplacedState(const CStateArea& area);

}  // namespace mixer
