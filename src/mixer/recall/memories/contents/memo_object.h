// Not the memory object (that is CMemo, in object/memo.h) but the base of what a memory register holds: a
// snapshot (CSeqKeyframe), a sequence (CSequence) or a timeline (CAdvancedTimeline). It carries what every
// register has, whatever its content: four names, the register it was read from, the americanized and
// dual-mode-edit flags and the effect duration, and it finds out whether a register would contain itself
// through extern sequences. Memories, the memory files and the editor reach a register's content through it.
// Used under the video-object lock.
#pragma once

#include "mixer/base/time/binary_time.h"
#include "mixer/recall/memories/memo_registers.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

class CInputStream;
class COutputStream;

class CMemoObject
{
public:
    explicit CMemoObject(std::uint8_t allocateNames);
    virtual ~CMemoObject();
    CMemoObject(const CMemoObject&) = delete;
    CMemoObject& operator=(const CMemoObject&) = delete;

    // The object record: the four names, from file version 1.2 on.
    virtual int Read(CInputStream& stream);
    virtual int Write(COutputStream& stream) const;

    // An ERegisterType.
    virtual std::uint8_t Type() const;
    virtual bool IsEmpty() const;
    virtual std::uint8_t Americanized() const;
    virtual std::uint8_t DualModeEdit() const;
    virtual TBinaryTime EffectDuration() const;
    virtual void SetAmericanized(std::uint8_t americanized);
    virtual void SetDualModeEdit(std::uint8_t dualModeEdit);
    virtual void SetEffectDuration(TBinaryTime duration);
    // Moves or removes the stored states of one bank (0 to 3, 255 any other memory) to another. 0 on success.
    virtual int Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove,
                         std::uint32_t defineMemoId);
    // Each name is cut to its buffer.
    virtual void GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                          char* longName, std::size_t longSize, char* text, std::size_t textSize) const;
    virtual void SetNames(const char* shortName, const char* normName, const char* longName,
                          const char* text);
    // Empties the content.
    virtual void Delete();
    // The empty content of a new register.
    virtual void Init();
    virtual int Check(std::uint8_t mode);
    virtual bool Contains(const CMemoObject* other) const;
    // Whether an element of another object can hold this one, as an extern sequence holds the sequence that
    // it plays: no other kind of object is ever contained, and needs no search for its container.
    virtual bool MayBeContained() const { return false; }

    void AllocateNames();
    std::uint8_t Register() const { return m_register; }
    // Records the register and the container, and tells whether the register would contain itself.
    bool Recursive(std::uint8_t reg, const CMemoObject* container);

    // "reg.%d" or "undo.%d", in one buffer that the next call overwrites.
    static const char* GetFileName(std::uint8_t reg);
    // Copies at most size - 1 characters and always terminates.
    static void strncpy0(char* dst, const char* src, int size);

private:
    void Link();
    void Unlink();

    // Every memory object alive is linked, oldest first, so that one leaves the chain at once however many
    // keyframes a long track holds.
    CMemoObject* m_pOlder = nullptr;
    CMemoObject* m_pNewer = nullptr;
    const CMemoObject* m_pContainer = nullptr;  // the object that contains this one, as Recursive found it
    mutable int m_containedObjects = 0;         // how many objects name this one as their container
    std::uint8_t m_register = 255;              // 255 unknown
    std::uint8_t m_namesAllocated = 0;
    std::array<char, kShortNameSize> m_pShortName{};
    std::array<char, kNormalNameSize> m_pNormName{};
    std::array<char, kLongNameSize> m_pLongName{};
    std::array<char, kTextNameSize> m_pText{};
    std::uint8_t m_americanized = 0;
    std::uint8_t m_dualModeEdit = 0;
    TBinaryTime m_effectDuration;
};

}  // namespace mixer
