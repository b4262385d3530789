"""Checks that the committed economy files are what design.py writes today.

    python3 tools/economy/check_current.py [CONTENT_DIR]

Runs design.py on a copy of the content folder and lists every file it changed (or added); exits 1 when
there is one. Fix: run python3 tools/economy/design.py and commit what it writes.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def files_below(folder):
    out = set()
    for root, _, names in os.walk(folder):
        for name in names:
            out.add(os.path.relpath(os.path.join(root, name), folder))
    return out


def main():
    content = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content"))
    with tempfile.TemporaryDirectory(prefix="carts-economy-") as tmp:
        copy = os.path.join(tmp, "content")
        # Only the folders the script reads and writes; scenes and sounds are not its business.
        for part in ("tables", "Data", "Localization"):
            if os.path.isdir(os.path.join(content, part)):
                shutil.copytree(os.path.join(content, part), os.path.join(copy, part))
        before = files_below(copy)
        result = subprocess.run([sys.executable, os.path.join(HERE, "design.py"), "--content", copy])
        if result.returncode != 0:
            print("check_current: design.py failed")
            return 1
        stale = sorted(path for path in files_below(copy)
                       if path not in before or not filecmp.cmp(os.path.join(copy, path), os.path.join(content, path), shallow=False))
        for path in stale:
            print("content/%s is not current: run python3 tools/economy/design.py and commit its output" % path)
        return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
