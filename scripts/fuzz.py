"""The fuzz tool's driver: mutates the seed corpus (scripts/art/make_fuzz_seeds.py)
and hands each case to the suite's real entry points under Wine, one child
process per case with a time limit (tests/fuzz/fuzz_case.cpp), then reports
cases, crashes, hangs and memory growth per target. Inputs that crashed, hung
or grew are kept in WORK/kept/. Exits 1 when any case did.

Besides random bytes, half the mutations of a picture file aim at its
offsets and lengths (fuzz_fields.py): a chunk, segment or sub-block length,
a strip's or tile's offset or byte count, a bitmap's pixel offset, size or
colour count, an icon entry's place, set near the end of the file or far
past it.

    fuzz.py --bench STATE --case-program fuzz_case.exe --work DIR
            [--seed N] (--cases N | --seconds S) [--time-limit S]
            [--targets picture-plugin,picture-pictora,...]
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import time

from fuzz_fields import aim, fields

HERE = os.path.dirname(os.path.abspath(__file__))
# The seed folder that feeds each target (see make_fuzz_seeds.py).
TARGETS = [("picture-plugin", "pictures"), ("picture-pictora", "pictures"), ("spectrum", "spectrum"),
           ("music", "music"), ("command", "commands")]
# fuzz_case.exe's exit codes besides 0; any other code is a crash of the case itself.
VERDICTS = {64: "growth", 65: "hang", 66: "crash"}
BAD_USE = 67
INTERESTING32 = [0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x4000, 0x8001, 0x7FFFFFFF,
                 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE]


def mutate(rng, data):
    """One to four mutations: bits, interesting bytes and words, inserted,
    removed and repeated ranges, a cut end; in picture files every other
    one sets an offset or length field near an edge. Returns the data and
    whether any mutation aimed at a field."""
    picture = bool(fields(data))
    data = bytearray(data)
    aimed = False
    for _ in range(rng.randint(1, 4)):
        found = fields(bytes(data)) if picture and rng.random() < 0.5 else []
        if found:
            data = bytearray(aim(rng, bytes(data), found))
            aimed = True
            continue
        op = rng.randrange(7)
        at = rng.randrange(len(data)) if data else 0
        if op == 0 and data:
            data[at] ^= 1 << rng.randrange(8)
        elif op == 1 and data:
            data[at] = rng.choice([0, 0xFF, 0x7F, 0x80, rng.randrange(256)])
        elif op == 2 and len(data) >= 4:
            at = rng.randrange(len(data) - 3)
            value = rng.choice(INTERESTING32)
            data[at:at + 4] = value.to_bytes(4, rng.choice(["little", "big"]))
        elif op == 3:
            data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 32)))
        elif op == 4 and data:
            del data[at:at + rng.randint(1, 64)]
        elif op == 5 and data:
            piece = data[at:at + rng.randint(1, 256)]
            data[at:at] = piece * rng.randint(1, 16)
        elif op == 6 and len(data) > 8:
            del data[rng.randrange(8, len(data)):]
    return bytes(data), aimed


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_case(args, target, path):
    """The verdict of one case: ok, growth, hang or crash (and the exit code)."""
    command = [os.path.join(HERE, "wine-run"), args.bench, args.case_program, target, windows_path(path)]
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        output, _ = child.communicate(timeout=args.time_limit)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.communicate()
        return "hang", None, b""
    if child.returncode == 0:
        return "ok", 0, output
    if child.returncode == BAD_USE:
        sys.exit("fuzz: the case program could not set up %s (is the build staged?)" % target)
    return VERDICTS.get(child.returncode, "crash"), child.returncode, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--case-program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--cases", type=int, default=0, help="cases per target")
    parser.add_argument("--seconds", type=float, default=0)
    parser.add_argument("--time-limit", type=float, default=120, help="seconds one case may take")
    parser.add_argument("--targets", default="", help="comma-separated targets (all by default)")
    args = parser.parse_args()
    targets = [t for t in TARGETS if not args.targets or t[0] in args.targets.split(",")]
    if not targets:
        sys.exit("fuzz: no such target in %s" % args.targets)
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)

    seeds = os.path.join(args.work, "seeds")
    shutil.rmtree(seeds, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(HERE, "art", "make_fuzz_seeds.py"), seeds], check=True)
    cases_dir = os.path.join(args.work, "cases")
    kept = os.path.join(args.work, "kept")
    os.makedirs(cases_dir, exist_ok=True)
    os.makedirs(kept, exist_ok=True)
    corpus = {folder: sorted(os.path.join(seeds, folder, f) for f in os.listdir(os.path.join(seeds, folder)))
              for _, folder in targets}

    counts = {target: {"cases": 0, "aimed": 0, "ok": 0, "crash": 0, "hang": 0, "growth": 0}
              for target, _ in targets}
    start = time.time()
    round_no = 0
    print("fuzz: seed %d" % seed, flush=True)
    while True:
        if args.cases and round_no >= args.cases:
            break
        if args.seconds and time.time() - start >= args.seconds:
            break
        if not args.cases and not args.seconds:
            break
        for target, folder in targets:
            source = rng.choice(corpus[folder])
            with open(source, "rb") as f:
                data, aimed = mutate(rng, f.read())
            ext = os.path.splitext(source)[1]
            path = os.path.join(cases_dir, "case-%s%s" % (target, ext))
            with open(path, "wb") as f:
                f.write(data)
            verdict, code, output = run_case(args, target, path)
            counts[target]["cases"] += 1
            counts[target]["aimed"] += aimed
            counts[target][verdict] += 1
            if verdict != "ok":
                name = "%s-%s-%d-%d%s" % (target, verdict, seed, round_no, ext)
                shutil.copyfile(path, os.path.join(kept, name))
                detail = output.decode("latin-1").strip().splitlines()[-1:] if output else []
                print("fuzz: %s %s (exit %s) from %s, kept as %s %s" %
                      (target, verdict, code, os.path.basename(source), name, " ".join(detail)), flush=True)
        round_no += 1

    # aimed: cases with an offset or length field set near an edge
    columns = ("cases", "aimed", "crash", "hang", "growth")
    print("fuzz: %-16s %6s %6s %6s %6s %6s" % (("target",) + columns))
    total = dict.fromkeys(columns, 0)
    for target, _ in targets:
        c = counts[target]
        print("fuzz: %-16s %6d %6d %6d %6d %6d" % ((target,) + tuple(c[k] for k in columns)))
        for k in total:
            total[k] += c[k]
    print("fuzz: %-16s %6d %6d %6d %6d %6d in %.0f s (seed %d)" %
          (("all",) + tuple(total[k] for k in columns) + (time.time() - start, seed)))
    failed = total["crash"] + total["hang"] + total["growth"]
    # the plain closing line that test runners read
    print("%d passed, %d failed" % (total["cases"] - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
