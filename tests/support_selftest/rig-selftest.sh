#!/usr/bin/env bash
# The rig's promises that no suite's run shows: a suite copies the template only as it was made,
# and waits for its lock no longer than its bound; every CTest run of a tree removes the last
# JUnit report as it starts; each test preset prints a failed suite's whole output. Made on
# small stand-ins of this test's own (a template of a few files, CTest trees of one failing
# test), so it starts no Wine session and touches nothing of the tree's but its own folder.
# Usage: rig-selftest.sh  (VINDREL_BUILD names the tree, VINDREL_ARCH its build)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
tree=$VINDREL_BUILD
work=$(mktemp -d "$tree/rig-selftest.XXXXXX")
held=""
tidy() {
  [ -z "$held" ] || exec {held}>&-
  rm -rf "$work"
}
trap tidy EXIT
trap 'exit 1' INT TERM HUP PIPE

failed=no
note() { echo "rig-selftest: $*"; }
bad() {
  note "FAILED: $*"
  failed=yes
}

# --- The template's copy --------------------------------------------------------------------
# A template of a few files, made as make_prefix_template leaves one: its files, then its stamp.
export VINDREL_BUILD=$work/tree
mkdir -p "$VINDREL_BUILD"
. "$vindrel_root/scripts/wine-env.sh" || exit 1
template_files="system.reg user.reg userdef.reg drive_c/windows/system.ini drive_c/windows/win.ini"
make_stand_in_template() {
  local f
  rm -rf "$prefix_template"
  mkdir -p "$prefix_template/drive_c/windows"
  for f in $template_files; do
    echo "$f" >"$prefix_template/$f"
    touch -d '-2 minutes' "$prefix_template/$f"
  done
  prefix_stamp >"$prefix_template/.vindrel-ready"
  touch -d '-1 minute' "$prefix_template/.vindrel-ready"
}

# Each row: a template changed so (a file written after it was made, or its stamp another
# Wine's), copied; an empty SAYS means the copy must succeed.
#   copy_case NAME CHANGED STAMP SAYS
copy_case() {
  local name=$1 changed=$2 stamp=$3 says=$4 copy=$work/copy-$1 status=0
  make_stand_in_template
  [ -z "$changed" ] || echo "changed" >>"$prefix_template/$changed"
  [ -z "$stamp" ] || echo "$stamp" >"$prefix_template/.vindrel-ready"
  (copy_prefix_template "$copy") 2>"$work/$name.err" || status=$?
  if [ -z "$says" ]; then
    [ "$status" -eq 0 ] || bad "copy $name: the copy failed (status $status): $(paste -sd'|' "$work/$name.err")"
    [ "$(stat -c %h "$copy/drive_c/windows/system.ini" 2>/dev/null)" = 2 ] ||
      bad "copy $name: its drive_c/windows/system.ini is not a link to the template's"
    [ "$(stat -c %h "$copy/system.reg" 2>/dev/null)" = 1 ] ||
      bad "copy $name: its system.reg is not a file of its own (Wine saves a registry in place)"
  else
    if [ "$status" -eq 0 ]; then
      bad "copy $name: the template was copied; it should be refused"
    else
      grep -q -- "$says" "$work/$name.err" || bad "copy $name: it does not say /$says/: $(paste -sd'|' "$work/$name.err")"
    fi
  fi
}
#         name          the file changed              stamp          what the refusal says
copy_case unchanged     ""                            ""             ""
copy_case deep-file     drive_c/windows/system.ini    ""             "changed after it was made"
copy_case top-file      system.reg                    ""             "changed after it was made"
copy_case other-wine    ""                            "layout 0"     "not for this Wine and resolution"

# The template's lock, held by another run: a copy, and the making, give up within their
# bound (2 s here) and say so; 30 s is this test's own bound on each.
make_stand_in_template
exec {held}>"$prefix_template.lock"
flock -x "$held"
for step in copy make; do
  started=$SECONDS status=0
  timeout 30 bash -c '. "$1/scripts/wine-env.sh"; template_lock_seconds=2
                      if [ "$2" = copy ]; then copy_prefix_template "$3"; else make_prefix_template; fi' \
    _ "$vindrel_root" "$step" "$work/copy-locked" 2>"$work/locked-$step.err" || status=$?
  if [ "$status" -eq 124 ]; then
    bad "lock: the $step waited for the template's lock past its bound of 2 s, ended by this test's 30 s"
  elif [ "$status" -eq 0 ]; then
    bad "lock: the $step went on while another run held the template's lock"
  else
    grep -q "another run held $prefix_template.lock for 2 s" "$work/locked-$step.err" ||
      bad "lock: the $step does not say another run held the lock: $(paste -sd'|' "$work/locked-$step.err")"
    [ $((SECONDS - started)) -ge 1 ] || bad "lock: the $step gave up at once, not after its bound of 2 s"
  fi
