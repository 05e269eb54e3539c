#!/usr/bin/env python3
"""Runs a build's batch file as the command interpreter would, on any platform.

usage: batch_runner.py [--resample PROGRAM] [--encoding CODEPAGE] PROGRAM_DIR BATCH_FILE

The file is read in the code page the build wrote it in, as cmd.exe reads it in the console's (OEM)
code page: --encoding names it (a Python codec: cp850 for a batch file of a Western European
Windows; utf-8, the default, for one written here). Bytes that code page does not hold are an
error (exit status 2), never a guess.

The working directory starts at PROGRAM_DIR. Understood lines, as the build writes them:
  (blank)                 nothing
  REM ...                 nothing
  cd DIR                  change into DIR (relative to the working directory)
  resample NAME.inf       run the scenery compiler (PROGRAM_DIR/bin/resample unless --resample
                          names another) on NAME.inf in the working directory
  copy "FROM" "TO"        copy a file, replacing TO
  del "FILE"              delete a file
  DEL /q "DIR\\*.*"       delete every file in DIR (either separator before *.*)
and those of a batch file that runs compile jobs at once:
  :LABEL                  nothing
  goto LABEL              go on after the line :LABEL
  set NAME=VALUE          set a variable (an empty VALUE removes it)
  if [not] exist PATH CMD run CMD when PATH (a name or a quoted path) exists (or not)
  if defined NAME CMD     run CMD when the variable is set
  echo TEXT               print TEXT
  pause                   nothing
  mkdir NAME, rmdir NAME  make or remove a directory
  start "" /b cmd /c FILE run the batch file FILE with this runner, without waiting; the runner
                          waits for all of them before it ends
  ping -n 2 127.0.0.1     wait a moment (its only use: the wait for the compile jobs)
A trailing ">nul" is taken and the output dropped.
Command words are taken in any letter case. Like the interpreter, a failing command is reported
and the next line runs. Exit status: 0 when every command succeeded, 1 when one failed, 2 for an
unknown line or a bad command line (nothing after an unknown line runs).

Each line is first read as cmd.exe reads a batch line (delayed expansion off, its default):
  1. "%%" becomes "%"; "%NAME%" becomes the variable's value, or nothing when it is not set;
     "%0" to "%9" become nothing (no batch parameters); a lone "%" is dropped. This happens
     inside double quotes too, and each time a line runs (after a goto too).
  2. Outside double quotes "^" takes the next character as it is, "&" ends one command and
     starts the next, and "|", "<" and ">" (pipes and redirections but ">nul" at the end) make the
     line unknown here.
     Inside double quotes every character stands as it is; "!" is an ordinary character.
So a path written into a line without its "%" doubled comes out changed, as it would in cmd.exe.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

QUOTED = re.compile(r'"([^"]*)"')


def quoted_arguments(rest):
    """The quoted arguments of a line; None when anything but blanks stands between them."""
    arguments = QUOTED.findall(rest)
    if QUOTED.sub("", rest).strip():
        return None
    return arguments


def expand_percent(line, variables):
    """Phase 1 of cmd.exe's reading of a batch line: percent signs. `variables` has upper-case
    names."""
    out = []
    i = 0
    while i < len(line):
        c = line[i]
        if c != "%":
            out.append(c)
            i += 1
        elif line[i + 1 : i + 2] == "%":
            out.append("%")
            i += 2
        elif line[i + 1 : i + 2].isdigit():
            i += 2
        else:
            end = line.find("%", i + 1)
            if end < 0:
                i += 1
            else:
                out.append(variables.get(line[i + 1 : end].upper(), ""))
                i = end + 1
    return "".join(out)


def split_commands(line):
    """Phase 2: escapes and command separators outside double quotes. None for a pipe or a
    redirection, which no build writes."""
    commands = []
    current = []
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if c == '"':
            quoted = not quoted
            current.append(c)
        elif quoted:
            current.append(c)
        elif c == "^":
            if i + 1 < len(line):
                current.append(line[i + 1])
                i += 1
        elif c == "&":
            commands.append("".join(current))
            current = []
        elif c == ">" and line[i + 1 :].strip().lower() == "nul":
            break
        elif c in "|<>":
            return None
        else:
            current.append(c)
        i += 1
    commands.append("".join(current))
    kept = [command for command in commands if command.strip()]
    return kept or [""]


class Runner:
    def __init__(self, program_dir, compiler, encoding, variables):
        self.cwd = os.path.abspath(program_dir)
        self.compiler = compiler
        self.encoding = encoding
        self.variables = variables
        self.failed = False
        self.started = []  # the batch files started with "start /b"

    def fail(self, number, message):
        print(f"line {number}: {message}", file=sys.stderr)
        self.failed = True

    def run_file(self, path):
        """Runs a batch file; returns the exit status."""
        with open(path, "rb") as batch:
            data = batch.read()
        try:
            lines = re.split(r"\r?\n", data.decode(self.encoding))
        except (UnicodeDecodeError, LookupError) as error:
            print(f"{path}: not a batch file in {self.encoding}: {error}", file=sys.stderr)
            return 2
        index = 0
        while index < len(lines):
            number, line = index + 1, lines[index]
            index += 1
            commands = split_commands(expand_percent(line, self.variables))
            outcomes = [] if commands is None else [self.run_line(number, command) for command in commands]
            if commands is None or False in outcomes:
                print(f"line {number}: not a line of a build's batch file: {line}", file=sys.stderr)
                return 2
            jumps = [outcome for outcome in outcomes if isinstance(outcome, str)]
            if jumps:
                labels = [i for i, text in enumerate(lines) if text.strip().lower() == ":" + jumps[0].lower()]
                if not labels:
                    print(f"line {number}: no label {jumps[0]}", file=sys.stderr)
                    return 2
                index = labels[0] + 1
        for process in self.started:
            if process.wait() != 0:
                self.failed = True
        return 1 if self.failed else 0

    def run_line(self, number, line):
        """Runs one command: True when understood, False when not, a label's name for a goto."""
        stripped = line.strip()
        if not stripped or stripped.startswith(":"):
            return True
        word, _, rest = stripped.partition(" ")
        word = word.lower()
        rest = rest.strip()
        if word == "rem" or word == "pause":
            return True
        if word == "goto":
            return rest or False
        if word == "echo":
            print(rest)
            return True
        if word == "set":
            name, equals, value = rest.partition("=")
            if not equals or not name:
                return False
            self.variables.pop(name.upper(), None)
            if value:
                self.variables[name.upper()] = value
            return True
        if word == "if":
            return self.run_if(number, rest)
        if word in ("mkdir", "rmdir"):
            arguments = quoted_arguments(rest) if rest.startswith('"') else [rest]
            if not arguments or len(arguments) != 1 or not arguments[0]:
                return False
            try:
                (os.mkdir if word == "mkdir" else os.rmdir)(os.path.join(self.cwd, arguments[0]))
            except OSError as error:
                self.fail(number, f"{word} failed: {error}")
            return True
        if word == "start":
            match = re.fullmatch(r'"" /b cmd /c (\S+)', rest, re.IGNORECASE)
            if not match:
                return False
            self.started.append(
                subprocess.Popen(
                    [sys.executable, os.path.abspath(__file__), "--resample", self.compiler,
                     "--encoding", self.encoding, self.cwd, os.path.join(self.cwd, match.group(1))],
                    env=dict(os.environ, **self.variables),
                )
            )
            return True
        if word == "ping":
            if rest != "-n 2 127.0.0.1":
                return False
            time.sleep(0.2)
            return True
        if word == "cd":
            target = os.path.join(self.cwd, rest)
            if not rest or not os.path.isdir(target):
                self.fail(number, f"The system cannot find the path specified: {rest}")
            else:
                self.cwd = os.path.normpath(target)
            return True
        if word == "resample":
            if not rest or " " in rest:
                return False
            result = subprocess.run([self.compiler, rest], cwd=self.cwd, env=dict(os.environ, **self.variables))
            if result.returncode != 0:
                self.fail(number, f"resample {rest} ended with status {result.returncode}")
            return True
        if word == "copy":
            arguments = quoted_arguments(rest)
            if arguments is None or len(arguments) != 2:
                return False
            try:
                shutil.copyfile(os.path.join(self.cwd, arguments[0]), os.path.join(self.cwd, arguments[1]))
            except OSError as error:
                self.fail(number, f"copy failed: {error}")
            return True
        if word == "del":
            quiet = rest.lower().startswith("/q ")
            if quiet:
                rest = rest[3:].strip()
            arguments = quoted_arguments(rest)
            if arguments is None or len(arguments) != 1:
                return False
            self.delete(number, os.path.join(self.cwd, arguments[0]))
            return True
        return False

    def run_if(self, number, rest):
        """if [not] exist PATH COMMAND, if defined NAME COMMAND."""
        negate = rest.lower().startswith("not ")
        if negate:
            rest = rest[4:].lstrip()
        match = re.match(r'(exist|defined)\s+("[^"]*"|\S+)\s+(.+)$', rest, re.IGNORECASE)
        if not match:
            return False
        kind, subject, command = match.group(1).lower(), match.group(2), match.group(3)
        if kind == "exist":
            holds = os.path.exists(os.path.join(self.cwd, subject.strip('"')))
        else:
            holds = subject.upper() in self.variables
        if holds != negate:
            return self.run_line(number, command)
        return True

    def delete(self, number, path):
        if path.endswith("*.*") and path[-4:-3] in ("/", "\\"):
            directory = path[:-4]
            if not os.path.isdir(directory):
                self.fail(number, f"The system cannot find the path specified: {directory}")
                return
            for name in os.listdir(directory):
                entry = os.path.join(directory, name)
                if os.path.isfile(entry):
                    os.remove(entry)
            return
        if not os.path.isfile(path):
            # The interpreter only says so; the batch goes on and its status stays.
            print(f"Could Not Find {path}", file=sys.stderr)
            return
        os.remove(path)


def main():
    parser = argparse.ArgumentParser(description="Runs a build's batch file.")
    parser.add_argument("--resample", help="the scenery compiler (default: PROGRAM_DIR/bin/resample)")
    parser.add_argument("--encoding", default="utf-8", help="the batch file's code page (default: utf-8)")
    parser.add_argument("program_dir")
    parser.add_argument("batch_file")
    options = parser.parse_args()

    compiler = os.path.abspath(options.resample or os.path.join(options.program_dir, "bin", "resample"))
    variables = {name.upper(): value for name, value in os.environ.items()}
    return Runner(options.program_dir, compiler, options.encoding, variables).run_file(options.batch_file)


if __name__ == "__main__":
    sys.exit(main())
