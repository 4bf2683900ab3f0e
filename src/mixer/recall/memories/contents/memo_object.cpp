/*
 * Keeps the state common to the contents of memory registers and links the living objects into one
 * process-wide chain. Construction links an object and destruction unlinks it, while Recursive
 * searches the chain through the virtual Contains to find which object holds this one. Container
 * pointers and the counts of contained objects are kept in step, so that a destroyed object leaves
 * no pointer to itself behind. Names are read, written and copied through fixed buffers that count
 * as empty until they are allocated. The chain is shared without a lock of its own.
 */
#include "mixer/recall/memories/contents/memo_object.h"

#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"

#include <cstdio>
#include <cstring>

namespace mixer {
namespace {

// Every memory object alive, oldest first: the self-containment check looks for containers from the newest.
struct MemoObjectChain
{
    CMemoObject* oldest = nullptr;
    CMemoObject* newest = nullptr;
};

MemoObjectChain& MemoObjects()
{
    // Built on first use, so an object constructed during static initialization already finds the
    // chain.
    static MemoObjectChain s_pMemoObjects;
    return s_pMemoObjects;
}

// Names travel in records from file version 1.2 on.
constexpr int kFirstNamesVersion = 2;

}  // namespace

CMemoObject::CMemoObject(std::uint8_t allocateNames)
{
    Link();
    if (allocateNames != 0) {
        AllocateNames();
    }
}

CMemoObject::~CMemoObject()
{
    // Leaving the chain first keeps the walk below from meeting this object.
    Unlink();
    if (m_pContainer != nullptr) {
        --m_pContainer->m_containedObjects;
    }
    // An extern sequence cut into a clipboard outlives the sequence it was found in; the self-containment
    // check walks containers, so none may keep pointing at this one. Keyframes contain nothing, so the
    // chain is walked only for the few objects that something names as its container.
    for (CMemoObject* object = MemoObjects().oldest; object != nullptr && m_containedObjects > 0;
         object = object->m_pNewer) {
        if (object->m_pContainer == this) {
            object->m_pContainer = nullptr;
            --m_containedObjects;
        }
    }
}

void CMemoObject::Link()
{
    MemoObjectChain& chain = MemoObjects();
    m_pOlder = chain.newest;
    m_pNewer = nullptr;
    if (chain.newest != nullptr) {
        chain.newest->m_pNewer = this;
    } else {
        chain.oldest = this;
    }
    chain.newest = this;
}

// The ends of the chain move only if they point at this object, and both links are cleared, so a
// second call changes nothing.
void CMemoObject::Unlink()
{
    MemoObjectChain& chain = MemoObjects();
    if (m_pOlder != nullptr) {
        m_pOlder->m_pNewer = m_pNewer;
    } else if (chain.oldest == this) {
        chain.oldest = m_pNewer;
    }
    if (m_pNewer != nullptr) {
        m_pNewer->m_pOlder = m_pOlder;
    } else if (chain.newest == this) {
        chain.newest = m_pOlder;
    }
    m_pOlder = nullptr;
    m_pNewer = nullptr;
}

// The buffers are part of the object; only the flag says whether they count. The early return
// keeps names already set when SetNames or Read calls this again.
void CMemoObject::AllocateNames()
{
    if (m_namesAllocated != 0) {
        return;
    }
    m_pShortName.fill('\0');
    m_pNormName.fill('\0');
    m_pLongName.fill('\0');
    m_pText.fill('\0');
    m_namesAllocated = 1;
}

int CMemoObject::Read(CInputStream& stream)
{
    // An older record holds no names: nothing is consumed from the stream and the present names
    // stay.
    if (stream.FileVersionIndex() < kFirstNamesVersion) {
        return 0;
    }
    AllocateNames();
    int count = stream.Read(m_pShortName.data(), static_cast<int>(m_pShortName.size()));
    count += stream.Read(m_pNormName.data(), static_cast<int>(m_pNormName.size()));
    count += stream.Read(m_pLongName.data(), static_cast<int>(m_pLongName.size()));
    count += stream.Read(m_pText.data(), static_cast<int>(m_pText.size()));
    return count;
}

int CMemoObject::Write(COutputStream& stream) const
{
    // Without names four empty strings are still written, because Read expects four fields in this
    // order.
    const bool names = m_namesAllocated != 0;
    int count = stream.Write(names ? m_pShortName.data() : "");
    count += stream.Write(names ? m_pNormName.data() : "");
    count += stream.Write(names ? m_pLongName.data() : "");
    count += stream.Write(names ? m_pText.data() : "");
    return count;
}

std::uint8_t CMemoObject::Type() const
{
    return 0;
}

bool CMemoObject::IsEmpty() const
{
    return false;
}

std::uint8_t CMemoObject::Americanized() const
{
    return m_americanized;
}

std::uint8_t CMemoObject::DualModeEdit() const
{
    return m_dualModeEdit;
}

TBinaryTime CMemoObject::EffectDuration() const
{
    return m_effectDuration;
}

void CMemoObject::SetAmericanized(std::uint8_t americanized)
{
    m_americanized = americanized;
}

void CMemoObject::SetDualModeEdit(std::uint8_t dualModeEdit)
{
    m_dualModeEdit = dualModeEdit;
}

void CMemoObject::SetEffectDuration(TBinaryTime duration)
{
    m_effectDuration = duration;
}

// The base holds no stored states, so there is nothing to move and it reports success.
int CMemoObject::Transfer(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t)
{
    return 0;
}

void CMemoObject::GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                           char* longName, std::size_t longSize, char* text, std::size_t textSize) const
{
    const bool names = m_namesAllocated != 0;
    // A caller passes null or size 0 for a name it does not want.
    const auto copy = [](char* dst, const char* src, std::size_t size) {
        if (dst != nullptr && size > 0) {
            strncpy0(dst, src, static_cast<int>(size));
        }
    };
    copy(shortName, names ? m_pShortName.data() : "", shortSize);
    copy(normName, names ? m_pNormName.data() : "", normSize);
    copy(longName, names ? m_pLongName.data() : "", longSize);
    copy(text, names ? m_pText.data() : "", textSize);
}