done
exec {held}>&-
held=""

# --- CTest's runs of a tree -----------------------------------------------------------------
# A checkout of the presets alone, and for each test preset its tree, holding this tree's
# CTestCustom.cmake and one test that fails saying a line of its own.
src=$work/src
mkdir -p "$src"
cp "$vindrel_root/CMakePresets.json" "$src/"
said="rig-selftest: the failed suite's own output"
# Each test preset, its tree and its JUnit report, a line each (inherited fields followed).
presets=$(python3 - "$src/CMakePresets.json" <<'EOF'
import json, sys
presets = json.load(open(sys.argv[1]))
def table(kind):
    return {p["name"]: p for p in presets.get(kind, [])}
def field(kinds, name, key):
    p = kinds[name]
    if key in p:
        return p[key]
    parents = p.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        value = field(kinds, parent, key)
        if value is not None:
            return value
    return None
def output(tests, name):
    p, merged = tests[name], {}
    parents = p.get("inherits", [])
    for parent in reversed([parents] if isinstance(parents, str) else parents):
        merged.update(output(tests, parent))
    merged.update(p.get("output", {}))
    return merged
configure, tests = table("configurePresets"), table("testPresets")
for name, p in tests.items():
    if p.get("hidden"):
        continue
    tree = field(configure, field(tests, name, "configurePreset"), "binaryDir")
    print(name, tree.replace("${sourceDir}", sys.argv[1].rsplit("/", 1)[0]),
          output(tests, name).get("outputJUnitFile", ""), sep="\t")
EOF
) || { bad "presets: CMakePresets.json could not be read"; presets=""; }
[ -n "$presets" ] || bad "presets: CMakePresets.json has no test preset"

while IFS=$'\t' read -r preset preset_tree report; do
  note "preset $preset: tree ${preset_tree#"$work/"}, report $report"
  [ -n "$preset" ] || continue
  mkdir -p "$preset_tree"
  cp "$tree/CTestCustom.cmake" "$preset_tree/" 2>/dev/null ||
    bad "report: the tree has no CTestCustom.cmake"
  printf 'add_test(failing_suite "/bin/sh" "-c" "echo \\"%s\\"; exit 1")\n' "$said" >"$preset_tree/CTestTestfile.cmake"
  if [ -z "$report" ]; then
    bad "preset $preset: it writes no JUnit report"
    continue
  fi
  # A plain run, cut short (here: one that runs no test), leaves no report of an earlier run.
  mkdir -p "$(dirname "$preset_tree/$report")"
  echo "an earlier run's report" >"$preset_tree/$report"
  (cd "$work" && timeout 30 ctest --test-dir "$preset_tree" -N >/dev/null 2>&1) ||
    bad "report: ctest -N in a tree of preset $preset failed or took over 30 s"
  [ ! -e "$preset_tree/$report" ] ||
    bad "report: a CTest run of a tree left the last run's report $report (its CTEST_CUSTOM_PRE_TEST removes another)"
  # The preset's run prints the failed suite's own output, seen here in CTest's log of what
  # it printed; a user's CTEST_OUTPUT_ON_FAILURE would print it whatever the preset says.
  status=0
  (cd "$src" && env -u CTEST_OUTPUT_ON_FAILURE timeout 30 ctest --preset "$preset" -O "$work/$preset.log" >/dev/null 2>&1) ||
    status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] ||
    bad "preset $preset: a run with a failed suite ended with status $status"
  grep -qF "$said" "$work/$preset.log" 2>/dev/null ||
    bad "preset $preset: a failed suite's output is not printed (no outputOnFailure?): $(grep -m1 Failed "$work/$preset.log" 2>/dev/null)"
  [ -f "$preset_tree/$report" ] || bad "preset $preset: its run wrote no JUnit report $report"
done <<<"$presets"

if [ "$failed" = yes ]; then
  note "the rig failed its self-test"
  exit 1
fi
note "every promise held"
