#pragma once

#include "cli/cli_options.h"

namespace ts {

// Exit statuses of tilescenery-cli.
inline constexpr int exitOk = 0;
inline constexpr int exitRunFailed = 1;
inline constexpr int exitRefused = 2;

// Start-up, the options as the user's edits, the area, then the steps in order.
int runCli(const CliOptions& options, const QString& programDir);

}  // namespace ts
