// The register and the owner of every addressable object. Start-up registers the objects and ends the
// registration; from then on a lookup by address is two array indexings. The order of registration is the
// order of every pass over all objects. Used by start-up, and later under the video-object lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/checked_pointer.h"
#include "mixer/core/objects/video_object.h"

#include <array>
#include <memory>
#include <vector>

namespace mixer {

class CDataBase : public CObject, public Singleton<CDataBase>
{
public:
    // Markers whose meaning is up to the class; a 0 ends the list.
    using Attributes = std::array<std::uint16_t, 5>;

    struct SDataBaseEntry
    {
        int index = 0;
        _TCmdDestObj cmdDestObj;
        std::unique_ptr<CDataBaseEntry> entry;
        int runtimeType = 0;
        std::uint16_t application = 0;
        Attributes attributes{};
    };

    CDataBase();
    ~CDataBase() override;

    const char* GetName() const override { return "DATABASE"; }
    bool OnShowMenu() override { return OnShowState(); }
    bool OnShowState() override;
    void PrintDataBaseContents() const;

    // The new index, or -1. Of two objects with one address, lookups find the later.
    int Register(_TCmdDestObj cdCo, const char* name, std::unique_ptr<CDataBaseEntry> entry,
                 std::uint16_t application, const Attributes& attributes = {});
    void EndRegister();
    // Goes on after a failure; true when every object succeeded.
    bool InitAllObjects(CVideoState* pcVideoState);

    // Null for a missing object, or one that is not of the kind asked for.
    PDataBaseEntry GetEntry(_TCmdDestObj cdCo) const;
    PMessageTarget GetEntryMsgTarget(_TCmdDestObj cdCo) const;
    PVideoObject GetEntryVideoObject(_TCmdDestObj cdCo) const;
    PDataBaseEntry GetEntryWithApplicationMask(_TCmdDestObj cdCo, std::uint16_t application) const;
    // Null for a missing object; an entry that is no video object is a fault.
    PVideoObject GetVideoObject(_TCmdDestObj cdCo, bool noCheck = false) const;

    // For objects that must exist: a miss is a fault.
    PDataBaseEntry GetEntryCdCo(_TCmdDestObj cdCo) const;
    PDataBaseEntry GetEntry(_TCmdDestObj cdCo, std::uint16_t attribute) const;
    std::uint16_t GetApplication(_TCmdDestObj cdCo) const;

    bool HasVideoObjectInAppli(_TCmdDestObj cdCo) const { return Find(cdCo) != nullptr; }
    bool IsValidCommandTarget(_TCmdDestObj /*cdCo*/) const { return true; }
    // Missing and shared objects go with every application.
    bool BelongToSameAppli(_TCmdDestObj first, _TCmdDestObj second) const;
    bool BelongToSameAppliME(std::uint8_t firstCd, std::uint8_t secondCd) const;

    // Scans: start with position 0; each hit leaves the position behind it.
    PDataBaseEntry GetEntryWithType(int type, int& position) const;
    PDataBaseEntry GetEntryWithAppNo(int application, int& position) const;
    PDataBaseEntry GetEntryWithAppNoAndRT(int application, int type, int& position) const;
    PVideoObject GetVideoObject(int& position) const;
    bool GetVideoObjectData(int& position, _TCmdDestObj& cdCo, std::uint16_t& application) const;
    // Skips shared objects; the filter's cd and co may each be kAny.
    bool GetEntryData(int& position, _TCmdDestObj filter, _TCmdDestObj& cdCo,
                      std::uint16_t& application) const;

    // All video objects, for a range loop.
    const std::vector<CVideoObject*>& VideoObjects() const { return m_videoObjects; }
    // All message targets, video objects among them, in the order of registration.
    const std::vector<CMessageTarget*>& MessageTargets() const { return m_messageTargets; }

    PDataBaseEntry GetEntryWithIndex(int index) const;
    // Counts entries of every type.
    int GetVideoObjectCount() const { return static_cast<int>(m_entries.size()); }
    // The objects that the application can use and that carry the attribute; `number` counts from 1.
    int GetCount(std::uint16_t application, std::uint16_t attribute) const;
    PDataBaseEntry GetEntry(std::uint16_t application, std::uint16_t attribute, int number) const;
    std::vector<const SDataBaseEntry*> GetApplicationTable(int application) const;

    // Moves one object, a whole cd (co kAny, and always for a bank) or everything (kAllObjects).
    bool SetApplication(_TCmdDestObj cdCo, std::uint16_t application);
    // Tells every object its application again and lets it read its settings.
    bool SetApplication();
    void SetThisApplicationToDefault(std::uint16_t application);
    void SetCurrentAppNo(std::uint8_t application) { m_currentAppNo = application; }
    void FeedbackAppliTable() const;

private:
    using Filter = FunctionRef<bool(const SDataBaseEntry&)>;
    // For each cd, the entries by co up to the highest one in use.
    using CCmdDestObjTable = std::array<std::vector<SDataBaseEntry*>, 256>;

    void GenerateLookupTable();
    SDataBaseEntry* Find(_TCmdDestObj cdCo) const;
    const SDataBaseEntry* FindTraced(_TCmdDestObj cdCo, const char* operation) const;
    const SDataBaseEntry* Scan(int& position, Filter wanted) const;
    void ReportMissing(_TCmdDestObj cdCo) const;
    void MoveAll(std::uint16_t application, Filter wanted);

    std::vector<SDataBaseEntry> m_entries;
    std::vector<CVideoObject*> m_videoObjects;
    std::vector<CMessageTarget*> m_messageTargets;
    CCmdDestObjTable m_table;
    // The table is made, knows every object, and no two objects share a number.
    bool m_numbersUnique = false;
    std::uint8_t m_currentAppNo = 0;
};

// The object at an address: `FindObject<CKey>({cd, co})`. Null when there is none, also before and after the
// database's life; an object of another class is a fault.
template <typename T>
T* FindObject(_TCmdDestObj cdCo)
{
    const CDataBase* dataBase = CDataBase::FindInstance();
    return dataBase != nullptr ? dataBase->GetEntry(cdCo).As<T>() : nullptr;
}

}  // namespace mixer
