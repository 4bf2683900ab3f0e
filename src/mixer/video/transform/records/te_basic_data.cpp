/*
 * Prints the record of a transform level to the console: first the five view vectors, then the
 * transform fields and last the ten paths. The record is only read; its vectors of three go
 * through Dump3 and its paths through DumpPath, which the keyer dumps use as well. Each label that
 * holds conversions is itself the printf format, so it must match the values in number, type and
 * order.
 */
#include "mixer/video/transform/records/te_basic_data.h"
#include "platform/io/console.h"

#include <cstdio>

namespace mixer {
namespace {

void Dump3(const char* label, const LeVectorF3& v)
{
    // double{} makes a plain number of each Le<float> first, since a variable argument list
    // converts no class object by itself.
    os::printf(label, double{v[0]}, double{v[1]}, double{v[2]});
}

}  // namespace

// The label needs three %e and then two %d. It arrives as a variable, so a mismatch is not caught
// at build time.
void DumpPath(const char* label, const CTLPathTCB& path)
{
    os::printf(label, double{path.mTension}, double{path.mContinuity}, double{path.mBias},
               int{path.mPathType}, int{path.mHold});
}

void CTEBasicDataPlusUserView::dump() const
{
    os::printf("\n\nCTEBasicDataPlusUserView DUMP\n");
    Dump3("\n mLocateSource=       \t%e\t%e\t%e", mLocateSource);
    Dump3("\n mLocateAxisSource=   \t%e\t%e\t%e", mLocateAxisSource);
    Dump3("\n\n mLocateTarget=       \t%e\t%e\t%e", mLocateTarget);
    Dump3("\n mLocateAxisTarget=   \t%e\t%e\t%e", mLocateAxisTarget);
    Dump3("\n mRotateTarget=\t\t%e\t%e\t%e", mRotateTarget);
    os::printf("\n");

    const CTEBasicData& b = mBasic;
    os::printf("\n\n\tCTEBasicData DUMP\n");
    // The word is unsigned but printed with %d: from 2147483648 on it shows as negative.
    os::printf("\n mEnabledState= \t%d", static_cast<int>(b.mEnabledState.Get()));
    os::printf("\n mSize=          \t%e", double{b.mSize});
    Dump3("\n mLocate=       \t%e\t%e\t%e", b.mLocate);
    Dump3("\n mLocateAxis=   \t%e\t%e\t%e", b.mLocateAxis);
    Dump3("\n mSpinSource=   \t%e\t%e\t%e", b.mSpinSource);
    Dump3("\n mSpinTarget=   \t%e\t%e\t%e", b.mSpinTarget);
    Dump3("\n mPerspective=  \t%e\t%e\t%e", b.mPerspective);
    Dump3("\n mPostLocate=   \t%e\t%e\t%e", b.mPostLocate);
    // Dump3 stops at three components, so the four of the rotation are printed here; an untouched
    // record gives 0, 0, 0, 1.
    os::printf("\n mRotate=\t\t%e\t%e\t%e\t%e", double{b.mRotate[0]}, double{b.mRotate[1]},
               double{b.mRotate[2]}, double{b.mRotate[3]});
    os::printf("\n Path params not all shown");
    DumpPath("\n mLocatePath=      %e\t%e\t%e type\t%d hold\t%d", b.mLocatePath);
    DumpPath("\n mRotatePath=      %e\t%e\t%e type\t%d hold\t%d", b.mRotatePath);
    DumpPath("\n mSpinXSourcePath= %e\t%e\t%e type\t%d hold\t%d", b.mSpinXSourcePath);
    DumpPath("\n mSpinYSourcePath= %e\t%e\t%e type\t%d hold\t%d", b.mSpinYSourcePath);
    DumpPath("\n mSpinZSourcePath= %e\t%e\t%e type\t%d hold\t%d", b.mSpinZSourcePath);
    DumpPath("\n mSpinXTargetPath= %e\t%e\t%e type\t%d hold\t%d", b.mSpinXTargetPath);
    DumpPath("\n mSpinYTargetPath= %e\t%e\t%e type\t%d hold\t%d", b.mSpinYTargetPath);
    DumpPath("\n mSpinZTargetPath= %e\t%e\t%e type\t%d hold\t%d", b.mSpinZTargetPath);
    DumpPath("\n mPerspectivePath= %e\t%e\t%e type\t%d hold\t%d", b.mPerspectivePath);
    DumpPath("\n mPostPath=        %e\t%e\t%e type\t%d hold\t%d", b.mPostPath);
    os::printf("\n");
}

}  // namespace mixer
