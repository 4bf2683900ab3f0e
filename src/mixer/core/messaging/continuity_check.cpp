/*
 * Keeps each live CContinuityCheck in one list from constructor to destructor, so that OnShowState
 * of any object prints them all through the virtual ShowInfo.
 */
#include "mixer/core/messaging/continuity_check.h"

#include "mixer/base/containers/list.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

TList<CContinuityCheck> contChkInstList;

}  // namespace

CContinuityCheck::CContinuityCheck()
{
    contChkInstList.GotoLast().Append(this);
}

CContinuityCheck::~CContinuityCheck()
{
    // Remove takes no node, so the list must first be moved to this one.
    contChkInstList.GotoNode(this);
    contChkInstList.Remove(false);
}

bool CContinuityCheck::OnShowState()
{
    return contChkInstList.Forward([](const CContinuityCheck* check) {
        check->ShowInfo();
        return true;
    });
}

void CContinuityCheck::ShowInfo() const
{
    os::printf("\n%s not implemented", "int CContinuityCheck::ShowInfo ()");
}

}  // namespace mixer
