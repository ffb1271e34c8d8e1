#pragma once

#include <QString>

namespace halvik {

// Where Halvik.INI, Temp.Rdx and Alarm.Wav live on this machine: the
// executable's directory when it is a portable copy (writable, and not an
// installed bin/ with share/halvik beside it); otherwise the per-user data
// directory, created on first use, with the alarm sound copied there from
// the installed data directory. The window and the logger find the same one.
[[nodiscard]] QString FindProgramDirectory();
[[nodiscard]] QString FindProgramDirectory(const QString& applicationDir, const QString& userDataDir);

} // namespace halvik
