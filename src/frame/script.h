// The start-up script, which loads and starts the modules, and its counterpart. Called by the root task.
#pragma once

namespace frame {

// Spawns the task that runs the script and then opens the shell.
void StartModules();

// Lets the application shut down, if it had come up. Gives up on it after some seconds.
void StopModules();

}  // namespace frame
