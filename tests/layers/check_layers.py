#!/usr/bin/env python3
"""Checks that the core's folders include only from their own layer or below.

Usage: check_layers.py SRC_DIR. Prints each include that reaches upwards or sideways and exits 1
when there is one. The layers are those of docs/architecture.md.
"""
import pathlib
import re
import sys

# Each folder of src/core with the folders it may include from (besides itself).
ALLOWED = {
    "platform": set(),
    # Pure tile arithmetic: nothing of the window, the job state or the platform.
    "geo": set(),
    "app": {"geo", "platform"},
    "cache": {"geo", "app", "platform"},
    "import": {"geo", "app", "platform"},
    "tiles": {"cache", "geo", "app", "platform"},
    "scenery": {"cache", "geo", "app", "platform"},
    "shell": {"import", "tiles", "scenery", "cache", "geo", "app", "platform"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"core/([a-z_]+)/')
# Single headers a folder may not include although their layer is allowed. The tile runs take
# their source and live control as values (RunInputs, RunControl), never the window's job state.
FORBIDDEN = {
    "tiles": {"core/app/job_state.h"},
}
HEADER = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main() -> int:
    core = pathlib.Path(sys.argv[1]) / "core"
    faults = []
    folders = sorted(p.name for p in core.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in ALLOWED:
            faults.append(f"core/{folder}: a folder without a layer (add it to this check and to docs/architecture.md)")
            continue
        for path in sorted((core / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) != folder and match.group(1) not in ALLOWED[folder]:
                    faults.append(f"{path.relative_to(core.parent)}:{number}: {folder} includes core/{match.group(1)}")
                header = HEADER.match(line)
                if header and header.group(1) in FORBIDDEN.get(folder, set()):
                    faults.append(f"{path.relative_to(core.parent)}:{number}: {folder} includes {header.group(1)}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
