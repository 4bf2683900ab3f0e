// The bridge to the transition's own wash and border. The transition wipe's driver and a matte driver read
// the colour fields of the stored record in place; this only tells them when.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/video/bank/bridges/transi_core_com.h"

#include <memory>

namespace mixer {

class CMatteMeDriver;
class CMeCtrl;
class CTransitionWipeDriver;
struct TTransitionWipe;

class CMeColorCom final : public CTransiCoreCom
{
public:
    CMeColorCom();
    ~CMeColorCom() override;

    void Init(CTransiCoreParam* param, _TCmdDestObj cmdDest);
    void SetInterface(CMeCtrl* pcMeCtrl);
    void Actuate() override;

private:
    void SetHardware(int event);

    CTransitionWipeDriver* m_pcTransWipeDriver = nullptr;
    std::unique_ptr<CMatteMeDriver> m_pcMatteDriver;
    std::unique_ptr<TTransitionWipe> m_tTransitionWipe;
};

}  // namespace mixer
