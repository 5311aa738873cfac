#pragma once
#include <string>

namespace lumo {

// The save folder in the browser: emscripten's IDBFS mounted at a folder, behind Storage's back
// end. Files live in memory and reach IndexedDB only when synced: every fsync Storage makes (a
// written file, the folder at the end of a crash-safe replace) asks for the folder to be written
// to IndexedDB right after the call that made it.
//
// A sync writes every changed file of the folder in one IndexedDB transaction, so what is stored
// is always the folder as it stood at the start of some completed sync. A tab closed during a
// sync loses that sync (and any save made after it started) and keeps the one before it.
// Syncs run one at a time; a request during one makes exactly one more after it.
namespace WebStorage {

// Mounts IndexedDB at folder, starts reading back what is saved there, and puts the back end
// behind Storage. When IndexedDB cannot be read, the game runs on memory only (one log line)
// and never syncs, so nothing stored is overwritten with an empty folder.
void Mount(const std::string& folder);
// True once the saved files have been read back (or could not be).
bool Ready();
// Writes the folder to IndexedDB soon (coalesced as above).
void RequestSync();
int CompletedSyncs();

}  // namespace WebStorage
}  // namespace lumo
