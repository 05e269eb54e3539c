#pragma once

#include <QString>
#include <optional>

namespace ts {

// Whether this program runs under the Windows Subsystem for Linux, told apart as WSL's
// documentation says: its interop handler is registered (sys/fs/binfmt_misc/WSLInterop, or
// WSLInterop-late) or the kernel's release names Microsoft (sys/kernel/osrelease). `proc` is the
// root of the proc file system: "/proc", or a test's directory.
bool runsUnderWsl(const QString& proc = QStringLiteral("/proc"));

// The Windows path of a directory on a Windows drive as WSL mounts it (/mnt/c/Scenery/TileScenery
// is C:\Scenery\TileScenery, /mnt/d is D:); nothing for a directory elsewhere (the Linux side's
// own files, a changed mount root).
std::optional<QString> wslWindowsPath(const QString& path);

}  // namespace ts
