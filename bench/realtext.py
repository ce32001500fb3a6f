#!/usr/bin/env python3
"""The work of bench/realtext.sh: a corpus of real translated text per
language, the checkers run over it, and one row of the table.

  realtext.py corpus LOCALE WORDS OUT_PREFIX
      OUT_PREFIX.report and OUT_PREFIX.tune: the cleaned, de-duplicated
      msgstr strings of the installed gettext catalogs of LOCALE (the msgid
      strings for American English, which the catalogs are written in), one
      a line, split into two halves by a hash of the string.
  realtext.py typos TEXT N SEED OUT
      N distinct words of TEXT, picked at random, to be checked (OUT.words);
      after `keep`, each with one random edit (OUT.typos).
  realtext.py keep WORDS_FILE N SEED OUT FLAGGED...
      the first N words of WORDS_FILE that none of the FLAGGED lists holds,
      each given one edit, to OUT.
  realtext.py row LANGUAGE TEXT TYPOS KEEP_DIR NAME=FLAGGED,TYPOS_FLAGGED...
      one markdown row; the 20 words each checker flags most go to KEEP_DIR.

Standard library only.
"""

import collections
import hashlib
import os
import random
import re
import subprocess
import sys
import unicodedata
from concurrent.futures import ThreadPoolExecutor

LETTERS = r"[^\W\d_]"
# A word as the table counts it, the same for every checker: a run of
# letters, apostrophes inside it included.
WORD = re.compile(LETTERS + r"+(?:['’]" + LETTERS + r"+)*")


def po_unescape(s):
    out = []
    i = 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"n": "\n", "t": "\t", "r": "\r", "a": " ", "v": " ", "f": " ", "b": " "}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_catalog(path):
    """(msgid, [msgstr...]) pairs of a .mo file, as msgunfmt writes them."""
    run = subprocess.run(["msgunfmt", path], capture_output=True)
    if run.returncode != 0:
        return []
    raw = run.stdout
    charset = "utf-8"
    m = re.search(rb"charset=([A-Za-z0-9_.:-]+)", raw[:4000])
    if m:
        charset = m.group(1).decode("ascii")
    try:
        text = raw.decode(charset, errors="replace")
    except LookupError:
        text = raw.decode("utf-8", errors="replace")
    entries = []
    msgid, msgstrs, current = None, [], None

    def flush():
        if msgid is not None:
            entries.append((msgid, msgstrs))

    for line in text.split("\n"):
        if line.startswith("msgid "):
            flush()
            msgid, msgstrs = po_unescape(line[7:-1]), []
            current = "id"
        elif line.startswith("msgid_plural "):
            current = "plural"
        elif line.startswith("msgstr"):
            value = line[line.index('"') + 1 : -1]
            msgstrs.append(po_unescape(value))
            current = "str"
        elif line.startswith("msgctxt "):
            flush()
            msgid, msgstrs, current = None, [], "ctxt"
        elif line.startswith('"'):
            value = po_unescape(line[1:-1])
            if current == "id":
                msgid += value
            elif current == "str":
                msgstrs[-1] += value
    flush()
    return [(i, s) for i, s in entries if i]


# A suffix written onto a placeholder ("%s'nin", "{0}'ı"), which the text
# never shows apart from the value.
SUFFIX = r"(?:[\"'”»]?['’]" + LETTERS + r"+)?"
# What a program puts into its messages and a person never types: format
# directives, markup, escapes, accelerators, addresses, options, identifiers.
CLEANERS = [
    re.compile(r"<[^<>]{0,300}>"),
    re.compile(r"&(?:[A-Za-z]+|#\d+|#x[0-9A-Fa-f]+);"),
    re.compile(r"%(?:\d+\$)?[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|q|j|z|t|I64|I32)?[diouxXeEfFgGaAcspnmCS%]" + SUFFIX),
    re.compile(r"%\([^)]{1,40}\)[-+ #0]*\d*(?:\.\d+)?[A-Za-z]" + SUFFIX),
    re.compile(r"(?:%\{[^}]{0,40}\}|%\d{1,2}|%[A-Za-z]\b)" + SUFFIX),
    re.compile(r"(?:\$\{[^}]{0,60}\}|\$\([^)]{0,60}\)|\$[A-Za-z_]\w*)" + SUFFIX),
    re.compile(r"\{[^{}\s]{0,40}\}" + SUFFIX),
    re.compile(r"\b[A-Za-z][A-Za-z0-9+.-]*://\S*|\bwww\.\S+|\S+@\S+\.\S+"),
    re.compile(r"(?<!\w)(?:~|\.{1,2})?/[^\s]*"),
    re.compile(r"(?<![\w-])(?:--[a-z][\w-]*=?|-[A-Za-z](?![\w-]))"),
]
IDENTIFIER = re.compile(r"\S*(?:\w_\w|_\w|\w_)\S*")
MIXED = re.compile(r"\w*(?:\d" + LETTERS + "|" + LETTERS + r"\d)\w*")
EDGE_HYPHEN = re.compile(r"(?<!\S)[-‐]+(?=\w)|(?<=\w)[-‐]+(?!\S)")
ACCELERATOR = re.compile(r"(?<=\w)[_&](?=\w)|(?<![\w&])[_&](?=\w)")


