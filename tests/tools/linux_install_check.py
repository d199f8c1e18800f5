#!/usr/bin/env python3
"""Installs the build into a temporary prefix (cmake --install) and uses it as a station would.

Checks: every file lands where Debian keeps it; the installed programs run from there (their
libraries found beside them, the settings template and the manual in share/airfoldex); the
manual's cron line and the systemd service of examples/ run a nightly job with what was
installed; the desktop entry validates; the manual pages say what --help says; the bash
completion completes commands, options and system names; other programs build against Tagwell
and Ticwell with CMake and with pkg-config.

Usage: linux_install_check.py BUILD_DIR SOURCE_DIR
Exits 77 (skipped) when a tool it needs is missing, naming it.
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77


def run(args, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    return subprocess.run(args, **kwargs)


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def words(text):
    """The words of a text as man and --help both show them: typographic hyphens and quotes as
    typed, hyphenation at line ends undone."""
    for a, b in (("\u2010", "-"), ("\u2212", "-"), ("\u2018", "`"), ("\u2019", "'"), ("\u201c", '"'),
                 ("\u201d", '"')):
        text = text.replace(a, b)
    return text.split()


def in_order(needles, haystack):
    """The first of needles that haystack lacks in that order, or None."""
    at = 0
    for needle in needles:
        try:
            at = haystack.index(needle, at) + 1
        except ValueError:
            return needle
    return None


def main():
    build, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    for tool in ("cmake", "man", "bash", "desktop-file-validate", "pkg-config", "g++"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed (scripts/ensure-deps --with-peers installs it)")
            return SKIP
    if not Path("/usr/share/bash-completion/bash_completion").is_file():
        print("skipped: bash-completion is not installed (scripts/ensure-deps --with-peers installs it)")
        return SKIP
    if not (build / "man" / "airfoldex-cli.1.gz").is_file():
        print("skipped: the build made no manual pages (help2man is not installed)")
        return SKIP

    work = Path(tempfile.mkdtemp(prefix="airfoldex-install-"))
    try:
        check_installation(build, source, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


def check_installation(build, source, work):
    prefix = work / "prefix"
    r = run(["cmake", "--install", str(build), "--prefix", str(prefix)])
    check(r.returncode == 0, "cmake --install: " + r.stdout + r.stderr)

    # ---- where everything lands -------------------------------------------------------------------
    # Libraries in Debian's multiarch folder (lib/x86_64-linux-gnu), else lib.
    libdirs = [p.parent.relative_to(prefix) for p in prefix.glob("lib/**/libtagwell.so.0")]
    check(len(libdirs) == 1, "libtagwell.so.0 was not installed once under lib: " + str(libdirs))
    lib = str(libdirs[0])
    expected = [
        "bin/airfoldex", "bin/airfoldex-cli",
        f"{lib}/libtagwell.so.0", f"{lib}/libtagwell.so", f"{lib}/libticwell.so.0", f"{lib}/libticwell_widget.so.0",
        "include/tagwell/tagwell.h", "include/ticwell/ticwell.h", "include/ticwell/ticwell_widget.h",
        f"{lib}/cmake/Tagwell/TagwellConfig.cmake", f"{lib}/cmake/Ticwell/TicwellConfig.cmake",
        f"{lib}/pkgconfig/tagwell.pc", f"{lib}/pkgconfig/ticwell.pc", f"{lib}/pkgconfig/ticwell_widget.pc",
        "share/airfoldex/Airfoldex.INI", "share/airfoldex/manual.md",
        "share/applications/airfoldex.desktop", "share/icons/hicolor/scalable/apps/airfoldex.svg",
        "share/icons/hicolor/48x48/apps/airfoldex.png",
        "share/bash-completion/completions/airfoldex-cli", "share/bash-completion/completions/airfoldex",
        "share/doc/airfoldex/copyright", "share/doc/airfoldex/changelog.gz",
        "share/doc/airfoldex/examples/airfoldex-nightly.service",
    ] + [f"share/man/man1/{page}.1.gz" for page in MAN_PAGES]
    for name in expected:
        check((prefix / name).exists(), f"{name} was not installed")
    # Every picture the manual shows lies beside it.
    manual = (prefix / "share/airfoldex/manual.md").read_text(encoding="utf-8")
    for picture in re.findall(r"!\[[^\]]*\]\(([^)]+)\)", manual):
        check((prefix / "share/airfoldex" / picture).is_file(), f"the manual's picture {picture} was not installed")

    cli = prefix / "bin/airfoldex-cli"
    home = work / "home"
    data = home / ".config/airfoldex"
    env = dict(os.environ, HOME=str(home), LC_ALL="C.UTF-8")
    env.pop("AIRFOLDEX_DATA", None)
    env.pop("XDG_CONFIG_HOME", None)
    env.pop("LD_LIBRARY_PATH", None)

    # The installed programs find their libraries beside them, not in the build folder.
    r = run(["ldd", str(cli)], env=env)
    tagwell = [line for line in r.stdout.splitlines() if "libtagwell" in line]
    check(tagwell and str(prefix) in tagwell[0], "airfoldex-cli does not take the installed Tagwell: " + r.stdout)
    r = run([str(cli), "--version"], env=env)
    check(r.returncode == 0 and r.stdout.startswith("airfoldex-cli "), "airfoldex-cli --version: " + r.stdout + r.stderr)

    # A first run copies the installed settings template into the new data folder.
    out = work / "converted"
    r = run([str(cli), "convert", "--from", "cart", "--to", "zetta", "--source", str(source / "examples"),
             "--dest", str(out), "--yes"], env=env)
    check(r.returncode == 0, "a conversion with the installed CLI: " + r.stdout + r.stderr)
    check((out / "MUS1001.wav").is_file() and (out / "MUS1001.xml").is_file(), "the conversion wrote nothing")
    check((data / "Airfoldex.INI").read_bytes() == (prefix / "share/airfoldex/Airfoldex.INI").read_bytes(),
          "the first run did not copy the installed settings template into the data folder")

    # ---- the nightly job of the manual: cron, then the systemd service -------------------------------
    nightly_out = work / "nightly"
    r = run([str(cli), "convert", "--from", "cart", "--to", "playitlive", "--source", str(source / "examples"),
             "--dest", str(nightly_out), "--log", str(work / "nightly.log"), "--print-options"], env=env)
    check(r.returncode == 0, "--print-options: " + r.stderr)
    (data / "nightly.txt").write_text(r.stdout, encoding="utf-8")
    nightly_out.mkdir()

    cron = re.search(r"^\d+ \d+ \* \* \*\s+(.*airfoldex-cli --script nightly.*)$",
                     (source / "docs/manual.md").read_text(encoding="utf-8"), re.M)
    check(cron, "the manual has no cron line for the nightly job")
    command = cron.group(1).replace("/usr/local", str(prefix)).replace("$HOME", str(home))
    # cron's own PATH: the line must name the program where the installation put it.
    r = run(["sh", "-c", command], env=dict(env, PATH="/usr/bin:/bin"))
    check(r.returncode == 0, f"the manual's cron line failed ({command}): " + r.stdout + r.stderr)
    check(len(list(nightly_out.glob("*.wav"))) == 5, "the cron job converted " + str(list(nightly_out.iterdir())))

    shutil.rmtree(nightly_out)
    nightly_out.mkdir()
    unit = (source / "examples/airfoldex-nightly.service").read_text(encoding="utf-8")
    service_env = dict(env)
    for assignment in re.findall(r"^Environment=(.*)$", unit, re.M):
        name, _, value = assignment.partition("=")
        service_env[name] = value.replace("%h", str(home))
    exec_start = shlex.split(re.search(r"^ExecStart=(.*)$", unit, re.M).group(1))
    # systemd looks a bare name up in /usr/local/bin, /usr/bin ...: here the prefix stands for them.
    program = exec_start[0].replace("/usr/local", str(prefix))
    if "/" not in program:
        program = str(prefix / "bin" / program)
    r = run([program] + exec_start[1:], env=service_env)
    allowed = [int(s) for s in re.search(r"^SuccessExitStatus=(.*)$", unit, re.M).group(1).split()]
    check(r.returncode == 0 and 0 in allowed, "the systemd service's command failed: " + r.stdout + r.stderr)
    check(len(list(nightly_out.glob("*.wav"))) == 5, "the service converted " + str(list(nightly_out.iterdir())))
    if shutil.which("systemd-analyze"):
        r = run(["systemd-analyze", "verify", "--man=no", str(source / "examples/airfoldex-nightly.service"),
                 str(source / "examples/airfoldex-nightly.timer")], env=dict(env, PATH=f"{prefix}/bin:/usr/bin:/bin"))
        # It looks the program up in the system's own folders, where this test installs nothing.
        problems = [line for line in (r.stdout + r.stderr).splitlines()
                    if "airfoldex" in line and "Command airfoldex-cli is not executable" not in line]
        check(not problems, "systemd-analyze verify: " + "\n".join(problems))

    # ---- the window: its entry in the desktop's menu, its help without a display ----------------------
    desktop = prefix / "share/applications/airfoldex.desktop"
    r = run(["desktop-file-validate", str(desktop)])
    check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: " + r.stdout + r.stderr)
    entry = desktop.read_text(encoding="utf-8")
    check(re.search(r"^Exec=airfoldex %F$", entry, re.M), "the desktop entry does not pass dropped folders")
    check(re.search(r"^MimeType=.*inode/directory;", entry, re.M), "the desktop entry takes no folders")
    bare = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    for args, expected_text in ((["--help"], "Usage: airfoldex [FOLDER"), (["--version"], "airfoldex ")):
        r = run([str(prefix / "bin/airfoldex")] + args, env=bare)
        check(r.returncode == 0 and expected_text in r.stdout, f"airfoldex {args[0]}: " + r.stdout + r.stderr)

    # ---- manual pages: the --help texts, word for word ------------------------------------------------
    for page in MAN_PAGES:
        path = prefix / f"share/man/man1/{page}.1.gz"
        r = run(["man", "-l", str(path)], env=dict(env, MANWIDTH="2000", MAN_KEEP_FORMATTING="", PAGER="cat"))
        check(r.returncode == 0 and r.stdout, f"man -l {page}: " + r.stderr)
        if page == "airfoldex":
            help_args = [str(prefix / "bin/airfoldex"), "--help"]
        else:
            command = page.removeprefix("airfoldex-cli").removeprefix("-")
            help_args = [str(cli)] + ([command] if command else []) + ["--help"]
        help_text = run(help_args, env=bare).stdout
        # help2man makes the headings sections of the page ("Usage:" is its SYNOPSIS).
        help_text = re.sub(r"^(Usage|Options|Examples):", "", help_text, flags=re.M)
        missing = in_order(words(help_text), words(r.stdout))
        check(missing is None, f"the manual page {page} lacks '{missing}' of --help, or has it elsewhere")
        r = run(["man", "--warnings", "-l", "-E", "UTF-8", str(path)], env=dict(env, MANWIDTH="80", PAGER="cat"))
        check(not r.stderr.strip(), f"man --warnings {page}: " + r.stderr)

    # ---- bash completion ------------------------------------------------------------------------------
    completions = prefix / "share/bash-completion/completions"
    systems = json.loads(run([str(cli), "formats", "--json"], env=env).stdout)
    # Each case: the words as bash splits the line (an "=" is a word of its own, as COMP_WORDBREAKS
    # makes it), and what completion must offer for the last one (the text readline puts in its place).
    cases = [
        (["airfoldex-cli", "con"], ["convert"]),
        (["airfoldex-cli", "--"], ["--script", "--help", "--version"]),
        (["airfoldex-cli", "convert", "--fr"], ["--from"]),
        (["airfoldex-cli", "convert", "--only"], ["--only-new"]),
        (["airfoldex-cli", "convert", "--keep"], ["--keep-chunks=", "--keep-dates"]),
        (["airfoldex-cli", "convert", "--from", "ze"], ["zetta"]),
        (["airfoldex-cli", "convert", "--to", "cart"], ["cart-chunk"]),
        (["airfoldex-cli", "convert", "--to", "RCS"], ["RCS\\ NextGen/Zetta"]),
        (["airfoldex-cli", "convert", "--to", '"RCS'], ["RCS NextGen/Zetta"]),
        (["airfoldex-cli", "convert", "--from", ""], [s["name"] for s in systems["from"]]),
        (["airfoldex-cli", "convert", "--to", ""], [s["name"] for s in systems["to"]]),
        (["airfoldex-cli", "convert", "--keep-chunks", "=", "a"], ["all"]),
        (["airfoldex-cli", "convert", "--csv-rule", "ti"], ["title="]),
        (["airfoldex-cli", "convert", "--csv-rule", "title", "=", "if"], ["if-empty", "if-given"]),
        (["airfoldex-cli", "inspect", "--j"], ["--json"]),
        (["airfoldex-cli", "tags", "--set", "gen"], ["genre="]),
        (["airfoldex-cli", "--script", "ni"], ["nightly"]),
        (["airfoldex-cli", "--script", "nightly", "--ver"], ["--verify"]),
        (["airfoldex", "--ma"], ["--manual"]),
    ]
    for words_typed, wanted in cases:
        program = words_typed[0]
        # The line as typed: no spaces around an "=".
        line = " ".join(words_typed).replace(" = ", "=")
        script = (
            "source /usr/share/bash-completion/bash_completion\n"
            f"source {shlex.quote(str(completions / program))}\n"
            "compopt() { :; }\n"  # outside a real completion, compopt has nothing to change
            f"COMP_WORDS=({' '.join(shlex.quote(w) for w in words_typed)})\n"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            f"COMP_LINE={shlex.quote(line)}\nCOMP_POINT=${{#COMP_LINE}}\n"
            f"_{program.replace('-', '_')} {program} \"${{COMP_WORDS[-1]}}\" \"${{COMP_WORDS[-2]}}\"\n"
            'printf "%s\\n" "${COMPREPLY[@]}"\n'
        )
        r = run(["bash", "-c", script], env=dict(env, AIRFOLDEX_DATA=str(data)))
        offered = r.stdout.split("\n")
        absent = [w for w in wanted if w not in offered]
        check(not absent, f"completing {line!r} offers {offered}, not {absent}")

    # ---- other programs build against Tagwell and Ticwell ---------------------------------------------
    consumer = work / "consumer"
    consumer.mkdir()
    (consumer / "main.cpp").write_text(CONSUMER_SOURCE)
    (consumer / "CMakeLists.txt").write_text(CONSUMER_CMAKE)
    r = run(["cmake", "-S", str(consumer), "-B", str(consumer / "build"), f"-DCMAKE_PREFIX_PATH={prefix}"])
    check(r.returncode == 0, "find_package(Tagwell) and find_package(Ticwell): " + r.stdout + r.stderr)
    r = run(["cmake", "--build", str(consumer / "build")])
    check(r.returncode == 0, "a program built against the installed Tagwell and Ticwell: " + r.stdout + r.stderr)
    r = run([str(consumer / "build/consumer")], env=dict(env, QT_QPA_PLATFORM="offscreen"))
    check(r.returncode == 0 and r.stdout.strip() == "512 10", "the program built with CMake: " + r.stdout + r.stderr)
    pc_env = dict(env, PKG_CONFIG_PATH=str(prefix / lib / "pkgconfig"))
    r = run(["pkg-config", "--cflags", "--libs", "tagwell", "ticwell_widget"], env=pc_env)
    check(r.returncode == 0, "pkg-config tagwell ticwell_widget: " + r.stderr)
    flags = r.stdout.split()
    r = run(["g++", "-std=c++20", "-fPIC", str(consumer / "main.cpp"), "-o", str(consumer / "with-pkg-config")] + flags)
    check(r.returncode == 0, "a program built with pkg-config's flags: " + r.stderr)
    r = run([str(consumer / "with-pkg-config")],
            env=dict(env, LD_LIBRARY_PATH=str(prefix / lib), QT_QPA_PLATFORM="offscreen"))
    check(r.returncode == 0 and r.stdout.strip() == "512 10", "the program built with pkg-config: " + r.stdout + r.stderr)


MAN_PAGES = ["airfoldex", "airfoldex-cli", "airfoldex-cli-convert", "airfoldex-cli-formats",
             "airfoldex-cli-inspect", "airfoldex-cli-tags"]

CONSUMER_SOURCE = r"""
#include <QtWidgets/QApplication>
#include <cstdio>
#include <tagwell/tagwell.h>
#include <ticwell/ticwell.h>
#include <ticwell/ticwell_widget.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tagwell::cMP3Tags tags;
  tags.Init();
  ticwell::TicwellWidget widget;
  ticwell::Ticwell timer;
  std::printf("%d %d\n", tags.Width(), timer.Interval().toInt());
  return tags.cID3v1() && tags.cID3v2() ? 0 : 1;
}
"""

CONSUMER_CMAKE = """
cmake_minimum_required(VERSION 3.25)
project(consumer CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Tagwell 0.1 REQUIRED)
find_package(Ticwell 0.1 REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE Tagwell::tagwell Ticwell::ticwell_widget)
"""

if __name__ == "__main__":
    sys.exit(main())
