/*
 * Fallback bodies for the parameter operations, reached when a derived class does not override one
 * or when a keyword has no value. They change neither a holder nor a record, and those that answer
 * a code answer KWP_DONE, so the owner is not asked to finish the keyword.
 */
#include "mixer/video/transform/parameters/kw_param.h"
#include "platform/io/console.h"

#include <cstdio>

namespace mixer {

int CKWParam::actuate(CVideoObjectMsg& /*msg*/)
{
    os::printf("ERROR CKWParam::actuate called\n");
    return KWP_DONE;
}

// Silent, unlike the other operations: it overwrites msg.result, so a verdict already in the
// message does not stay there.
int CKWParam::check(CVideoObjectMsg& msg)
{
    msg.result = CHK_NONE;
    return KWP_DONE;
}

int CKWParam::feedback(CVideoObjectMsg& /*msg*/, _TCmdDestObj& /*dest*/)
{
    os::printf("ERROR CKWParam::feedback called\n");
    return KWP_DONE;
}

int CKWParam::drive(CVideoObjectMsg& /*msg*/)
{
    os::printf("ERROR CKWParam::drive called\n");
    return KWP_DONE;
}

void CKWParam::setVal(CADT& /*holder*/)
{
    os::printf("ERROR CKWParam::setVal called\n");
}

void CKWParam::setVal(CADTMulti& /*holder*/)
{
    os::printf("ERROR CKWParam::setVal called\n");
}

void CKWParam::setVal(CADTBuf& /*holder*/)
{
    os::printf("ERROR CKWParam::setVal called\n");
}

void CKWParam::setValC(CADT& /*holder*/)
{
    os::printf("ERROR CKWParam::setValC called\n");
}

void CKWParam::setValC(CADTMulti& /*holder*/)
{
    os::printf("ERROR CKWParam::setValC called\n");
}

void CKWParam::setValC(CADTBuf& /*holder*/)
{
    os::printf("ERROR CKWParam::setValC called\n");
}

void CKWParam::getVal(CADT& /*holder*/)
{
    os::printf("ERROR CKWParam::getVal called\n");
}

void CKWParam::getVal(CADTMulti& /*holder*/)
{
    os::printf("ERROR CKWParam::getVal called\n");
}

void CKWParam::getVal(CADTBuf& /*holder*/)
{
    os::printf("ERROR CKWParam::getVal called\n");
}

// A value at the very start of the buffer gives 0 as well, so the number alone does not tell the
// two cases apart.
int CKWParam::getPtrDiff(unsigned char* /*base*/) const
{
    os::printf("CKWParam::getPtrDiff()\n");
    return 0;
}

}  // namespace mixer
