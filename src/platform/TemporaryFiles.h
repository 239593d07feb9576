// The temporary file a writer fills beside its target before renaming it
// over the target. Two copies of the game writing one file at once (a save,
// a new profile, the settings) each get a name of their own, so neither
// removes, renames or writes through the other's.
#pragma once

#include <string>

namespace plat {

// Creates a new, empty file beside target, open for writing only, named
// "<target>.<process id>-<number>.tmp" with a number this process counts up
// for every name it tries. The file is created exclusively: a name already
// taken (another writer's temporary file, a leftover of a killed run whose
// process id came round again, a link, a named pipe or a folder) is never
// opened, removed or followed, and the next number is tried instead. Returns
// the descriptor, or -1 with errno set (EEXIST once every try found its name
// taken); *name gets the name tried last either way.
int CreateTemporaryFile(const std::string& target, std::string* name);

// The name the next CreateTemporaryFile for target in this process tries
// first; a test puts something there to see what the writer makes of it.
std::string NextTemporaryName(const std::string& target);

} // namespace plat
