#!/usr/bin/env python3
"""Three promises of plmbatch, kept on generated batches.

For each seed a small tree (source folders under vault/src, a receiving tree under out/) and a batch are
generated, then the real program is run on fresh copies of the tree, all in one folder so that every path
is the same from one run to the next:

  jobs     `--jobs N` gives the outcome of `--jobs 1`: files, report (but "jobs"), lines, exit code;
  shards   `--shard 0/3`, `1/3`, `2/3` on one tree and `report merge` give the outcome of one process,
           or shard 0 refuses the batch (exit 2, a reason) and nothing on disk changed;
  dry-run  `--dry-run` changes nothing and tells each document's outcome as the run does.

Back-up names bear the second they were made in: they are masked (`.DLC.<time>`) in every comparison.
Each failing seed gets one line naming the promises it broke, then the first difference of each: a hunk
of a unified diff, "-" the run of the whole batch in one process (or the tree before a dry run), "+" the
other run. With --control each run is also made twice, which must agree: a difference there is the
harness's or a program that is not deterministic.

  promises.py --plmbatch PATH [--seeds A-B] [--keep DIR] [--jobs 8] [--parallel P] [--control]
  promises.py --plmbatch PATH --show SEED [--keep DIR]
"""

import argparse
import concurrent.futures
import difflib
import json
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import zlib

# ---------------------------------------------------------------------------------------------------------
# The starting tree


class Tree:
    """Folders, files and links under one root, made in the order they were added. A path is only added
    where every level above it is a folder of the tree (or not there yet: it is then made)."""

    def __init__(self):
        self.kinds = {}  # relative path -> "dir", "file" or "link"
        self.steps = []

    def is_dir(self, path):
        return self.kinds.get(path) == "dir"

    def free(self, path):
        parts = path.split("/")
        above = ["/".join(parts[:i]) for i in range(1, len(parts))]
        return path not in self.kinds and all(self.kinds.get(p, "dir") == "dir" for p in above)

    def _parents(self, path):
        parts = path.split("/")
        for i in range(1, len(parts)):
            self.dir("/".join(parts[:i]))

    def dir(self, path):
        if self.is_dir(path):
            return True
        if not self.free(path):
            return False
        self._parents(path)
        self.kinds[path] = "dir"
        self.steps.append(("dir", path))
        return True

    def file(self, path, content, mode=0o644):
        if not self.free(path):
            return False
        self._parents(path)
        self.kinds[path] = "file"
        self.steps.append(("file", path, content, mode))
        return True

    def link(self, path, target):
        """A symbolic link; target is relative to the tree's root and written relative to the link."""
        if not self.free(path):
            return False
        self._parents(path)
        self.kinds[path] = "link"
        self.steps.append(("link", path, os.path.relpath(target, os.path.dirname(path) or ".")))
        return True

    def write(self, root):
        for step in self.steps:
            native = os.path.join(root, step[1])
            if step[0] == "dir":
                os.mkdir(native)
            elif step[0] == "file":
                with open(native, "w", encoding="utf-8") as f:
                    f.write(step[2])
                os.chmod(native, step[3])
                # A file's time follows from its content: a copy made with it is what a release left.
                when = 1600000000 + zlib.crc32(step[2].encode()) % 1000000
                os.utime(native, (when, when))
            else:
                os.symlink(step[2], native)


# ---------------------------------------------------------------------------------------------------------
# The generator: a tree and a batch from a seed

NAMES = ["P1", "P2", "Q1", "p1", "R"]  # p1 and P1: names that differ in letter case only
SOURCES = ["a", "b", "c", "d", "a/sub"]
RECEIVING = ["rel/a", "rel/b", "rel/x", "rel/y", "rel/a/n", "inbox"]
SUFFIX = "_R"