def clean(s):
    for rx in CLEANERS:
        s = rx.sub(" ", s)
    # One & or _ before or inside a word marks its accelerator; any other
    # underscore belongs to an identifier.
    s = " ".join(ACCELERATOR.sub("", w, count=1) if w.count("_") + w.count("&") == 1 else w
                 for w in s.split())
    s = s.replace("&&", "&")
    s = IDENTIFIER.sub(" ", s)
    s = MIXED.sub(" ", s)
    # A hyphen left at a word's edge joined it to a directive ("%s-Datei").
    s = EDGE_HYPHEN.sub("", s)
    return " ".join(s.split())


# Locales whose language's bare folder holds another variety ("pt" is
# Portugal's Portuguese).
OWN_FOLDER_ONLY = {"pt_BR"}


def catalog_folders(locale):
    """The gettext folders of a locale tag: ll_CC@mod and ll@mod, or ll_CC and ll."""
    m = re.fullmatch(r"([a-z]{2,3})(?:_([A-Z]{2}))?(?:@(\w+))?", locale)
    if not m:
        return []
    ll, cc, mod = m.groups()
    suffix = "@" + mod if mod else ""
    names = [f"{ll}_{cc}{suffix}"] if cc else []
    if locale not in OWN_FOLDER_ONLY:
        names.append(ll + suffix)
    return names


def catalogs_of(folder):
    path = os.path.join("/usr/share/locale", folder, "LC_MESSAGES")
    if not os.path.isdir(path):
        return []
    # Lists of names (languages, countries, currencies, scripts) are no text.
    return sorted(os.path.join(path, f) for f in os.listdir(path)
                  if f.endswith(".mo") and not f.startswith("iso_"))


def digest(s):
    return hashlib.md5(s.encode("utf-8")).digest()


def corpus(locale, words_wanted, out_prefix):
    if locale == "en_US":
        # The catalogs' own strings: take those of the folder with most catalogs.
        folders = [f for f in os.listdir("/usr/share/locale") if catalogs_of(f)]
        folder = max(sorted(folders), key=lambda f: len(catalogs_of(f)))
        files, use_msgid = catalogs_of(folder), True
    else:
        files, use_msgid = [], False
        for folder in catalog_folders(locale):
            files += catalogs_of(folder)
    strings = set()
    english = locale.startswith("en_")
    with ThreadPoolExecutor(max_workers=2) as pool:
        for entries in pool.map(read_catalog, files):
            for msgid, msgstrs in entries:
                texts = [msgid] if use_msgid else msgstrs
                for t in texts:
                    # A string left as its English source is untranslated.
                    if not t or (not english and t == msgid):
                        continue
                    c = clean(t)
                    if WORD.search(c):
                        strings.add(c)
    # The halves by one bit of the hash, the cut by the rest, so that a
    # string's half never depends on how many strings are taken.
    ordered = sorted(strings, key=lambda s: digest(s)[1:9])
    halves = {"report": [], "tune": []}
    total = 0
    for s in ordered:
        if total >= words_wanted:
            break
        total += len(WORD.findall(s))
        halves["report" if digest(s)[0] & 1 == 0 else "tune"].append(s)
    for name, lines in halves.items():
        with open(f"{out_prefix}.{name}", "w", encoding="utf-8") as f:
            for s in lines:
                f.write(s + "\n")
    print(f"{locale}: {len(files)} catalogs, {len(strings)} strings, {total} words taken")


def words_of(path):
    with open(path, encoding="utf-8") as f:
        return WORD.findall(f.read())


def typos(text, n, seed, out):
    rng = random.Random(seed)
    words = [w for w in words_of(text) if w.isalpha() and len(w) >= 3 and not w.isupper()]
    # Words of the text's own script only: a Latin name in a Cyrillic text
    # given a Cyrillic letter is no typo anyone makes.
    scripts = collections.Counter(script(c) for w in words for c in w)
    main = scripts.most_common(1)[0][0] if scripts else None
    candidates = sorted({w for w in words if all(script(c) == main for c in w)})
    rng.shuffle(candidates)
    # Three times as many as wanted: some are unknown to one checker.
    with open(out + ".words", "w", encoding="utf-8") as f:
        for w in candidates[: 3 * n]:
            f.write(w + "\n")