void CMemoObject::SetNames(const char* shortName, const char* normName, const char* longName,
                           const char* text)
{
    AllocateNames();
    strncpy0(m_pShortName.data(), shortName, static_cast<int>(m_pShortName.size()));
    strncpy0(m_pNormName.data(), normName, static_cast<int>(m_pNormName.size()));
    strncpy0(m_pLongName.data(), longName, static_cast<int>(m_pLongName.size()));
    strncpy0(m_pText.data(), text, static_cast<int>(m_pText.size()));
}

// The base has no content to empty; names, flags and duration stay as they are.
void CMemoObject::Delete() {}

void CMemoObject::Init()
{
    // A virtual call, so a derived class that overrides Delete gets its own emptying here too.
    Delete();
}

int CMemoObject::Check(std::uint8_t)
{
    return 0;
}

bool CMemoObject::Contains(const CMemoObject*) const
{
    return false;
}

// A given container is taken as it is; null starts a search, which may find none. For example,
// with reg 5, a container in register 7 and that one's container in register 5, the second step of
// the walk returns true.
bool CMemoObject::Recursive(std::uint8_t reg, const CMemoObject* container)
{
    if (container == nullptr) {
        // The newest objects first: a register that was just loaded is the likeliest container.
        Unlink();
        for (const CMemoObject* object = MayBeContained() ? MemoObjects().newest : nullptr; object != nullptr;
             object = object->m_pOlder) {
            if (object->Contains(this)) {
                container = object;
                break;
            }
        }
        Link();
    }
    // The old container gives up its count before the new one gains it, so finding the same
    // container again leaves the count unchanged.
    if (m_pContainer != nullptr) {
        --m_pContainer->m_containedObjects;
    }
    m_pContainer = container;
    if (m_pContainer != nullptr) {
        ++m_pContainer->m_containedObjects;
    }
    // Stored before the walk, so a chain of containers that leads back to this object matches
    // there and ends.
    m_register = reg;
    for (const CMemoObject* at = m_pContainer; at != nullptr; at = at->m_pContainer) {
        if (at->m_register == reg) {
            return true;
        }
    }
    return false;
}

const char* CMemoObject::GetFileName(std::uint8_t reg)
{
    static char s_pFileName[32];
    std::snprintf(s_pFileName, sizeof s_pFileName, isUndoRegister(reg) ? "undo.%d" : "reg.%d", reg);
    return s_pFileName;
}

void CMemoObject::strncpy0(char* dst, const char* src, int size)
{
    if (dst == nullptr || size <= 0) {
        return;
    }
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    // One byte is reserved for the terminator: with size 4, "Scene" becomes "Sce". The search for
    // the end stops at that limit, so a longer source need not be terminated within it.
    const std::size_t length = strnlen(src, static_cast<std::size_t>(size - 1));
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

}  // namespace mixer
