/*
 * Sets and reads `errno` for platform calls and turns error numbers into text, from a table for
 * the platform's own numbers and from the C library for the rest.
 */
#include "platform/kernel/status.h"

#include <cerrno>
#include <cstring>

namespace os {
namespace {

struct ErrorName
{
    int number;
    const char* text;
};

constexpr ErrorName kErrorNames[] = {
    {S_taskLib_NAME_NOT_FOUND, "No task of that name"},
    {S_taskLib_ILLEGAL_PRIORITY, "Priority out of range"},
    {S_memLib_NOT_ENOUGH_MEMORY, "Not enough memory in the partition"},
    {S_memLib_BLOCK_ERROR, "Block is not of this partition"},
    {S_semLib_INVALID_OPERATION, "Invalid semaphore operation"},
    {S_symLib_SYMBOL_NOT_FOUND, "Symbol not found"},
    {S_objLib_OBJ_ID_ERROR, "Invalid object id"},
    {S_objLib_OBJ_UNAVAILABLE, "Object unavailable"},
    {S_objLib_OBJ_DELETED, "Object deleted"},
    {S_objLib_OBJ_TIMEOUT, "Timed out"},
    {S_msgQLib_INVALID_MSG_LENGTH, "Message too long for the queue"},
    {S_intLib_NOT_ISR_CALLABLE, "Not callable at interrupt level"},
};

}  // namespace

int errnoGet()
{
    return errno;
}

STATUS errnoSet(int number)
{
    errno = number;
    return OK;
}

// Lets a caller record the reason and return the failure in one statement.
STATUS failWith(int number)
{
    errno = number;
    return ERROR;
}

const char* errorText(int number)
{
    for (const ErrorName& name : kErrorNames) {
        if (name.number == number) {
            return name.text;
        }
    }
    // Numbers that the table lacks, 0 included, end here. A later strerror call may overwrite this
    // text, unlike the table's.
    return std::strerror(number);
}

}  // namespace os
