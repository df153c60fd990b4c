"""The options and the documents of a bench run over a folder of Writer documents."""
import os
import sys

WRITER = (".odt", ".ott", ".sxw", ".stw")


def add_options(parser):
    """FOLDER, the build to run, a work folder and how many offices side by side."""
    parser.add_argument("folder")
    parser.add_argument("--build", default="build")
    parser.add_argument("--work")
    parser.add_argument("--jobs", type=int, default=2)


def documents(folder):
    """The Writer documents of folder (not its subfolders), sorted; ends the run when none."""
    found = sorted(os.path.join(folder, name) for name in os.listdir(folder)
                   if name.lower().endswith(WRITER))
    if not found:
        sys.exit(f"no Writer documents in {folder}")
    return found
