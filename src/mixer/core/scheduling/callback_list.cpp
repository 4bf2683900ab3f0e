/*
 * Keeps calls to member functions in a linked list and runs them in passes that may themselves
 * alter the list. Deleting only marks a record, and marked records are erased once no pass is
 * running, so a loop never stands on a freed node. A depth counter tells when that is, even if a
 * callback starts another pass.
 */
#include "mixer/core/scheduling/callback_list.h"

#include "platform/io/console.h"
#include "platform/loader/loader.h"

#include <algorithm>

namespace mixer {

unsigned CCallbackList::Add(const Listener& callback, const EventArguments& arguments)
{
    // Appending leaves running iterations valid, and a pass in progress still reaches the new
    // record.
    m_records.push_back({++m_lastId, callback, arguments});
    return m_lastId;
}

bool CCallbackList::Delete(unsigned id)
{
    const auto record = std::ranges::find(m_records, id, &ListStruct::id);
    if (record == m_records.end()) {
        return false;
    }
    record->deleted = true;
    PurgeDeletedCallbacks();
    return true;
}

void CCallbackList::CallCallbacks(std::initializer_list<EventArgument> leading)
{
    ++m_callDepth;
    for (const ListStruct& record : m_records) {
        if (!record.deleted) {
            // The copy keeps the stored arguments for later passes. One leading value replaces p1
            // and leaves p2 and p3; values beyond the third are ignored.
            EventArguments arguments = record.arguments;
            std::copy_n(leading.begin(), std::min(leading.size(), arguments.size()), arguments.begin());
            record.callback.call(record.callback.target, arguments);
        }
    }
    --m_callDepth;
    PurgeDeletedCallbacks();
}

void CCallbackList::PurgeDeletedCallbacks()
{
    // In a nested pass the depth falls from 2 to 1, so erasing waits for the outer one.
    if (m_callDepth == 0) {
        m_records.remove_if([](const ListStruct& record) { return record.deleted; });
    }
}

// The name of the generated caller, which holds that of the member function.
std::string CCallbackList::GetFuncName(const Listener& callback)
{
    const void* address = reinterpret_cast<const void*>(callback.call);
    std::string name;
    if (os::symFindByValue(os::sysSymTbl, address, &name) != os::OK || name.empty()) {
        return os::format("func@%p", address);
    }
    return name;
}

bool CCallbackList::OnShowState()
{
    // A copy, because the owner goes on while this prints.
    const std::list<ListStruct> records = m_records;
    for (int number = 0; const ListStruct& record : records) {
        const auto& [p1, p2, p3] = record.arguments;
        os::printf("callback #%d : id=0x%-8.8x\n  func=%s\n  p1=0x%-8.8x p2=0x%-8.8x p3=0x%-8.8x\n", number++,
                   record.id, GetFuncName(record.callback).c_str(), p1.As<unsigned>(), p2.As<unsigned>(),
                   p3.As<unsigned>());
    }
    return true;
}

}  // namespace mixer
