// The field values of an automation control message (ext_auto_ctrl_msg.h), and the results of its operations.
#pragma once

#include <cstdint>

namespace wire {

struct CGCMEnum
{
    enum TCommandType : std::uint8_t
    {
        ceInvalid = 0,
        ceSystem = 1,
        ceStatus = 2,
        ceError = 3,
        ceNCS = 4,  // one keyword message as a panel would send it

        // Element lists. Those of the three requests hold numbers only.
        ceNCSCommand = 16,
        ceNCSSingleRequest = 17,
        ceNCSRequestUpdate = 18,
        ceNCSReleaseUpdate = 19,
        ceNCSResponse = 20,
    };

    // The two parts of an address that all elements of a segment share. An element's number is the third.
    enum TConstElem : std::uint8_t
    {
        ceNoConstElem = 0,
        ceCdCo = 0x40,
        ceCdKw = 0x80,
        ceCoKw = 0xC0,
    };

    enum TFormat : std::uint8_t
    {
        ceNoFormat = 0,
        ceStandard = 1,  // every element has its number
        ceRange = 2,     // the numbers run from a first to a last
    };

    enum TSystemCmdCode : std::uint8_t
    {
        ceNoSystemCmd = 0,
        ceInitRequest = 1,      // open the feedback connection; a parameter of 1 asks for the urgent daemon
        ceReleaseRequest = 2,   // close it, and end all subscriptions
        ceRequestComplete = 3,  // collect the feedback of a cycle into one message
        ceReleaseComplete = 4,  // send each item at once
    };

    enum TErrorCode : std::uint8_t
    {
        ceNoError = 0,
        ceInitFailed = 1,  // the feedback connection could not be opened
        ceOtherError = 2,
    };

    enum TRetVal
    {
        ceOk = 1,
        ceNotAssigned = 2,
        ceWrongState = 3,
        ceNotAMessage = 6,
        ceNoSpace = 7,
        ceNotComplete = 8,
        ceInvalidValue = 9,
        ceWrongCommandType = 10,
        ceReceivedMessage = 11,
        ceInternalError = 12,
    };
};

}  // namespace wire
