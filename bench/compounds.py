#!/usr/bin/env python3
"""The compound rule beside hunspell, on one language.

    bench/compounds.py BUILD LANGUAGE HUNSPELL WORDLIST [SAMPLE]

BUILD is a build folder with the benchmarks (compound-check, lexora_stage),
LANGUAGE a section of data/Languages.utf8.ini, HUNSPELL the name of an
installed hunspell dictionary (de_DE), WORDLIST a plain word list of the
language (/usr/share/dict/ngerman). The language is converted from the
hunspell dictionary into a folder of its own, then:

- real compounds: the words of WORDLIST (letters only, six or more) that the
  converted list lacks; the share the compound rule accepts beside the share
  hunspell accepts, and of those hunspell accepts, the share the rule does;
- typos: SAMPLE (2000) words of the converted list, and as many of the
  compounds both accept, each with one random edit (a letter left out,
  added, changed, or two swapped) that makes no word of the list; the share
  the list and the rule accept beside the share hunspell accepts.
"""
import os
import random
import subprocess
import sys
import tempfile
import time


def run(args, text=None):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


def read_words(path):
    data = open(path, "rb").read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("latin-1")
    return [w.strip() for w in text.splitlines() if w.strip()]


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    build, language, hunspell, wordlist = sys.argv[1:5]
    sample = int(sys.argv[5]) if len(sys.argv) == 6 else 2000
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    stage = os.path.join(build, "data", "lexora_stage")
    check = os.path.join(build, "bench", "compound-check")
    source = os.path.join(root, "data", "Languages.utf8.ini")
    aff, dic = (f"/usr/share/hunspell/{hunspell}.{x}" for x in ("aff", "dic"))
    compounds = any(line.split()[:1] and line.split()[0] in
                    ("COMPOUNDFLAG", "COMPOUNDBEGIN", "COMPOUNDMIDDLE", "COMPOUNDEND")
                    for line in open(aff, encoding="latin-1"))

    with tempfile.TemporaryDirectory() as folder:
        run([stage, "ini", source, source, os.path.join(folder, "Languages.ini")])
        started = time.time()
        out = [stage, "hunspell", source, language, aff, dic,
               os.path.join(folder, language + ".dic")]
        if compounds:
            out.append(os.path.join(folder, language + ".parts"))
        print(run(out).strip(), f"({time.time() - started:.1f} s with the ini)")

        def classify(words):
            lines = run([check, folder, language], "\n".join(words) + "\n").splitlines()
            return {line[2:]: line[0] for line in lines}

        def hunspell_accepts(words):
            rejected = set(run(["hunspell", "-i", "UTF-8", "-d", hunspell, "-l"],
                               "\n".join(words) + "\n").splitlines())
            return {w for w in words if w not in rejected}

        # Real compounds: what the word list has and the converted list lacks.
        listed = [w for w in read_words(wordlist) if w.isalpha() and len(w) >= 6]
        how = classify(listed)
        missing = [w for w in listed if how.get(w) != "L"]
        ours = {w for w in missing if how.get(w) == "C"}
        theirs = hunspell_accepts(missing)
        print(f"{language}: {len(missing)} of {len(listed)} words of {wordlist} not in the list; "
              f"the rule accepts {pct(len(ours), len(missing))}, hunspell "
              f"{pct(len(theirs), len(missing))}; of those hunspell accepts the rule accepts "
              f"{pct(len(ours & theirs), len(theirs))}, and it accepts {len(ours - theirs)} "
              "that hunspell rejects")
        show("  hunspell only", sorted(theirs - ours))
        show("  rule only", sorted(ours - theirs))

        # Typos of words of the list, and of the compounds both accept.
        words = [w for w in open(os.path.join(folder, language + ".dic"), "rb")
                 .read().decode("cp1252" if language not in CYRILLIC else "cp1251").split("\r\n")
                 if len(w) >= 4 and w.isalpha()]
        rng = random.Random(1)
        letters = sorted({c for w in rng.sample(words, 5000) for c in w.lower()})
        known = set(words)
        for what, source in (("its words", words), ("the compounds", sorted(ours & theirs))):
            if not source:
                continue
            typos = []
            while len(typos) < sample:
                t = edit(rng, rng.choice(source), letters)
                if t not in known and t.lower() not in known and t.capitalize() not in known:
                    typos.append(t)
            how = classify(typos)
            accepted = {t for t in typos if how.get(t) != "-"}
            hunspell_ok = hunspell_accepts(typos)
            print(f"{language}: {len(typos)} one-edit typos of {what}; accepted by the list and "
                  f"the rule {pct(len(accepted), len(typos))}, by hunspell "
                  f"{pct(len(hunspell_ok), len(typos))}")
            show("  accepted by the rule, not hunspell", sorted(accepted - hunspell_ok))
            show("  accepted by hunspell, not the rule", sorted(hunspell_ok - accepted))


CYRILLIC = ("Bulgarian", "Ukrainian", "Russian")


def edit(rng, w, letters):
    i = rng.randrange(len(w))
    kind = rng.choice(["out", "in", "change", "swap"])
    if kind == "out":
        return w[:i] + w[i + 1:]
    if kind == "in":
        return w[:i] + rng.choice(letters) + w[i:]
    if kind == "change":
        return w[:i] + rng.choice(letters) + w[i + 1:]
    i = min(i, len(w) - 2)
    return w[:i] + w[i + 1] + w[i] + w[i + 2:]


def pct(part, whole):
    return f"{100.0 * part / whole:.1f}%" if whole else "-"


def show(title, words):
    print(f"{title} ({len(words)}): {' '.join(words[:15])}")


if __name__ == "__main__":
    main()
