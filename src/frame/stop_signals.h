// Turns SIGINT and SIGTERM into a request to stop. A second signal ends a frame that does not react.
#pragma once

namespace frame {

void CatchStopSignals();

// Passes the signals on to the running platform, also one that came before.
void ForwardStopSignals();

// Holds further signals back for the next CatchStopSignals, and tells whether one has come already.
bool HoldStopSignals();

}  // namespace frame