def script(c):
    return unicodedata.name(c, "?").split()[0]


def one_edit(word, alphabet, rng):
    while True:
        kind = rng.choice(("insert", "delete", "substitute", "transpose"))
        i = rng.randrange(len(word))
        letter = rng.choice(alphabet)
        if kind == "insert":
            i = rng.randrange(len(word) + 1)
            if i == 0 and word[0].isupper():
                letter = letter.upper()
            edited = word[:i] + letter + word[i:]
        elif kind == "delete":
            edited = word[:i] + word[i + 1:]
            if i == 0 and word[0].isupper():
                edited = edited[:1].upper() + edited[1:]
        elif kind == "substitute":
            if i == 0 and word[0].isupper():
                letter = letter.upper()
            edited = word[:i] + letter + word[i + 1:]
        else:
            if i + 1 >= len(word):
                continue
            edited = word[:i] + word[i + 1] + word[i] + word[i + 2:]
            if word[0].isupper() and i == 0:
                edited = edited[0].upper() + edited[1].lower() + edited[2:]
        if edited != word and edited.lower() != word.lower():
            return edited


def keep(words_file, n, seed, out, flagged_files):
    flagged = set()
    for path in flagged_files:
        with open(path, encoding="utf-8", errors="replace") as f:
            flagged.update(line.rstrip("\n") for line in f)
    with open(words_file, encoding="utf-8") as f:
        words = [w.rstrip("\n") for w in f]
    known = [w for w in words if w not in flagged][:n]
    # The letters to type are those of the words every checker knows, as often
    # as they occur there (a typo hits a common letter more often).
    letters = [c for w in known for c in w.lower() if c.isalpha()]
    rng = random.Random(seed)
    with open(out, "w", encoding="utf-8") as f:
        for w in known:
            f.write(one_edit(w, letters, rng) + "\n")
    return len(known)


def lines_of(path):
    """The words a checker printed; a "word" without a letter (a lone dash
    that one checker reports) is no spelling question."""
    if not path or not os.path.exists(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        return [w for w in (line.rstrip("\n") for line in f) if re.search(LETTERS, w)]


def row(language, text, typo_file, keep_dir, checkers):
    words = len(words_of(text))
    typo_list = lines_of(typo_file) or []
    cells_flags, cells_typos = [], []
    flagged_by = {}
    for checker in checkers:
        name, _, files = checker.partition("=")
        flags_path, _, typos_path = files.partition(",")
        flags = lines_of(flags_path)
        if flags is None:
            cells_flags.append("—")
            cells_typos.append("—")
            continue
        flagged_by[name] = collections.Counter(flags)
        cells_flags.append(f"{1000 * len(flags) / max(words, 1):.1f}")
        caught = collections.Counter(lines_of(typos_path) or [])
        hits = 0
        for t in typo_list:
            if caught[t] > 0:
                caught[t] -= 1
                hits += 1
        cells_typos.append(f"{hits}/{len(typo_list)}" if typo_list else "—")
    if keep_dir:
        with open(os.path.join(keep_dir, f"{language}.top"), "w", encoding="utf-8") as f:
            for name, counter in flagged_by.items():
                others = [c for n, c in flagged_by.items() if n != name]
                f.write(f"## {name}: the 20 words flagged most (times; flagged by the others too?)\n")
                for w, c in counter.most_common(20):
                    also = ", ".join(n for n, o in flagged_by.items() if n != name and o[w])
                    f.write(f"{c:6d}  {w}{'  (' + also + ')' if also else ''}\n")
                if name == "Lexora" and others:
                    only = collections.Counter({w: c for w, c in counter.items()
                                                if not any(o[w] for o in others)})
                    f.write("## Lexora alone: the 20 words only Lexora flags, most often first\n")
                    for w, c in only.most_common(20):
                        f.write(f"{c:6d}  {w}\n")
                f.write("\n")
    print("| " + " | ".join([language, f"{words:,}"] + cells_flags + cells_typos) + " |")


def main(argv):
    if len(argv) == 5 and argv[1] == "corpus":
        corpus(argv[2], int(argv[3]), argv[4])
    elif len(argv) == 6 and argv[1] == "typos":
        typos(argv[2], int(argv[3]), int(argv[4]), argv[5])
    elif len(argv) >= 6 and argv[1] == "keep":
        print(keep(argv[2], int(argv[3]), int(argv[4]), argv[5], argv[6:]))
    elif len(argv) >= 6 and argv[1] == "row":
        row(argv[2], argv[3], argv[4], argv[5], argv[6:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
