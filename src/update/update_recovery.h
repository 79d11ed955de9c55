#pragma once
// What start-up does in the data folder before it reads any file there:
// finishes a store of an update that a crash stopped once its new files were
// all written, clears away every other leftover of one, and removes the
// temporary file of a settings save that was killed.
//
// Only the four data files (or the files their links point at), their
// temporary files, the journal and the settings' own temporary files are
// ever renamed or removed: a journal that names anything else is no journal
// of ours, and is removed without a file it names being touched.
#include <string>

namespace qnd {

enum class Recovery {
    NothingLeft,   // no journal and no temporary file of a store or a save
    Finished,      // a journal whose files were all written: renamed, DataVer recorded
    ClearedAway,   // leftovers removed; the data files were not touched
    OtherCopyBusy, // another copy is storing an update there, or saving; nothing looked at
};

// A rename or DataVer that cannot be written throws FileError and keeps the
// journal for the next start. A temporary file of qnd.ini is removed only
// while no other copy holds the settings lock (or there are no locks).
Recovery RecoverUnfinishedUpdate(const std::string& appDir);

} // namespace qnd
