// The answers of an edit-list request made from the shell, printed on the console behind the command's name.
// It gives no subscriber address, so the shell never subscribes to track data. Lives for one command.
#pragma once

#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"

namespace mixer {

class CAtlEditResponderShl : public CAtlEditResponder
{
public:
    explicit CAtlEditResponderShl(const char* command) : m_command(command) {}

protected:
    void _TrackResponse(const CTrackResponse& answer) override;
    void _AtlError(const CAtlError& answer) override;
    void _TrackDataResponse(const CTrackDataResponseMsg& answer) override;
    void _TrackObjectDetailsResponse(const CTrackDataResponseMsg& answer) override;
    void _AtlCursor(const CAtlCursor& answer) override;
    void _AtlEditResponse(const CAtlEditResponse& answer) override;
    bool _Subscribe(std::uint8_t* /*address*/, int /*length*/) override { return false; }
    bool _Feedback(std::uint8_t* /*address*/, int /*length*/) override { return false; }

private:
    const char* m_command = "";
};

}  // namespace mixer
