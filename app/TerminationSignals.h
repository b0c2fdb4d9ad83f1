#pragma once

// SIGTERM and SIGINT end the Qt loop like a normal quit, so that aboutToQuit runs (the chat
// stream is closed and the server told) instead of the process dying in mid-stream.
namespace TerminationSignals {
// Needs the application object; false when the signals could not be taken over.
bool install();
} // namespace TerminationSignals
