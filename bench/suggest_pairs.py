"""Word pairs for bench/suggest.sh: read, generate, filter and score."""
import json
import random
import sys
import zlib


def wikipedia(path):
    for wrong, right in json.load(open(path, encoding="utf-8")).items():
        if " " not in right and "," not in right and " " not in wrong:
            print(f"{wrong}\t{right}")


VOWELS = set("aeiouyаъоуеиюяąęó")


def generate(path, count, seed=1):
    words = [w.strip() for w in open(path, encoding="utf-8")]
    words = [w for w in words if len(w) >= 4 and w.isalpha()]
    rng = random.Random(seed)
    letters = sorted({c for w in rng.sample(words, 5000) for c in w.lower()})

    def edit(w):
        i = rng.randrange(len(w))
        kind = rng.choice(["out", "in", "change", "swap", "double", "vowel"])
        if kind == "out":
            return w[:i] + w[i + 1:]
        if kind == "in":
            return w[:i] + rng.choice(letters) + w[i:]
        if kind == "change":
            return w[:i] + rng.choice(letters) + w[i + 1:]
        if kind == "swap" and i + 1 < len(w):
            return w[:i] + w[i + 1] + w[i] + w[i + 2:]
        if kind == "double":
            if i + 1 < len(w) and w[i] == w[i + 1]:
                return w[:i] + w[i + 1:]
            return w[:i] + w[i] + w[i:]
        vowels = [k for k, c in enumerate(w) if c in VOWELS]
        if vowels:
            k = rng.choice(vowels)
            return w[:k] + rng.choice(sorted(VOWELS & set(letters))) + w[k + 1:]
        return w

    for w in rng.sample(words, count):
        m = edit(w)
        if rng.random() < 0.25:
            m = edit(m)
        if m != w:
            print(f"{m}\t{w}")


def keep(candidates, unknown, missing):
    unknown = set(open(unknown, encoding="utf-8").read().split("\n"))
    missing = set(open(missing, encoding="utf-8").read().split("\n"))
    seen = set()
    for line in open(candidates, encoding="utf-8"):
        wrong, right = line.rstrip("\n").split("\t")
        if wrong in unknown and right not in missing and wrong not in seen:
            seen.add(wrong)
            print(f"{wrong}\t{right}")


def score(pairs, output, lang, count, name, ms):
    pairs = [l.rstrip("\n").split("\t") for l in open(pairs, encoding="utf-8")]
    answers = []
    for line in open(output, encoding="utf-8", errors="replace"):
        if line.startswith("&"):
            answers.append(line.split(":", 1)[1].strip().split(", "))
        elif line.startswith("#") or line.startswith("*"):
            answers.append([])
    # [all, first half, second half] of top-1 hits, top-5 hits and pairs
    top1, top5, n = [0, 0, 0], [0, 0, 0], [0, 0, 0]
    for (wrong, right), got in zip(pairs, answers):
        for k in (0, 1 + zlib.crc32(wrong.encode()) % 2):
            top1[k] += got[:1] == [right]
            top5[k] += right in got[:5]
            n[k] += 1
    share = lambda hits, k: f"{hits[k] / max(n[k], 1):.1%}"
    print(f"| {lang} | {count} | {name} | {share(top1, 0)} | {share(top5, 0)} | "
          f"{share(top1, 1)} / {share(top1, 2)} | {share(top5, 1)} / {share(top5, 2)} | {float(ms):.3f} |")


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "wikipedia":
        wikipedia(sys.argv[2])
    elif what == "generate":
        generate(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    elif what == "keep":
        keep(*sys.argv[2:5])
    else:
        score(*sys.argv[2:8])
