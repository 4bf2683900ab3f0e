// How the bank's transform master has one channel calculated and loaded each field. The manager plugs itself
// in when it is built; until then a bare interface, which calculates nothing, stands in. Called in the
// periodic task under the video-object lock.
#pragma once

namespace mixer {

class CTEManageIF
{
public:
    virtual ~CTEManageIF() = default;

    // Bank 0 to 3, channel 0 to 3.
    virtual void halCalc(unsigned char bank, unsigned char channel);

    static CTEManageIF* mpManager;
};

}  // namespace mixer
