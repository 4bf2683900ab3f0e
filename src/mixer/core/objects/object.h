// The root of every application object. It keeps the list of all live objects, which the diagnostic shell
// commands walk, and each object's debug switches. Linking makes no platform call, so no task can ever see
// the list half-linked.
#pragma once

#include "mixer/base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace mixer {

// One bit for each level of the root classes, so a type includes the bits of its bases.
enum ERuntimeType : int
{
    RT_OBJECT = 1,
    RT_DATABASE_ENTRY = 3,
    RT_MESSAGE_TARGET = 7,
    RT_VIDEO_OBJECT = 15,
};

class CObject
{
public:
    // All categories but the two lowest: raising the level alone then switches an object's output on.
    static constexpr std::uint32_t kDefaultDebugMask = 0xFFFC;

    CObject();
    // A copy is an object of its own: it takes neither the list position nor the debug switches.
    CObject(const CObject&) : CObject() {}
    CObject& operator=(const CObject&) { return *this; }
    virtual ~CObject();

    // Zero-fills, as a net under the member initialisers.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    static CObject* GetFirstObject() { return s_pcFirstObject; }
    static CObject* GetLastObject() { return s_pcLastObject; }
    CObject* GetNextObject() const { return m_pcNextObject; }
    CObject* GetPreviousObject() const { return m_pcPrevObject; }

    void SetDebug(std::uint32_t mask) { m_debugMask = mask; }
    void ResetDebug(std::uint32_t mask) { m_debugMask &= ~mask; }
    void SetDebugLevel(std::uint32_t level) { m_debugLevel = level; }
    std::uint32_t GetDebug() const { return m_debugMask; }
    std::uint32_t GetDebugLevel() const { return m_debugLevel; }

    // Whether output of a category is on. The level's two low bits thin it out: 3 keeps only what is always
    // printed, 2 adds the summary lines, 1 and 0 add the details.
    bool Debugs(std::uint32_t category) const { return m_debugLevel != 0 && (m_debugMask & category) != 0; }
    bool DebugsSummary(std::uint32_t category) const { return Debugs(category) && (m_debugLevel & 3) <= 2; }
    bool DebugsDetail(std::uint32_t category) const { return Debugs(category) && (m_debugLevel & 3) <= 1; }

    // The trace category that the hardware and its drivers use, on from a level above `threshold`.
    bool Traces(std::uint32_t threshold = 0) const { return m_debugLevel > threshold && Debugs(0x10); }

    static std::unique_ptr<char[]> NewStr(const char* text);

    // 0 when the object is in order.
    virtual int GetStatus() { return 0; }
    virtual bool IsReady() { return true; }
    virtual const char* GetVersion() const { return ""; }
    virtual bool SetName(const char* /*name*/) { return false; }
    // By default the object's address, valid until the next call.
    virtual const char* GetName() const;
    virtual int GetRuntimeType() const { return RT_OBJECT; }
    virtual bool OnShowMenu() { return false; }
    virtual bool OnShowState() { return false; }

    // Receives the answers to a run of messages that this object handed to the dispatcher.
    virtual void DispatchCallback(ByteSpan /*run*/) {}

    // A hex dump whose positions count from `offset`, on the console or on a stream.
    static void PrintBuffer(ByteSpan bytes, int offset = 0);
    static void PrintBuffer(FILE* stream, ByteSpan bytes, int offset = 0);

protected:
    std::uint32_t m_debugMask = 0;
    std::uint32_t m_debugLevel = 0;

private:
    static inline CObject* s_pcFirstObject = nullptr;
    static inline CObject* s_pcLastObject = nullptr;

    CObject* m_pcPrevObject = nullptr;
    CObject* m_pcNextObject = nullptr;
};

}  // namespace mixer