def xml(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Case:
    """One generated case: its tree and the text of its batch (batch.xml at the tree's root)."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.tree = Tree()
        self.drives = [("C", "vault"), ("D", "out")]
        self.sources = []  # source folders, relative to the root
        self.documents = []  # the documents' files, relative to the root
        self.receiving = []  # folders a document may be written into, relative to the root
        self.tags = []  # (name, [values])
        self.mapping_directories = []  # (key, folder)
        self.host = False
        self.batch_modified = "yes"
        self.run_options = []  # given to every run of the case
        self.make_sources()
        self.make_receiving_tree()
        self.make_output()
        self.make_present_targets()

    # --- paths as a batch writes them

    def windows(self, native, recase=False):
        """The Windows form of a path under the root, through any drive whose root holds it; with recase,
        maybe in another letter case."""
        rng = self.rng
        forms = []
        for letter, root in self.drives:
            if native == root or native.startswith(root + "/"):
                forms.append(letter + ":\\" + native[len(root) + 1:].replace("/", "\\"))
        form = rng.choice(forms)
        if recase and rng.random() < 0.12:
            form = form[:3] + rng.choice([str.upper, str.swapcase])(form[3:])
        return form

    # --- the parts of a case

    def make_sources(self):
        rng = self.rng
        self.sources = ["vault/src/" + s for s in rng.sample(SOURCES, rng.randint(2, len(SOURCES)))]
        self.tree.dir("vault/src")
        budget = rng.randint(1, 15)
        for folder in sorted(self.sources):
            self.tree.dir(folder)
            for name in rng.sample(NAMES, rng.randint(1, 4)):
                if len(self.documents) == budget:
                    break
                path = folder + "/" + name + ".model"
                self.tree.file(path, "%s release %d\n" % (path, rng.randint(1, 9)))
                self.documents.append(path)
            if rng.random() < 0.2:
                self.tree.file(folder + "/notes.txt", "not a document\n")

    def make_receiving_tree(self):
        """out/ with its folders missing, present, blocked by a plain file or links to another folder."""
        rng, tree = self.rng, self.tree
        tree.dir("out")
        if rng.random() < 0.9:
            tree.dir("out/rel")
            if rng.random() < 0.4:
                self.drives.append(("E", "out/rel"))  # a second letter for a folder of D:
        for folder in RECEIVING:
            path = "out/" + folder
            state = rng.choices(["missing", "present", "blocked", "link"], [0.3, 0.45, 0.1, 0.15])[0]
            if state == "present":
                tree.dir(path)
            elif state == "blocked":
                tree.file(path, "a file where a folder is expected\n")
            elif state == "link":
                other = rng.choice([f for f in RECEIVING if f != folder])
                if tree.dir("out/" + other):
                    tree.link(path, "out/" + other)
        self.receiving = ["out/" + f for f in RECEIVING]

    def out_folder(self, source, used):
        """Where a mapping line sends the documents of a source folder: mostly a receiving folder no line
        uses yet, else one in use (the same folder, maybe by another letter or through a link), a folder
        in or of a source folder, or the source folder itself."""
        rng = self.rng
        kind = rng.choices(["fresh", "any", "in-source", "itself"], [0.6, 0.22, 0.12, 0.06])[0]
        if kind == "in-source":
            folder = rng.choice(self.sources) + rng.choice(["", "/o"])
            if folder.endswith("/o") and rng.random() < 0.5:
                self.tree.dir(folder)
            self.receiving.append(folder)
            return folder
        if kind == "itself":
            return source
        fresh = [f for f in self.receiving[:len(RECEIVING)] if f not in used]
        return rng.choice(fresh if kind == "fresh" and fresh else self.receiving[:len(RECEIVING)])

    def mapping_lines(self):
        rng = self.rng
        lines, used = [], []
        sources = self.sources + (["vault/src/gone"] if rng.random() < 0.1 else [])
        for source in sources:
            for _ in range(rng.choices([0, 1, 2], [0.1, 0.7, 0.2])[0]):
                used.append(self.out_folder(source, used))
                folders = self.windows(source), self.windows(used[-1], recase=True)
                lines.append("IN=%s OUT=%s RES=r%d" % (*folders, len(lines) + 1))
        rng.shuffle(lines)
        return lines

    def make_output(self):
        rng = self.rng
        self.host = rng.random() < 0.1
        fallback = rng.choices(["out/inbox", "out/rel/a", "out/rel"], [0.5, 0.25, 0.25])[0]
        self.mapping_directories.append(("\\ PLMBATCH \\", fallback))
        if self.host:
            default = rng.choice(["out/inbox", "out/rel/b", "out/rel/x"])
            self.mapping_directories.append(("\\ DEFAULT \\", default))
        if not self.host or rng.random() < 0.3:
            lines = self.mapping_lines()
            if lines:
                self.tags.append(("Directory_mapping", lines))
        choices = [
            ("KeepFileTree", ["Yes", "No", None], [0.6, 0.25, 0.15]),
            ("Rename_scope", ["Yes", "ifExist", "No", None], [0.25, 0.25, 0.1, 0.4]),
            ("File_replace", ["Yes", "No", None], [0.5, 0.3, 0.2]),
            ("SaveBackUpData", ["Yes", "No", None], [0.5, 0.3, 0.2]),
        ]
        for name, values, weights in choices:
            value = rng.choices(values, weights)[0]
            if value:
                self.tags.append((name, [value]))
        if rng.random() < 0.7:
            self.tags += [("Append_string_status", ["Yes"]), ("Append_string", [SUFFIX])]
        self.batch_modified = rng.choices(["yes", "no", "auto"], [0.6, 0.1, 0.3])[0]
        if self.batch_modified == "auto" and rng.random() < 0.3:
            self.run_options = ["--checksum"]
        if rng.random() < 0.5:
            self.tags.append(("File_Save_nonmodified_Doc", [rng.choice(["Yes", "No"])]))
            if rng.random() < 0.4:
                self.tags.append(("KeepAtSameLocation", ["Yes"]))
            if rng.random() < 0.3:
                self.tags.append(("File_Rename_nonmodified_Doc", ["Yes"]))

    def make_present_targets(self):
        """Files and links already at names the documents may be written under."""
        rng, tree = self.rng, self.tree
        folders = [f for f in self.receiving + [d for _, d in self.mapping_directories] if tree.is_dir(f)]
        if not folders:
            return
        for i in range(rng.choice([0, 1, 2, 3, 5])):
            name = rng.choice(NAMES) + rng.choice(["", "", SUFFIX]) + ".model"
            path = rng.choice(folders) + "/" + name
            kind = rng.choices(["file", "read-only", "dangling", "folder link", "file link", "release", "stale"],
                               [0.25, 0.15, 0.1, 0.1, 0.1, 0.2, 0.1])[0]
            if kind in ("release", "stale"):
                # What an earlier release wrote from a document of that name (its content and time), or, stale,
                # other bytes of the same size and time.
                sources = [d for d in self.documents if os.path.basename(d).startswith(name.split(".")[0])]
                if not sources:
                    continue
                content = "%s release %d\n" % (rng.choice(sources), 0)
                for step in self.tree.steps:
                    if step[0] == "file" and step[1] in sources:
                        content = step[2]
                        break
                if kind == "stale":
                    content = content[:-2] + ("0" if content[-2] != "0" else "1") + "\n"
                tree.file(path, content)
            elif kind in ("file", "read-only"):
                tree.file(path, "earlier %s\n" % name, 0o444 if kind == "read-only" else 0o644)
            elif kind == "dangling":
                tree.link(path, "out/nowhere%d" % i)
            elif kind == "folder link":
                if tree.dir("out/elsewhere/folder%d" % i):
                    tree.link(path, "out/elsewhere/folder%d" % i)
            elif tree.file("out/elsewhere/file%d" % i, "a file a link leads to\n"):
                tree.link(path, "out/elsewhere/file%d" % i)

    # --- the batch file

    def input_element(self):
        rng = self.rng
        how = rng.choices(["folder", "documents", "both"], [0.45, 0.35, 0.2])[0]
        items = []
        listed = set()
        if how in ("folder", "both"):
            if how == "folder":
                folder, recursive = "vault/src", "yes"
            else:
                folder, recursive = rng.choice(self.sources), rng.choice(["yes", "no"])
            items.append('<Folder recursive="%s" include="*.model">%s</Folder>'
                         % (recursive, xml(self.windows(folder))))
            listed = {d for d in self.documents
                      if d.startswith(folder + "/") and (recursive == "yes" or os.path.dirname(d) == folder)}
        if how in ("documents", "both"):
            for document in self.documents:
                if document in listed and rng.random() < 0.9:
                    continue
                if rng.random() < 0.85:
                    modified = rng.choices(["", ' modified="no"', ' modified="auto"'], [0.7, 0.2, 0.1])[0]
                    items.append("<Document%s>%s</Document>" % (modified, xml(self.windows(document))))
            if rng.random() < 0.1:
                items.append("<Document>%s</Document>" % xml(self.windows(self.sources[0] + "/GONE.model")))
        if not items:
            items.append("<Document>%s</Document>" % xml(self.windows(self.documents[0])))
        return '  <Input provider="File">\n' + "".join("    %s\n" % i for i in items) + "  </Input>\n"

    def output_element(self):
        save = ' save="host"' if self.host else ""
        text = '  <Output provider="File"%s>\n' % save
        for name, values in self.tags:
            values = "".join("<Value>%s</Value>" % xml(v) for v in values)
            text += '    <Tag name="%s">%s</Tag>\n' % (name, values)
        return text + "  </Output>\n"

    def batch(self):
        text = '<Batch owner="0" modified="%s">\n' % self.batch_modified
        for letter, root in self.drives:
            text += '  <Drive letter="%s" root="%s"/>\n' % (letter, root)
        text += '  <DocumentType extension="model" name="Model"/>\n'
        for key, folder in self.mapping_directories:
            folder = xml(self.windows(folder, recase=True))
            text += '  <MappingDirectory key="%s">%s</MappingDirectory>\n' % (key, folder)
        return text + self.input_element() + self.output_element() + "</Batch>\n"


OPTIONS = "run-options"  # beside batch.xml: the options every run of the case is given


def generate(seed, root):
    """Writes the case of a seed under root: the tree and batch.xml."""
    case = Case(seed)
    batch = case.batch()
    case.tree.write(root)
    with open(os.path.join(root, "batch.xml"), "w", encoding="utf-8") as f:
        f.write(batch)
    with open(os.path.join(root, OPTIONS), "w", encoding="utf-8") as f:
        f.write(" ".join(case.run_options))
    return batch


# ---------------------------------------------------------------------------------------------------------
# Runs of the program, each on a fresh copy of the starting tree in the same folder

STAMP = re.compile(r"\.DLC\.\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d(\.\d+)?")


def masked(text):
    return STAMP.sub(".DLC.<time>", text)


class Outcome:
    """What a call of the program gave: exit code, standard output and error, the report read (or None)."""

    def __init__(self, code, out, err, report):
        self.code, self.out, self.err, self.report = code, out, err, report


def remove_tree(path):
    if os.path.lexists(path):
        for folder, _, _ in os.walk(path):
            os.chmod(folder, 0o755)
        shutil.rmtree(path)


class Workspace:
    """A case's folder: start/ the tree as generated, run/ where every run takes place, reports/. With
    keep, each run's tree and reports (with its standard output and error) stay in runs/LABEL."""

    def __init__(self, folder, plmbatch, keep=False):
        self.folder = folder
        self.plmbatch = plmbatch
        self.keep = keep
        self.label = None
        self.start = os.path.join(folder, "start")
        self.run_dir = os.path.join(folder, "run")
        self.reports = os.path.join(folder, "reports")
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
        self.env.pop("LC_MESSAGES", None)

    def restore(self, label):
        """A fresh copy of the starting tree in run/, for the runs of label."""
        self.close()
        remove_tree(self.run_dir)
        remove_tree(self.reports)
        subprocess.run(["cp", "-a", self.start, self.run_dir], check=True)
        os.mkdir(self.reports)
        self.label = label

    def close(self):
        if self.keep and self.label:
            kept = os.path.join(self.folder, "runs", self.label)
            os.makedirs(kept)
            os.rename(self.run_dir, os.path.join(kept, "tree"))
            os.rename(self.reports, os.path.join(kept, "reports"))
        self.label = None

    def report_path(self, name):
        return os.path.join(self.reports, name)

    def call(self, *arguments, report=None):
        """plmbatch with the arguments, in run/; the report read from reports/REPORT when given."""
        result = subprocess.run([self.plmbatch, *arguments], cwd=self.run_dir, env=self.env, input=b"",
                                capture_output=True)
        data = None
        if report and os.path.exists(self.report_path(report)):
            with open(self.report_path(report), encoding="utf-8") as f:
                data = json.load(f)
        if self.keep:
            base = self.report_path(os.path.splitext(report or "call")[0])
            for suffix, text in ((".out", result.stdout), (".err", result.stderr)):
                with open(base + suffix, "ab") as f:
                    f.write(text)
        return Outcome(result.returncode, result.stdout.decode("utf-8", "replace"),
                       result.stderr.decode("utf-8", "replace"), data)

    def run(self, *options, report="report.json"):
        with open(os.path.join(self.start, OPTIONS), encoding="utf-8") as f:
            case_options = f.read().split()
        return self.call("run", "batch.xml", "--no-progress", "--report", self.report_path(report), *options,
                         *case_options, report=report)

    def files(self):
        return snapshot(self.run_dir)


def snapshot(root):
    """Every entry under root, one line each: folders, links and their targets, files with their mode and
    content; back-up names masked."""
    lines = []
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            relative = masked(os.path.relpath(path, root))
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                lines.append("%s -> %s" % (relative, os.readlink(path)))
            elif stat.S_ISDIR(st.st_mode):
                lines.append(relative + "/")
            else:
                with open(path, "rb") as f:
                    content = f.read()
                lines.append("%s %o %r" % (relative, stat.S_IMODE(st.st_mode), content))
    return sorted(lines)


# ---------------------------------------------------------------------------------------------------------
# Comparisons: each gives the first difference as text, or None


def flattened(value, prefix=""):
    """A JSON value as "path: value" lines, so that a difference names the field it is in."""
    if isinstance(value, dict):
        lines = [line for key in value for line in flattened(value[key], "%s.%s" % (prefix, key))]
        return lines or [prefix + ": {}"]
    if isinstance(value, list):
        lines = [line for i, v in enumerate(value) for line in flattened(v, "%s[%d]" % (prefix, i))]
        return lines or [prefix + ": []"]
    return ["%s: %s" % (prefix, masked(json.dumps(value, ensure_ascii=False)))]


def story(report, *dropped):
    """A report's lines but for the dropped fields, its documents first: a difference in what the
    documents did shows before its echo in the summary."""
    report = {k: v for k, v in (report or {}).items() if k not in dropped}
    documents = {"documents": report.pop("documents")} if "documents" in report else {}
    return flattened(documents) + flattened(report)


def difference(what, expected, actual, most=12):
    """The first hunk of a unified diff of two lists of lines, or None when they are equal."""
    if expected == actual:
        return None
    diff = list(difflib.unified_diff(expected, actual, n=1, lineterm=""))[2:]
    hunks = [i for i, line in enumerate(diff) if line.startswith("@@")]
    first = diff[:hunks[1]] if len(hunks) > 1 else diff
    if len(first) > most:
        first = first[:most] + ["..."]
    return what + " differ:\n" + "\n".join("    " + line for line in first)


def first_difference(*comparisons):
    """The first of (what, expected lines, actual lines) that differ, as a short diff."""
    for what, expected, actual in comparisons:
        found = difference(what, expected, actual)
        if found:
            return found
    return None


def lines(text):
    return masked(text).splitlines()


def same_outcome(expected, actual, expected_files, actual_files):
    """Two runs alike: report (but "jobs"), files on disk, lines, exit code."""
    return first_difference(
        ("reports", story(expected.report, "jobs"), story(actual.report, "jobs")),
        ("files", expected_files, actual_files),
        ("standard output lines", lines(expected.out), lines(actual.out)),
        ("standard error lines", lines(expected.err), lines(actual.err)),
        ("exit codes", [str(expected.code)], [str(actual.code)]))


def check_jobs(space, whole, jobs):
    space.restore("jobs-%d" % jobs)
    many = space.run("--jobs", str(jobs))
    return same_outcome(whole.outcome, many, whole.files, space.files())


def check_shards(space, whole):
    space.restore("shards")
    shards = [space.run("--jobs", "1", "--shard", "%d/3" % k, report="r%d.json" % k) for k in range(3)]
    refused = [s.code == 2 for s in shards]
    if refused[0]:
        if not shards[0].err.strip():
            return "shard 0 refused the batch without a reason on standard error"
        return first_difference(("files after the refusal", whole.start_files, space.files()),
                                ("refusals of shards 0, 1, 2", ["True"] * 3, [str(r) for r in refused]))
    if any(refused):
        k = refused.index(True)
        return "shard %d refused the batch after shard 0 ran: %s" % (k, shards[k].err.strip())
    merged = space.call("report", "merge", *[space.report_path("r%d.json" % k) for k in range(3)],
                        "-o", space.report_path("all.json"), report="all.json")
    if merged.report is None:
        return "report merge wrote no report (exit %d): %s" % (merged.code, merged.err.strip())
    return first_difference(
        ("merged report and one-process report", story(whole.outcome.report, "jobs"),
         story(merged.report, "jobs")),
        ("files", whole.files, space.files()),
        ("exit codes", [str(whole.outcome.code)], [str(merged.code)]))


# A dry run's words where the run's are: the first words of a line and the summary.
DRY_WORDS = [(re.compile(r"^would write\s+"), "written "), (re.compile(r"^would replace\s+"), "replaced "),
             (re.compile(r"^Dry run: "), ""), (re.compile(r" to write(,|$)"), r" written\1")]
RUN_WORDS = re.compile(r"^(written|replaced|not written|failed|conflict|refused|unchanged)\s+")


def run_lines(text, dry):
    """The lines of a run, or those of a dry run in the run's words; the first words' padding made one
    blank."""
    result = []
    for line in lines(text):
        if dry:
            for pattern, words in DRY_WORDS:
                line = pattern.sub(words, line)
        result.append(RUN_WORDS.sub(r"\1 ", line))
    return result


def check_dry_run(space, whole):
    space.restore("dry-run")
    dry = space.run("--jobs", "1", "--dry-run")
    if dry.report is not None and dry.report.get("dryRun") is not True:
        return 'the dry run\'s report does not say "dryRun": true'
    return first_difference(
        ("files after the dry run and before it", whole.start_files, space.files()),
        ("dry-run report and run report", story(whole.outcome.report, "jobs", "dryRun"),
         story(dry.report, "jobs", "dryRun")),
        ("standard output lines", run_lines(whole.outcome.out, False), run_lines(dry.out, True)),
        ("standard error lines", run_lines(whole.outcome.err, False), run_lines(dry.err, True)),
        ("exit codes", [str(whole.outcome.code)], [str(dry.code)]))


def check_control(space, whole):
    """The harness itself: two runs of one kind agree, or the program is not deterministic."""
    space.restore("control-jobs-1")
    found = same_outcome(whole.outcome, space.run("--jobs", "1"), whole.files, space.files())
    if found:
        return "two runs with --jobs 1: " + found
    dry = []
    for label in ("control-dry-run-1", "control-dry-run-2"):
        space.restore(label)
        dry.append((space.run("--jobs", "1", "--dry-run"), space.files()))
    found = same_outcome(dry[0][0], dry[1][0], dry[0][1], dry[1][1])
    return "two dry runs: " + found if found else None


# ---------------------------------------------------------------------------------------------------------
# Seeds


class Whole:
    """The reference: the starting tree, and the run of the whole batch in one process."""

    def __init__(self, space):
        self.start_files = snapshot(space.start)
        space.restore("jobs-1")
        self.outcome = space.run("--jobs", "1")
        self.files = space.files()


def check_seed(seed, plmbatch, base, jobs, control, keep):
    """The failures of one seed as (promise, difference) pairs, and whether the program refused the batch
    whole (exit 2 with no document)."""
    folder = os.path.join(base, "seed-%d" % seed)
    remove_tree(folder)
    space = Workspace(folder, plmbatch, keep)
    os.makedirs(space.start)
    generate(seed, space.start)
    whole = Whole(space)
    if whole.outcome.report is None:
        return [("run", "no report (exit %d): %s" % (whole.outcome.code, whole.outcome.err.strip()))], False
    checks = [("control", lambda: check_control(space, whole))] if control else []
    checks += [("jobs", lambda: check_jobs(space, whole, jobs)),
               ("shards", lambda: check_shards(space, whole)),
               ("dry-run", lambda: check_dry_run(space, whole))]
    failures = [(promise, found) for promise, found in ((p, check()) for p, check in checks) if found]
    space.close()
    refused = whole.outcome.code == 2 and not whole.outcome.report.get("documents")
    return failures, refused


def seed_range(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


def show(seed, folder):
    root = os.path.join(folder, "seed-%d" % seed)
    remove_tree(root)
    os.makedirs(root)
    batch = generate(seed, root)
    print("case of seed %d: %s" % (seed, root))
    for line in snapshot(root):
        if not line.startswith("batch.xml "):
            print("  " + line)
    print(batch, end="")


def check_seeds(arguments, plmbatch, base):
    """Checks the seeds, a few at once, printing each failure in seed order; the number that failed and
    the number the program refused whole."""
    failed = refused = 0

    def one(seed):
        try:
            return seed, check_seed(seed, plmbatch, base, arguments.jobs, arguments.control,
                                    bool(arguments.keep))
        except Exception as error:  # a fault of the harness, told as the seed's failure
            return seed, ([("harness", "%s: %s" % (type(error).__name__, error))], False)

    with concurrent.futures.ThreadPoolExecutor(max(1, arguments.parallel)) as pool:
        for seed, (failures, whole_refused) in pool.map(one, seed_range(arguments.seeds)):
            refused += whole_refused
            if failures:
                failed += 1
                print("seed %d failed: %s" % (seed, ", ".join(promise for promise, _ in failures)))
                for promise, found in failures:
                    print("  %s: %s" % (promise, found.replace("\n", "\n  ")))
                sys.stdout.flush()
            else:
                remove_tree(os.path.join(base, "seed-%d" % seed))
    return failed, refused


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--plmbatch", required=True, help="the program under test")
    parser.add_argument("--seeds", default="1-300", help="A-B, or one seed (default 1-300)")
    parser.add_argument("--keep", metavar="DIR", help="keep the cases and runs of the failing seeds in DIR")
    parser.add_argument("--jobs", type=int, default=8,
                        help="the workers whose outcome is compared with --jobs 1 (default 8)")
    parser.add_argument("--parallel", type=int, default=len(os.sched_getaffinity(0)),
                        help="seeds checked at once (default: the usable cores)")
    parser.add_argument("--control", action="store_true",
                        help="also run --jobs 1 twice and the dry run twice: they must agree")
    parser.add_argument("--show", type=int, metavar="SEED", help="write the case of SEED and print its batch")
    arguments = parser.parse_args()
    plmbatch = os.path.abspath(arguments.plmbatch)

    if arguments.show is not None:
        show(arguments.show, arguments.keep or tempfile.mkdtemp(prefix="plmbatch-promises-"))
        return 0
    base = arguments.keep or tempfile.mkdtemp(prefix="plmbatch-promises-")
    os.makedirs(base, exist_ok=True)
    try:
        failed, refused = check_seeds(arguments, plmbatch, base)
    finally:
        if not arguments.keep:
            remove_tree(base)
    print("promises: seeds %s, %d failed; %d batches refused whole (exit 2)"
          % (arguments.seeds, failed, refused))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
