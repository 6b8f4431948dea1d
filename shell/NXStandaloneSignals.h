#pragma once
// The Standalone application ends on SIGTERM and SIGINT the way it ends from its close button: the
// message thread asks the application to quit, so the plug-in's state, the audio setup and the
// window position reach the settings file before the process exits.
//
// The handler only writes one byte to a pipe (async-signal-safe); the message thread's event loop
// watches the pipe's other end and does the rest. Message thread only; installed once per process,
// later calls do nothing. Does nothing where the application's event loop cannot watch a file
// descriptor (platforms other than Linux and BSD).

namespace NXStandaloneSignals
{
void quitOnTerminationSignals();
}
